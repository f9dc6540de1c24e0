// Reading analytic codes, giving internal codes, walking the regrouping tree, expanding a
// selection and the selection header of a report.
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

// Turns a bracket list of record numbers into integers, in list order with duplicates kept. The
// list is consumed element by element, so a copy is used and the caller's stays whole.
std::vector<std::int32_t> Numeros(const std::string& liste) {
  BracketListService listes;
  std::string l = liste;
  std::vector<std::int32_t> out;
  while (listes.NbListe(l) > 0) {
    const std::string t = TrimEnd(listes.PreList(l));
    // Nine digits at most, so the largest value, 999999999, fits an int32 and the conversion
    // cannot overflow. An element with a sign, a letter or an inner space is skipped, and a zero
    // is dropped further down.
    if (t.empty() || t.size() > 9 ||
        !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    const std::int32_t n = std::stoi(t);
    if (n > 0) out.push_back(n);
  }
  return out;
}

// Expects the code's record to be already in d.buf. Returns false, leaving `arbre` untouched, when
// some regrouping has the code as a member. On true, d.buf may hold another code.
bool ArbreDuSommet(CgData& d, std::string& arbre) {
  // The full key width matters in a prefix search: a code "12" must not match the links of "120".
  std::string cle = FitLeft(d.buf.CACG, kCode);
  bool membre = false, superieur = false;
  KyBa().RGenCle(d.NBa(CgIndex::Anaf), cle, 0, membre, superieur);
  if (membre) return false;
  const std::string haut = TrimEnd(d.buf.CACG), interne = d.buf.CAICG;
  arbre = ArbAna(d, interne, 3, 3);  // reads other codes
  BracketListService().FiltreList(arbre, haut);
  return true;
}

namespace {

// One regrouping being walked: its links in member order, the next one to take, the indentation
// of its members.
struct Niveau {
  std::string interne;
  std::vector<std::int32_t> liens;
  std::size_t suivant = 0;
  std::int16_t ind = 0;
};

// The links are read once here, so the walk of a level does not depend on d.buf, which each member
// read overwrites. A code without links gives an empty level, which ArbAna closes on its next
// turn.
Niveau Ouvre(CgData& d, const std::string& interne, std::int16_t ind) {
  return Niveau{interne, layout::RecordsByPrefix(d.NBa(CgIndex::Anar), interne), 0, ind};
}

}  // namespace
}  // namespace cgana

using namespace cgana;

// Two spaces stand for "no code" in the distribution grid, and brackets or commas would break the
// bracket lists in which DevListeAna puts internal codes.
bool CodeInterneExclu(const std::string& code) {
  if (code.size() != 2 || code == "  ") return true;
  return code.find_first_of("[],") != std::string::npos;
}

bool CodeInterneSuivant(const std::string& dernier, std::string& suivant) {
  if (dernier.empty()) {
    // The length is given because the first byte is zero: without it the string would end up
    // empty.
    suivant = std::string("\x00\x01", 2);
    return true;
  }
  std::string s = dernier;
  do {
    std::string t;
    KyNbCh::SuChn(s, t);
    s = t;
    // Tested before the loop condition, since CodeInterneExclu also refuses other lengths and the
    // search would go on past the last two-character code. `suivant` is then left unchanged.
    if (s.size() != 2) return false;
  } while (CodeInterneExclu(s));
  suivant = s;
  return true;
}

// Takes the successor of the highest internal code on file, so gaps lower down are not filled.
// Nothing is reserved: the code is taken only once EnrAna creates the record. On failure `interne`
// is empty.
bool AllocCIAna(CgData& d, std::string& interne) {
  bool trouve = false;
  std::string dernier;
  KyBa().DernCle(d.NBa(CgIndex::Anai), 0, trouve, dernier);
  if (!trouve) dernier.clear();
  if (CodeInterneSuivant(dernier, interne)) return true;
  interne.clear();
  SystemFileService().Anomalie("Saturation du Fichier des Code Analyse", "ENTANA", false);
  return false;
}

// `Ind` indents the direct members and `Pas` is added for theirs: with 0 and 3 the levels start at
// 0, 3, 6. The top code itself is not added here, and d.buf is overwritten.
std::string ArbAna(CgData& d, const std::string& interne, std::int16_t Ind, std::int16_t Pas) {
  std::string sortie = "[]";
  if (interne.size() != 2) return sortie;
  // Depth first without recursion, however deep the tree; `chemin` holds the regroupings from
  // the top down to the one walked, so that a damaged cycle is met and not followed.
  BracketListService listes;
  RecordFileService rf;
  std::vector<Niveau> pile{Ouvre(d, interne, Ind)};
  std::set<std::string> chemin{pile.back().interne};
  while (!pile.empty()) {
    Niveau& niveau = pile.back();
    if (niveau.suivant == niveau.liens.size()) {
      // Only the current path is remembered, so a code under two separate regroupings is listed
      // and walked in both. The erase comes before the pop, which destroys `niveau`.
      chemin.erase(niveau.interne);
      pile.pop_back();
      continue;
    }
    const std::int32_t e = niveau.liens[niveau.suivant++];
    // Copied because the push below may move the stack's elements and leave `niveau` dangling.
    const std::int16_t ind = niveau.ind;
    rf.LireEnr(d.NF(CgFile::Anar), e);
    const std::string membre = TrimEnd(d.buf.CACGMEMB);
    listes.AdjQList(sortie,
                    std::string(static_cast<std::size_t>(std::max<int>(ind, 0)), ' ') + membre);
    // A member without its code is listed, never walked: the fields still hold another code.
    if (!LectCAna(d, membre, true)) continue;
    const std::string sien = d.buf.CAICG;
    if (chemin.count(sien) != 0) {
      SystemFileService().Anomalie("Boucle dans les Regroupements Analytiques : " + membre,
                                   "ARBANA", false);
      continue;
    }
    // The caller's step below the first level, then 3 a level.
    const int pas = pile.size() == 1 ? Pas : 3;
    pile.push_back(Ouvre(d, sien, static_cast<std::int16_t>(ind + pas)));
    chemin.insert(sien);
  }
  return sortie;
}

// `selection` comes in as record numbers of the code file and goes out as an empty list. `codes`
// and `internes` are filled in step, so the same position in both is the same code.
void DevListeAna(CgData& d, std::string& selection, std::string& codes, std::string& internes) {
  codes = "[]";
  internes = "[]";
  BracketListService listes;
  RecordFileService rf;
  const std::vector<std::int32_t> numeros = Numeros(selection);
  selection = "[]";
  for (std::int32_t e : numeros) {
    rf.LireEnr(d.NF(CgFile::Anal), e);
    if (EstSupprime(d.buf.CACG)) {
      SystemFileService().Anomalie("Code Analytique " + std::to_string(e) + " Supprimé"_cp,
                                   "LECTCANA", false);
      continue;
    }
    // Both are copied before ArbAna reads other codes into d.buf.
    const std::string haut = TrimEnd(d.buf.CACG), interne = d.buf.CAICG;
    std::string arbre = ArbAna(d, interne, 0, 3);  // reads other codes
    listes.FiltreList(arbre, haut);
    while (listes.NbListe(arbre) > 0) {
      const std::string code = TrimStart(listes.PreList(arbre));
      // A code reached through several selected regroupings is kept once, at its first place.
      if (listes.DansList(codes, code)) continue;
      if (!LectCAna(d, code, true)) continue;
      listes.AdjQList(codes, TrimEnd(d.buf.CACG));
      listes.AdjQList(internes, d.buf.CAICG);
    }
  }
}

// Builds the header from the selected codes, then from what remains of `developpes` once they are
// taken out, that is the codes brought in by regrouping. With several codes selected, or none, the
// list is printed as it stands, without labels.
std::vector<LigneSelAna> EdtSelAna(CgData& d, const std::string& prefixe,
                                   const std::string& selectionnes, const std::string& developpes) {
  BracketListService listes;
  std::vector<LigneSelAna> lignes;
  if (listes.NbListe(selectionnes) == 1) {
    const std::string code = listes.ProList(selectionnes, 1);
    std::string texte = prefixe + TrimEnd(code);
    // An unknown code is named alone: the fields would hold another code's label.
    if (LectCAna(d, code, true)) texte += " : " + TrimEnd(d.buf.NACG);
    lignes.push_back({texte, "PD"});
  } else {
    lignes.push_back({prefixe + selectionnes, "PD"});
  }
  std::string reste = developpes;
  std::string sel = selectionnes;
  while (listes.NbListe(sel) > 0) {
    const std::string code = listes.PreList(sel);
    const std::int32_t p = listes.PosListe(reste, code);
    if (p == 0) {
      SystemFileService().Anomalie(code + " Non Trouvé dans "_cp + developpes, "EDTSELANA", true);
      continue;
    }
    listes.SupList(reste, p);
  }
  if (listes.NbListe(reste) > 0) {
    lignes.push_back({"Codes Regroupés : "_cp, "PD"});
    // Plain slices of 130 characters: a list of 300 gives lines of 130, 130 and 40, and a cut can
    // fall inside a code.
    for (std::size_t i = 0; i < reste.size(); i += 130) {
      lignes.push_back({reste.substr(i, 130), "PS"});
    }
  }
  lignes.push_back({"", "", true});
  return lignes;
}

}  // namespace ky
