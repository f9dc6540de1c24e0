// Writing analytic codes: the save of a code with its member links, the tests that refuse a
// deletion and the deletion itself, and the member selection that keeps links free of cycles.
#include <algorithm>
#include <set>

#include "layout/keyed_update.h"
#include "ledger/analytic/ana_internal.h"
#include "ledger/analytic/cg_analytic.h"
#include "ledger/core/CgData.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "treebase/KyBa.h"

namespace ky {
namespace cgana {
namespace {

// True when a key of index `i` begins with `prefixe`.
bool Cle(CgData& d, CgIndex i, const std::string& prefixe, std::int16_t nfd = 0) {
  std::string cle = prefixe;
  bool trouve = false, superieur = false;
  KyBa().RGenCle(d.NBa(i), cle, nfd, trouve, superieur);
  return trouve;
}

}  // namespace
}  // namespace cgana

using namespace cgana;

bool CodeMouvemente(CgData& d, const std::string& interne, bool ecrana) {
  if (interne.size() != 2) return false;
  return Cle(d, ecrana ? CgIndex::Ecrana : CgIndex::Ecrca, "O" + interne);
}

std::string SupAnaRefus(CgData& d, const std::string& interne) {
  if (CodeMouvemente(d, interne)) return "Code Mouvementé"_cp;
  if (interne.size() != 2) return {};
  if (Cle(d, CgIndex::Budana, interne, d.NF(CgFile::Budget))) {
    return "Code Budgété sur Compte "_cp + TrimEnd(d.buf.NCBUD);
  }
  // The internal code of a deleted code goes to the next new one when it was the highest: the
  // totals of past years and the tariffs that still hold it would then belong to that code.
  if (Cle(d, CgIndex::Pcha, interne)) return "Code Utilisé dans l'Historique"_cp;
  RecordFileService rf;
  for (std::int32_t e : layout::RecordsByPrefix(d.NBa(CgIndex::Tarif), "")) {
    rf.LireEnr(d.NF(CgFile::Tarif), e);
    if (d.buf.CAITAR == interne) return "Code Utilisé par le Tarif "_cp + TrimEnd(d.buf.CODTAR);
  }
  return {};
}

void SupAna(CgData& d, const std::string& code) {
  if (!LectCAna(d, code, false)) return;
  const std::int32_t e = RecordFileService().LocFich(d.NF(CgFile::Anal));
  const std::string interne = d.buf.CAICG;
  // The links in which the code is a member, then its own members' links.
  for (std::int32_t l : layout::RecordsByPrefix(d.NBa(CgIndex::Anaf), FitLeft(code, kCode)))
    d.Supprime(CgFile::Anar, l);
  if (interne.size() == 2) {
    for (std::int32_t l : layout::RecordsByPrefix(d.NBa(CgIndex::Anar), interne))
      d.Supprime(CgFile::Anar, l);
    // Distribution-key lines on the code are dead once it is gone.
    RecordFileService rf;
    for (std::int32_t l : layout::RecordsByPrefix(d.NBa(CgIndex::Cleana), "")) {
      rf.LireEnr(d.NF(CgFile::Cleana), l);
      if (d.buf.CAICLE == interne) d.Supprime(CgFile::Cleana, l);
    }
  }
  d.Supprime(CgFile::Anal, e);
}

int EnrAna(CgData& d, const std::string& code, const std::string& libelle, const std::string& careg,
           const std::string& cam, const std::string& membres, std::int32_t* numero) {
  const std::string cle = FitLeft(code, kCode);
  const bool existe = LectCAna(d, cle, false);
  std::int32_t e = existe ? RecordFileService().LocFich(d.NF(CgFile::Anal)) : 0;
  std::string interne;
  if (existe) {
    interne = d.buf.CAICG;
  } else if (!AllocCIAna(d, interne)) {
    return 1;
  }
  d.buf.CACG = cle;
  d.buf.NACG = FitLeft(libelle, kLibelle);
  d.buf.CAICG = interne;
  d.buf.CAREG = careg;
  d.buf.CAM = cam;
  // A changed code is rewritten in place: it never leaves the file, even for a moment.
  e = existe ? d.Modifie(CgFile::Anal, e) : d.Cree(CgFile::Anal);

  // The member links: those no longer wanted go, the new ones come; the others stay as they are.
  BracketListService listes;
  std::set<std::string> voulus;
  std::string l = careg == "O" ? membres : "[]";
  std::vector<std::string> ordre;
  while (listes.NbListe(l) > 0) {
    const std::string m = FitLeft(TrimStart(listes.PreList(l)), kCode);
    if (TrimEnd(m).empty() || !voulus.insert(m).second) continue;
    ordre.push_back(m);
  }
  RecordFileService rf;
  std::set<std::string> presents;
  for (std::int32_t lien : layout::RecordsByPrefix(d.NBa(CgIndex::Anar), interne)) {
    rf.LireEnr(d.NF(CgFile::Anar), lien);
    const std::string m = FitLeft(d.buf.CACGMEMB, kCode);
    if (voulus.count(m) != 0 && presents.insert(m).second) continue;
    d.Supprime(CgFile::Anar, lien);
  }
  for (const std::string& m : ordre) {
    if (presents.count(m) != 0) continue;
    d.buf.CAIREG = interne;
    d.buf.CACGMEMB = m;
    d.Cree(CgFile::Anar);
  }
  if (numero != nullptr) *numero = e;
  return 0;
}

void SelectEntAna(CgData& d, const std::string& titre, const std::string& code,
                  const std::string& interne, std::string& membres) {
  BracketListService listes;
  RecordFileService rf;
  KyBa ba;
  // The regrouping and every regrouping above it, pass after pass; a code joins the next pass
  // only the first time it is met, so damaged cyclic links end too.
  std::set<std::string> exclus{interne};
  if (!TrimEnd(code).empty()) {
    std::vector<std::string> passe{interne};
    while (!passe.empty()) {
      std::vector<std::string> suivante;
      for (const std::string& i : passe) {
        bool trouve = false;
        if (i.size() == 2) ba.LectCle(d.NBa(CgIndex::Anai), i, d.NF(CgFile::Anal), trouve);
        std::string texte;
        if (trouve) {
          texte = d.buf.CACG;
        } else if (i == interne) {
          texte = code;  // a new code is not in the file yet
        } else {
          SystemFileService().Anomalie("Code Interne Inconnu", "SELECTENTANA", false);
          continue;
        }
        for (std::int32_t lien :
             layout::RecordsByPrefix(d.NBa(CgIndex::Anaf), FitLeft(texte, kCode))) {
          rf.LireEnr(d.NF(CgFile::Anar), lien);
          if (exclus.insert(d.buf.CAIREG).second) suivante.push_back(d.buf.CAIREG);
        }
      }
      passe = std::move(suivante);
    }
  }

  std::string lignes = "[]", preselection = "[]";
  std::vector<std::string> codes;
  for (std::int32_t e : layout::RecordsByPrefix(d.NBa(CgIndex::Ana), "")) {
    rf.LireEnr(d.NF(CgFile::Anal), e);
    if (exclus.count(d.buf.CAICG) != 0) continue;
    listes.AdjQList(lignes,
                    listes.Crelist({d.buf.CACG, d.buf.NACG, d.buf.CAREG == "O" ? "OUI" : ""}));
    codes.push_back(TrimEnd(d.buf.CACG));
    if (listes.DansList(membres, codes.back())) {
      listes.AdjQList(preselection, std::to_string(codes.size()));
    }
  }
  std::string choisies = preselection;
  if (!SelectionListe(titre, EnteteCodes(), lignes, "S", choisies)) return;
  membres = "[]";
  for (std::int32_t n : Numeros(choisies)) {
    if (n > static_cast<std::int32_t>(codes.size())) continue;
    listes.AdjQList(membres, codes[static_cast<std::size_t>(n - 1)]);
  }
}

}  // namespace ky
