// The accounts and analytic codes an import creates when the ledger lacks them: an account takes
// its settings from its first character, then from the nearest title account above it; an
// analytic code is postable and receives the next free internal code.
#include "ledger/core/CgData.h"
#include "ledger/interface/integration/cg_integ_internal.h"
#include "ledger/interface/integration/cg_integration.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// The nearest title account above `numero`: its longest proper prefix that is a title account.
// True with its record in the Pc buffers.
bool TitreProche(CgData& d, const std::string& numero) {
  std::string prefixe(KyNbCh::FRD(numero));
  while (prefixe.size() > 1) {
    prefixe.pop_back();
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::Pct), "O" + FitLeft(prefixe, CgLargeur::NCPC), d.NF(CgFile::Pc),
                   trouve);
    if (trouve) return true;
  }
  return false;
}

std::string On(bool b) { return b ? "O" : "N"; }

// An internal analytic code may hold any byte but the list marks "[", "]", ",", and may not be
// two blanks (no code).
bool CodeInterneInterdit(const std::string& c) {
  return c.find_first_of("[],") != std::string::npos || c == "  ";
}

}  // namespace

std::int32_t CreeCompteInteg(CgData& d, const std::string& numero, const std::string& nom,
                             bool gestionAna, bool gestionBud) {
  CgBuffers& b = d.buf;
  const std::string n(KyNbCh::FRD(numero));
  const char c = n.empty() ? ' ' : n[0];
  if (TitreProche(d, numero)) {
    // Every setting of the title (due dates, discount, lettering options, tax code...) is kept;
    // only what makes the account itself is set below.
  } else {
    d.Blank(CgFile::Pc);
    b.CPTLET = On(c == '4');
    b.CPTANA = On(c == '6' || (c == '7' && gestionAna));
    b.CPTBUD = On(c == '6' || (c == '7' && gestionBud));
    b.DETCLOT = On(c == '1' || c == '2');
    if (c == '6' || n.compare(0, 3, "411") == 0) {
      b.SENSCPT = "D";
    } else if (c == '7' || n.compare(0, 3, "401") == 0) {
      b.SENSCPT = "C";
    } else {
      b.SENSCPT = "L";
    }
    b.ALERTE = "N";
    b.MTALERTE = KyNbCh::MKD(0);
    // The company's lettering options, as the chart proposes them.
    b.LetPiecePc = b.LetPiece;
    b.LetEchValPc = b.LetEchVal;
    b.LetSoldeNulPc = b.LetSoldeNul;
    b.LetMtIdentPc = b.LetMtIdent;
    b.LetMtEgalSoldePc = b.LetMtEgalSolde;
  }
  b.NCPC.Pose(numero);
  // Never an account without a name (its callers name it; this is the last guard).
  b.NOMPC.Pose(Trim(nom).empty() ? "Compte créé par l'intégration"_cp : nom);
  b.CPTIT = "N";
  b.LETFAITPC = "N";
  b.MVTPC = "N";
  b.TOTDPC = b.TOTCPC = b.SOLDEPC = b.SOLDEAN1 = KyNbCh::MKD(0);
  b.SENSAN1 = " ";
  return d.Cree(CgFile::Pc);
}

bool CreeAnalytiqueInteg(CgData& d, const std::string& code, const std::string& titre) {
  CgBuffers& b = d.buf;
  bool trouve = false;
  std::string dernier;
  KyBa().DernCle(d.NBa(CgIndex::Anai), 0, trouve, dernier);
  std::string interne;
  if (!trouve) {
    interne = std::string("\x00\x01", 2);
  } else {
    interne = dernier.substr(0, 2);
    do {
      std::string s;
      KyNbCh::SuChn(interne, s);
      interne = s;
    } while (interne.size() == 2 && CodeInterneInterdit(interne));
  }
  if (interne.size() != 2) {
    SystemFileService().Anomalie("Saturation du Fichier des Code Analyse", "ENTANA", false);
    return false;
  }
  d.Blank(CgFile::Anal);
  b.CACG.Pose(code);
  b.NACG.Pose(titre);
  b.CAICG = interne;
  b.CAREG = "N";
  b.CAM = "O";
  d.Cree(CgFile::Anal);
  return true;
}

}  // namespace ky
