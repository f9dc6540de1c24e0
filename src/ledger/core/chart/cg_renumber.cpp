// The change of account numbers throughout the ledger (see cg_renumber.h). Every record is
// rewritten in place by one write of the whole record, so that a run cut short leaves each
// record with its old or its new number, never half of one; the start notice of an updating
// program then stays, and the next start proposes the rebuild of the indexes. As no new number
// is an old one, running the same table again finishes the work without changing twice.
#include "ledger/core/chart/cg_renumber.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_display.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/text_fit.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {

// Replaces old account numbers by new ones throughout the files listed here, from a table read off
// disk. ModNop loads and checks the table, compares the keys it would create with those in place,
// asks the user, then rewrites the files one pass at a time. Numbers are looked up by binary
// search, so the table must stay sorted by old number. Both checks finish before the first write,
// so a refusal leaves the files untouched. Records are written directly, not through the keyed
// update, which is why the closing message demands a rebuild of the indexes.
const std::vector<PasseNop> kPassesNop = {
    {"PC", "NCPC"},         {"PC", "NCONT"},     {"ADRPC", "NCADR"},   {"APPCOT", "NCAPPCOT"},
    {"BUDGET", "NCBUD"},    {"CLEANA", "NCLES"}, {"COMPC", "NCCOMPC"}, {"COUR", "NOCPTCONTCOUR"},
    {"ECRIT", "NCM"},       {"JAC", "NCJAC"},    {"PCH", "NCPCM"},     {"PCM", "NCPCM"},
    {"TARCPT", "NCTARCPT"}, {"TARIF", "CPTAR"},  {"TVA", "CPTVA"},
};

namespace {

constexpr int kLargeurNo = 10;

// The file and the account field of a pass.
struct Cible {
  const CgFileDesc* fichier = nullptr;
  const CgField* champ = nullptr;
};

Cible Resout(const std::string& Fichier, const std::string& Champ) {
  Cible c;
  c.fichier = CgFindFile(Fichier);
  if (c.fichier == nullptr) {
    throw KyError(kErrBadArgument, "Fichier " + Fichier + " Inconnu", "ModNopFichier");
  }
  std::string nom;
  for (const PasseNop& p : kPassesNop) {
    const std::string f = p.fichier;
    if (f.size() == Fichier.size() &&
        std::equal(f.begin(), f.end(), Fichier.begin(),
                   [](char a, char b) { return std::toupper(a) == std::toupper(b); })) {
      // For the chart, "NCPC" asks for the account number, anything else the counterpart.
      if (f == "PC") {
        nom = Champ == "NCPC" ? "NCPC" : "NCONT";
      } else {
        nom = p.champ;
      }
      // The search stops at the first match, so "PC" never reaches its second entry; Champ alone
      // decides between its two fields.
      break;
    }
  }
  for (const CgField& fl : c.fichier->fields) {
    if (fl.name == nom) c.champ = &fl;
  }
  // A file outside the list leaves nom empty, so no field is picked for it. The width test
  // protects the callers, which cut out and replace exactly kLargeurNo characters.
  if (c.champ == nullptr || c.champ->width != kLargeurNo) {
    throw KyError(kErrBadArgument, "Fichier " + Fichier + " sans No de Compte", "ModNopFichier");
  }
  return c;
}

std::string Refus(std::int32_t ligne, const std::string& raison) {
  return "Table de Substitution Refusée - Ligne No "_cp + std::to_string(ligne) + " : " + raison;
}

}  // namespace

std::string CheminTableNop() {
  KyDec kd;
  return kd.DirEnt() + kd.Cp() + "ModNop.Dat";
}

// Returns an empty text when the table is accepted, otherwise the reason for refusal, with tab
// emptied. The new numbers need a second pass, since RechNop works only on a complete sorted
// table.
std::string LitTableNop(const std::string& chemin, TabNop& tab) {
  tab.clear();
  RecordFileService rf;
  const std::int16_t c = rf.OuvSeqI(chemin);
  if (c == 0) return "Table de Substitution " + chemin + " Illisible";
  std::string erreur;
  std::vector<std::int32_t> lignes;  // the file's line of each row
  std::int32_t n = 0;
  while (erreur.empty() && !rf.FinFichSeq(c)) {
    std::string l;
    rf.LireFichSeq(c, l);
    ++n;
    if (tab.size() == kMaxNop) {
      erreur = Refus(n, "Plus de " + std::to_string(kMaxNop) + " Comptes");
      break;
    }
    // Columns 1 to 10 give the old number, 11 to 20 the new one: "411000    411100" gives 411000
    // and 411100, each blank-padded to 10. A line of 10 characters or fewer has a blank new number
    // and is refused below, as is an empty line.
    LigneNop row{FitLeft(l, kLargeurNo),
                 FitLeft(l.size() > 10 ? std::string_view(l).substr(10) : "", kLargeurNo)};
    if (KyNbCh::FRD(row.ancien).empty()) {
      erreur = Refus(n, "Ancien No de Compte Absent");
    } else if (KyNbCh::FRD(row.nouveau).empty()) {
      erreur = Refus(n, "Nouveau No de Compte Absent pour " + row.ancien);
    } else if (row.ancien == row.nouveau) {
      erreur = Refus(n, "Ancien et Nouveau No Identiques " + row.ancien);
    } else if (!tab.empty() && !KyNbCh::InfChn(tab.back().ancien, row.ancien)) {
      // Strictly ascending order also rules out the same old number twice.
      erreur = Refus(n, "Anciens Nos non Triés par Ordre Croissant : "_cp + row.ancien +
                            " après "_cp + tab.back().ancien);
    }
    tab.push_back(std::move(row));
    lignes.push_back(n);
  }
  // Errors leave the loop instead of returning, so that a refused table has its file closed too.
  rf.CloDonnee(c);
  if (!erreur.empty()) {
    tab.clear();
    return erreur;
  }
  std::unordered_map<std::string, std::size_t> nouveaux;
  for (std::size_t i = 0; i < tab.size() && erreur.empty(); ++i) {
    std::string autre;
    bool ancien = false;
    // A new number that is also an old one would chain: with 411 to 412 and 412 to 413, a second
    // run would turn the first account into 413.
    RechNop(tab, tab[i].nouveau, autre, ancien);
    const auto [it, seul] = nouveaux.emplace(tab[i].nouveau, i);
    if (ancien) {
      erreur = Refus(lignes[i], "Nouveau No " + tab[i].nouveau + " Aussi Ancien No");
    } else if (!seul) {
      erreur = Refus(lignes[i], "Nouveau No " + tab[i].nouveau + " Déjà Donné Ligne No "_cp +
                                    std::to_string(lignes[it->second]));
    }
  }
  if (!erreur.empty()) tab.clear();
  return erreur;
}

// Binary search of the old number in a table sorted by KyNbCh::InfChn. Nouveau is left as it was
// when nothing is found, so callers must test Trouve first.
void RechNop(const TabNop& tab, const std::string& Ancien, std::string& Nouveau, bool& Trouve) {
  Trouve = false;
  if (tab.empty()) return;
  std::size_t bas = 0, haut = tab.size() - 1;
  while (bas != haut) {
    const std::size_t milieu = (bas + haut) / 2;
    // haut stays a candidate while bas moves past smaller numbers. For 411 among 401, 411, 512:
    // milieu 1 brings haut to 1, then milieu 0 brings bas to 1, and the search ends on row 1.
    if (KyNbCh::InfChn(tab[milieu].ancien, Ancien)) {
      bas = milieu + 1;
    } else {
      haut = milieu;
    }
  }
  // A number above all the old ones also ends on the last row, so equality must be tested.
  if (tab[bas].ancien == Ancien) {
    Trouve = true;
    Nouveau = tab[bas].nouveau;
  }
}

// Looks for records whose primary key, once renumbered, would equal a key already in the file;
// returns the message for the first one, or an empty text. It only reads.
std::string VerifieConflitsNop(CgData& d, const TabNop& tab) {
  RecordFileService rf;
  for (const PasseNop& p : kPassesNop) {
    const Cible c = Resout(p.fichier, p.champ);
    if (c.fichier->primary < 0) continue;
    const CgIndexDesc& ix = CgDesc(static_cast<CgIndex>(c.fichier->primary));
    const int debut = c.champ->pos, fin = c.champ->pos + c.champ->width;
    // Positions count from 1 and fin is one past the field: a field at 1 of width 10 has fin 11,
    // and a part starting at 11 does not touch it.
    const bool dansCle = std::any_of(ix.parts.begin(), ix.parts.end(), [&](const CgKeyPart& k) {
      return k.pos > 0 && k.pos < fin && k.pos + k.width > debut;
    });
    if (!dansCle) continue;
    const std::int16_t nf = d.NF(c.fichier->id);
    const std::int32_t total = rf.NbEnr(nf);
    std::unordered_set<std::string> cles;
    std::vector<std::pair<std::string, std::string>> nouvelles;  // key, old number
    std::string t, nouveau;
    for (std::int32_t e = 1; e <= total; ++e) {
      rf.LireFichier(nf, e, t);
      if (EstSupprime(t)) continue;
      cles.insert(CgData::Keys(ix.id, t)[0]);
      const std::string ancien = t.substr(static_cast<std::size_t>(debut - 1), kLargeurNo);
      bool trouve = false;
      RechNop(tab, ancien, nouveau, trouve);
      if (!trouve) continue;
      t.replace(static_cast<std::size_t>(debut - 1), kLargeurNo, nouveau);
      nouvelles.emplace_back(CgData::Keys(ix.id, t)[0], ancien);
    }
    // Compared only after the whole file is read, as the record holding the key may come after the
    // one being renumbered.
    for (const auto& [cle, ancien] : nouvelles) {
      if (cles.count(cle) != 0) {
        std::string n;
        bool trouve = false;
        RechNop(tab, ancien, n, trouve);
        return "Le Compte " + n + " Existe Déjà dans "_cp + std::string(c.fichier->name) +
               " : Substitution de " + ancien + " Impossible";
      }
    }
  }
  return {};
}

std::int32_t ModNopFichier(CgData& d, const std::string& Fichier, const std::string& Champ,
                           const TabNop& tab, const ProgressionNop& progression) {
  const Cible c = Resout(Fichier, Champ);
  RecordFileService rf;
  const std::int16_t nf = d.NF(c.fichier->id);
  // Whole records only: a partial record at the end of the file is not one.
  const std::int32_t total = rf.NbEnr(nf);
  if (progression) progression(Fichier, 0, total, {});
  // Field positions count from 1, string offsets from 0.
  const std::size_t at = static_cast<std::size_t>(c.champ->pos - 1);
  std::int32_t changes = 0;
  std::string t, nouveau;
  for (std::int32_t e = 1; e <= total; ++e) {
    rf.LireFichier(nf, e, t);
    if (EstSupprime(t)) continue;
    const std::string ancien = t.substr(at, kLargeurNo);
    bool trouve = false;
    RechNop(tab, ancien, nouveau, trouve);
    if (trouve) {
      t.replace(at, kLargeurNo, nouveau);
      rf.EcrireFichier(nf, e, t);
      ++changes;
    }
    if (progression && (e % 512 == 0 || e == total)) progression(Fichier, e, total, ancien);
  }
  return changes;
}

// Returns true only when the substitution has run; a missing table, a refusal or a declined
// question returns false with nothing rewritten.
bool ModNop(CgData& d) {
  CgDisplay& ecran = CgEcran();
  ecran.EffaceEcran();
  const std::string chemin = CheminTableNop();
  if (!RecordFileService().ExisteFichier(chemin)) {
    // Nothing to do without the table: say which file is looked for and how it is laid out.
    ecran.Message("Probleme", "Substitution de Nos de Comptes",
                  "La Table de Substitution @"_cp + chemin +
                      "@ est Absente. Chaque ligne y donne un Compte : colonnes 1 à 10 l'Ancien "
                      "Numéro, colonnes 11 à 20 le Nouveau, les lignes triées par Ancien "
                      "Numéro."_cp);
    return false;
  }
  TabNop tab;
  std::string erreur = LitTableNop(chemin, tab);
  if (erreur.empty()) erreur = VerifieConflitsNop(d, tab);
  if (!erreur.empty()) {
    ecran.Message("Probleme", "Substitution de Nos de Comptes", erreur);
    return false;
  }
  // Every file of the company is rewritten: asked first, nothing done unless the user says Ok.
  if (!ecran.Confirme("Substitution de Nos de Comptes",
                      "Substituer " + std::to_string(tab.size()) +
                          " Num\xE9ro(s) de Compte dans Tous les Fichiers de l'Entreprise ? "
                          "Ok Lance la Substitution, Annuler Sort sans Rien Changer")) {
    return false;
  }
  // Counts records written per pass: a chart record whose account number and counterpart both
  // change is written twice and counts as two.
  std::int64_t changes = 0;
  {
    // The inner block ends the notices' scope before the closing message is shown.
    UpdateNotices notices;
    std::int32_t ligne = 0;
    for (const PasseNop& p : kPassesNop) {
      ++ligne;
      changes += ModNopFichier(d, p.fichier, p.champ, tab,
                               [&ecran, ligne](const std::string& f, std::int32_t n,
                                               std::int32_t total, const std::string& valeur) {
                                 std::string texte =
                                     f + " Nb enregistrement " + std::to_string(total);
                                 if (n > 0) texte += " - Enr " + std::to_string(n) + " " + valeur;
                                 ecran.AfficheCentre(ligne, n > 0 ? "N" : "I", texte, true);
                               });
    }
  }
  ecran.Message(
      "Avertissement", "Programme à Lancer"_cp,
      std::to_string(tab.size()) + " Numéro(s) de Compte Substitué(s), "_cp +
          std::to_string(changes) +
          " Enregistrement(s) Modifié(s). "
          "Il est Impératif de Lancer la Reconstruction des B-Arbres - Raccourci : @RBA@. "
          "Il est nécessaire également de faire une Fausse Clôture Annuelle au "
          "31/12/1900."_cp);
  return true;
}

}  // namespace ky
