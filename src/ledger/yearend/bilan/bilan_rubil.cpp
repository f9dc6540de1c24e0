// The rubric file Rubil: reading a rubric's total, adding and replacing records, the ranges of
// codes by successors, and the file written whole with the mark of a complete computation.
//
// Record (256 bytes, 110 used):
//   offset  width  field
//        0     10  CODRUB    rubric code, blank-padded
//       10     10  CLE2RUB   sub-key: account number, "*", or E4 for the rubric's total
//       20     60  INTRUB    title
//       80     15  MTRUB     amount of the period: decimal text, "." point, 2 decimals
//       95     15  MTAN1RUB  prior-year amount, same form
// Key: bytes 0-19. The mark of a complete computation is a total record of its own code (a
// DEL byte then "CALCUL"), which no parameter file line holds; its title gives the period.
#include <cctype>

#include "ledger/core/CgData.h"
#include "ledger/yearend/bilan/bilan.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

const std::string& CodeEtat() {
  static const std::string c = KyNbCh::FCG(
      "\x7F"
      "CALCUL",
      10, true);
  return c;
}

constexpr int kMontantLen = 15;

// A decimal text read as far as it makes a number: leading blanks, a sign, digits, one point.
double Val(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negatif = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negatif = s[i++] == '-';
  double v = 0, echelle = 0;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      if (echelle == 0) {
        v = v * 10 + (c - '0');
      } else {
        v += (c - '0') * echelle;
        echelle /= 10;
      }
    } else if (c == '.' && echelle == 0) {
      echelle = 0.1;
    } else {
      break;
    }
  }
  return KyNbCh::FA(negatif ? -v : v, 2);
}

std::string TexteMontant(double x) {
  std::string t;
  KyNbCh::ChaiNum(x, 2, t);
  return t;
}

// The record of `e` into the Rubil buffers.
void VersTampons(CgData& d, const EnrRubil& e) {
  CgBuffers& b = d.buf;
  d.Blank(CgFile::Rubil);
  b.CODRUB = KyNbCh::FCG(e.code, 10, true);
  b.CLE2RUB = KyNbCh::FCG(e.cle2, 10, true);
  b.INTRUB = KyNbCh::FCG(e.titre, 60, true);
  b.MTRUB = KyNbCh::FCG(TexteMontant(e.mt), kMontantLen, true);
  b.MTAN1RUB = KyNbCh::FCG(TexteMontant(e.mtan1), kMontantLen, true);
}

void Insere(CgData& d, const EnrRubil& e) {
  VersTampons(d, e);
  std::int32_t n = 0;
  KyBa().InsP(d.NBa(CgIndex::Rubil), d.buf.CODRUB + d.buf.CLE2RUB, d.NF(CgFile::Rubil), n);
}

EnrRubil DesTampons(const CgData& d) {
  const CgBuffers& b = d.buf;
  EnrRubil e;
  e.code = b.CODRUB;
  e.cle2 = b.CLE2RUB;
  e.titre = std::string(KyNbCh::FRD(b.INTRUB));
  e.mt = Val(b.MTRUB);
  e.mtan1 = Val(b.MTAN1RUB);
  return e;
}

void VerifieMontants(const std::vector<EnrRubil>& enr) {
  std::string message;
  if (!MontantsRubilValides(enr, message)) throw KyError(kErrBadArgument, message, "ECRRUB");
}

// The codes from De to A by successors, each handed to `ajoute`.
template <class F>
void Successeurs(const std::string& De, const std::string& A, F ajoute) {
  std::string code = De;
  ajoute(code);
  while (KyNbCh::InfChn(code, A)) {
    std::string suivant;
    bool echec = false;
    KyNbCh::SucAlphaChn(code, suivant, echec);
    // A code whose characters all wrapped has no successor: the expansion stops there rather
    // than start again from the lowest code.
    if (echec || !KyNbCh::InfChn(code, suivant)) {
      SystemFileService().Anomalie("Pas de Successeur à "_cp + code, "CALCR", true);
      return;
    }
    code = suivant;
    ajoute(code);
  }
}

}  // namespace

bool MontantsRubilValides(const std::vector<EnrRubil>& enr, std::string& message) {
  for (const EnrRubil& e : enr) {
    for (double x : {e.mt, e.mtan1}) {
      if (TexteMontant(x).size() > static_cast<std::size_t>(kMontantLen)) {
        message = "Montant trop Grand pour le Fichier des Rubriques : " + TexteMontant(x) +
                  " (Rubrique " + std::string(KyNbCh::FRD(e.code)) + ")";
        return false;
      }
    }
  }
  return true;
}

std::string CleTotalRub(const std::string& code) {
  return KyNbCh::FCG(code, 10, true) + kSousCleTotalRub + std::string(9, ' ');
}

bool LectRub(CgData& d, const std::string& code, double& mt, double& mtan1, std::string& titre) {
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Rubil), CleTotalRub(code), d.NF(CgFile::Rubil), trouve);
  if (!trouve) {
    SystemFileService().Anomalie(KyNbCh::FCG(code, 10, true) + " Inconnu ", "LECTRUB", true);
    mt = mtan1 = 0;
    titre.clear();
    return false;
  }
  const EnrRubil e = DesTampons(d);
  mt = e.mt;
  mtan1 = e.mtan1;
  titre = e.titre;
  return true;
}

bool LectRub(CgData& d, const std::string& code, double& mt, double& mtan1) {
  std::string titre;
  return LectRub(d, code, mt, mtan1, titre);
}

void EcrRub(CgData& d, const std::string& code, const std::string& titre, double mt, double mtan1) {
  const EnrRubil e{code, std::string(1, kSousCleTotalRub), titre, mt, mtan1};
  VerifieMontants({e});
  Insere(d, e);
}

void RemplaceRub(CgData& d, const std::string& code, const std::string& titre, double mt,
                 double mtan1) {
  const EnrRubil e{code, std::string(1, kSousCleTotalRub), titre, mt, mtan1};
  VerifieMontants({e});
  UpdateNotices notices;
  KyBa ba;
  const std::string cle = CleTotalRub(code);
  std::int32_t n = 0;
  std::int16_t statut = 0;
  ba.Lect(d.NBa(CgIndex::Rubil), cle, n, statut);
  if (statut == 0) ba.SupP(d.NBa(CgIndex::Rubil), cle, n, d.NF(CgFile::Rubil));
  Insere(d, e);
}

std::vector<EnrRubil> EnregistrementsRub(CgData& d, const std::string& code) {
  std::vector<EnrRubil> r;
  KyBa ba;
  const std::string prefixe = KyNbCh::FCG(code, 10, true);
  std::string cle = prefixe;
  std::int32_t n = 0;
  std::int16_t statut = 0;
  ba.RGen(d.NBa(CgIndex::Rubil), cle, n, statut);
  while (statut != StatutBa::Absent && cle.compare(0, prefixe.size(), prefixe) == 0) {
    d.Lire(CgFile::Rubil, n);
    r.push_back(DesTampons(d));
    ba.Suiv(d.NBa(CgIndex::Rubil), cle, n, statut);
  }
  return r;
}

void ListeRubBil(const std::string& De, const std::string& A, bool Paires, std::string& Liste) {
  BracketListService l;
  Liste = "[]";
  Successeurs(De, A, [&](const std::string& code) {
    l.AdjQList(Liste, code);
    if (!Paires) l.AdjQList(Liste, "");
  });
}

void PlageRub(const std::string& De, const std::string& A, std::string& Liste) {
  BracketListService l;
  Successeurs(De, A, [&](const std::string& code) { l.AdjQList(Liste, code); });
}

void SomListeRub(CgData& d, std::string& Liste, double& mt, double& mtan1) {
  BracketListService l;
  mt = mtan1 = 0;
  while (l.NbListe(Liste) > 0) {
    std::string code;
    l.PremList(Liste, code);
    double a = 0, a1 = 0;
    LectRub(d, code, a, a1);
    mt = KyNbCh::FA(mt + a, 2);
    mtan1 = KyNbCh::FA(mtan1 + a1, 2);
  }
}

bool RubilComplet(CgData& d, std::string* periode) {
  KyBa ba;
  std::int32_t n = 0;
  std::int16_t statut = 0;
  ba.Lect(d.NBa(CgIndex::Rubil), CleTotalRub(CodeEtat()), n, statut);
  if (statut != 0) return false;
  // The key alone is not enough: a write cut off may leave an index that points elsewhere.
  d.Lire(CgFile::Rubil, n);
  if (d.buf.CODRUB != CodeEtat() || d.buf.CLE2RUB != CleTotalRub("").substr(10)) return false;
  if (periode != nullptr) *periode = std::string(KyNbCh::FRD(d.buf.INTRUB));
  return true;
}

void EcritRubil(CgData& d, const std::vector<EnrRubil>& enr, const std::string& DATD,
                const std::string& DATF) {
  VerifieMontants(enr);
  {
    UpdateNotices notices;
    // The records of the last computation, its mark among them, are gone before the first
    // write: a run cut off leaves no mark.
    RecordFileService().VideFichier(d.NF(CgFile::Rubil));
    KyBa().Tuer(d.NBa(CgIndex::Rubil));
    for (const EnrRubil& e : enr) Insere(d, e);
  }
  // Only once every record above is on the disk.
  UpdateNotices notices;
  Insere(d, EnrRubil{CodeEtat(), std::string(1, kSousCleTotalRub),
                     "CALCUL DU " + DATD + " AU " + DATF, 0, 0});
}

}  // namespace ky
