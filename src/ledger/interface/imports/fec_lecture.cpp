// The reader of tax-audit entries files: the header, then each entry line split on the header's
// separator, checked and turned into a movement of the interface buffer.
//
// Columns read (from 1, the standard's order; columns after the thirteenth are not used):
//   1 JournalCode    second label, with 2           8 CompAuxLib   account name when 7 is given
//   2 JournalLib                                    9 PieceRef     piece number (15 first)
//   3 EcritureNum    with 1, the entry             10 PieceDate    not used
//   4 EcritureDate   AAAAMMJJ: the movement date   11 EcritureLib  first label (40 first)
//   5 CompteNum      the account                   12 Debit, or Montant (amount and sense)
//   6 CompteLib      its name (40 first)           13 Credit, or Sens ("D", "C", "+1", "-1")
//   7 CompAuxNum     when given: the account is the first 3 characters of 5 followed by 7
#include <algorithm>
#include <chrono>
#include <unordered_map>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/interface/imports/imports.h"
#include "ledger/interface/imports/imports_internal.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"

namespace ky {
namespace {

constexpr std::size_t kChampsUtiles = 13;

// Positions of the columns used (from 0).
enum Colonne : std::size_t {
  kJournalCode = 0,
  kJournalLib = 1,
  kEcritureNum = 2,
  kEcritureDate = 3,
  kCompteNum = 4,
  kCompteLib = 5,
  kCompAuxNum = 6,
  kCompAuxLib = 7,
  kPieceRef = 8,
  kEcritureLib = 10,
  kDebit = 11,
  kCredit = 12,
};

std::vector<std::string_view> Decoupe(std::string_view ligne, char sep) {
  std::vector<std::string_view> champs;
  std::size_t debut = 0;
  for (;;) {
    const std::size_t fin = ligne.find(sep, debut);
    if (fin == std::string_view::npos) {
      champs.push_back(ligne.substr(debut));
      return champs;
    }
    champs.push_back(ligne.substr(debut, fin - debut));
    debut = fin + 1;
  }
}

// The first n characters of a trimmed text, trimmed again.
std::string Tronque(std::string_view t, std::size_t n) { return Trim(Trim(t).substr(0, n)); }

bool EgalSansCasse(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Cp1252Upper(static_cast<unsigned char>(a[i])) !=
        Cp1252Upper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// "AAAAMMJJ" as "JJ/MM/AAAA"; "" when it is no date of the years 1900 to 2999.
std::string DateFecTexte(const std::string& t) {
  if (t.size() != 8 || t.find_first_not_of("0123456789") != std::string::npos) return "";
  const int a = std::stoi(t.substr(0, 4)), m = std::stoi(t.substr(4, 2)),
            j = std::stoi(t.substr(6, 2));
  const std::chrono::year_month_day ymd{std::chrono::year(a),
                                        std::chrono::month(static_cast<unsigned>(m)),
                                        std::chrono::day(static_cast<unsigned>(j))};
  if (a < 1900 || a > 2999 || !ymd.ok()) return "";
  return t.substr(6, 2) + "/" + t.substr(4, 2) + "/" + t.substr(0, 4);
}

class Lecteur {
 public:
  Lecteur(LectureImport& r, const std::function<void(const MouvementFec&)>& mvt)
      : r_(r), mvt_(mvt) {}

  // Line n (from 1) as read, without its line end, beginning at `debut` in the text. False: the
  // reading stops (a header it cannot read).
  bool Ligne(std::string_view brute, std::int32_t n, std::size_t debut) {
    n_ = n;
    debut_ = debut;
    brute_ = brute;
    std::string defaut, valeur;
    if (!DecodeLigneImport(brute, r_.encodage, texte_, defaut, valeur)) {
      Erreur(defaut, valeur);
      return n > 1;
    }
    if (n == 1) return Entete();
    // In a file of "|" a TAB separates nothing: a blank of the text, as the buffer would write it.
    if (r_.separateur != '\t') std::replace(texte_.begin(), texte_.end(), '\t', ' ');
    if (Trim(texte_).empty()) return true;
    Entree();
    return true;
  }

 private:
  void Erreur(const std::string& message, const std::string& valeur) {
    imports::Erreur(r_, n_, brute_, message, valeur);
  }

  bool Entete() {
    if (texte_.find('\t') != std::string::npos) {
      r_.separateur = '\t';
    } else if (texte_.find('|') != std::string::npos) {
      r_.separateur = '|';
    } else {
      Erreur(
          "En-tête du Fichier des Ecritures Comptables Attendu (Colonnes Séparées par "
          "Tabulation ou |)"_cp,
          Tronque(texte_, 40));
      return false;
    }
    const std::vector<std::string_view> champs = Decoupe(texte_, r_.separateur);
    if (!EgalSansCasse(Trim(champs[0]), "JournalCode")) {
      Erreur(
          "En-tête du Fichier des Ecritures Comptables Attendu : JournalCode en Première "
          "Colonne"_cp,
          Tronque(champs[0], 40));
      return false;
    }
    if (champs.size() < kChampsUtiles) {
      Erreur("En-tête Incomplet : 13 Colonnes au Moins"_cp, std::to_string(champs.size()));
      return false;
    }
    colonnes_ = champs.size();
    for (std::string_view c : champs) {
      if (Trim(c) == "Montant") r_.montantSens = true;
    }
    return true;
  }

  void Entree() {
    ++r_.entrees;
    const std::vector<std::string_view> f = Decoupe(texte_, r_.separateur);
    // Exactly the header's columns: a separator inside a value would shift every later one.
    if (f.size() != colonnes_) {
      Erreur("Nombre de Colonnes Incorrect"_cp,
             std::to_string(f.size()) + " au lieu de " + std::to_string(colonnes_));
      return;
    }
    const std::int32_t avant = r_.nbErreurs;
    MouvementFec m;
    m.ligne = n_;
    m.debut = debut_;
    m.journal = Trim(f[kJournalCode]);
    m.ecriture = Trim(f[kEcritureNum]);
    const std::string dateTexte = Trim(f[kEcritureDate]);
    m.date = DateFecTexte(dateTexte);
    if (m.date.empty()) Erreur("Date Incorrecte (AAAAMMJJ)", dateTexte);

    const std::string aux = Trim(f[kCompAuxNum]);
    const std::string general = Trim(f[kCompteNum]);
    m.compte = aux.empty() ? general : general.substr(0, 3) + aux;
    m.nomCompte = Tronque(aux.empty() ? f[kCompteLib] : f[kCompAuxLib], 40);
    if (m.compte.empty()) {
      Erreur("No de Compte Absent", "");
    } else if (m.compte.size() > 10) {
      Erreur("No de Compte de Plus de 10 Caractères"_cp, m.compte);
    }

    std::int64_t montant = 0;
    const std::string t12 = Trim(f[kDebit]), t13 = Trim(f[kCredit]);
    if (r_.montantSens) {
      if (const std::string e = imports::LitMontantImport(t12, montant, true); !e.empty())
        Erreur(e, t12);
      std::string s;
      for (char c : t13) s += static_cast<char>(Cp1252Upper(static_cast<unsigned char>(c)));
      if (s == "D" || s == "+1" || s == "1") {
        m.sens = "D";
      } else if (s == "C" || s == "-1") {
        m.sens = "C";
      } else {
        Erreur("Sens Incorrect (D ou C)", t13);
      }
    } else {
      std::int64_t debit = 0, credit = 0;
      if (const std::string e = imports::LitMontantImport(t12, debit, true); !e.empty())
        Erreur(e, t12);
      if (const std::string e = imports::LitMontantImport(t13, credit, true); !e.empty())
        Erreur(e, t13);
      if (debit != 0 && credit != 0) {
        Erreur("Débit et Crédit sur la Même Ligne"_cp, t12 + " / " + t13);
      } else if (debit != 0) {
        m.sens = "D";
        montant = debit;
      } else {
        m.sens = "C";
        montant = credit;
      }
    }
    if (r_.nbErreurs != avant) return;
    // A negative amount is an amount of the other side.
    if (montant < 0) {
      m.sens = m.sens == "D" ? "C" : "D";
      montant = -montant;
    }
    if (montant == 0) return;
    m.centimes = montant;
    m.piece = Tronque(f[kPieceRef], 15);
    m.libelle = Tronque(f[kEcritureLib], 40);
    m.libelleJournal = Tronque(Trim(f[kJournalCode]) + " " + Trim(f[kJournalLib]), 40);
    const imports::ErreurLigne erreur =
        [this](const std::string& message, const std::string& valeur) { Erreur(message, valeur); };
    if (!imports::CompteMouvement(r_, m.sens, montant, erreur)) return;
    if (mvt_) mvt_(m);
  }

  LectureImport& r_;
  const std::function<void(const MouvementFec&)>& mvt_;
  std::int32_t n_ = 0;
  std::size_t debut_ = 0;
  std::string_view brute_;
  std::string texte_;
  std::size_t colonnes_ = 0;
};

}  // namespace

LectureImport LitFecTexte(std::string_view contenu,
                          const std::function<void(const MouvementFec&)>& mouvement) {
  LectureImport r;
  r.encodage = EncodageTexte(contenu);
  Lecteur lecteur(r, mouvement);
  const std::int32_t n = imports::ChaqueLigneImport(
      contenu,
      [&](std::string_view ligne, std::int32_t i) {
        return lecteur.Ligne(ligne, i, static_cast<std::size_t>(ligne.data() - contenu.data()));
      },
      true);
  r.lignes = n;
  if (n == 0) {
    IntegErreur e;
    e.ligne = 1;
    e.message = "Fichier Vide : En-tête du Fichier des Ecritures Comptables Attendu"_cp;
    r.erreurs.push_back(e);
    r.nbErreurs = 1;
  }
  return r;
}

LectureImport LitFecEcritures(std::string_view contenu,
                              const std::function<void(const MouvementFec&)>& mouvement) {
  // What is kept of each movement and each entry between the two readings.
  struct LigneLue {
    std::uint64_t debut = 0;
    std::int32_t ligne = 0;
    std::uint32_t ecriture = 0;
  };
  struct Ecriture {
    std::uint64_t debut = 0;  // its first line
    std::int32_t ligne = 0;
    std::int32_t date = 0;  // AAAAMMJJ
    std::int64_t solde = 0;
    const std::string* cle = nullptr;  // "<journal>\t<number>"
  };
  std::unordered_map<std::string, std::uint32_t> cles;
  std::vector<Ecriture> ecritures;
  std::vector<LigneLue> lignes;
  std::string cle;
  LectureImport r = LitFecTexte(contenu, [&](const MouvementFec& m) {
    cle.assign(m.journal).append(1, '\t').append(m.ecriture);
    auto [it, nouvelle] = cles.try_emplace(cle, static_cast<std::uint32_t>(ecritures.size()));
    if (nouvelle) {
      Ecriture e;
      e.debut = m.debut;
      e.ligne = m.ligne;
      // DD/MM/YYYY
      e.date = std::stoi(m.date.substr(6, 4)) * 10000 + std::stoi(m.date.substr(3, 2)) * 100 +
               std::stoi(m.date.substr(0, 2));
      e.cle = &it->first;
      ecritures.push_back(e);
    }
    ecritures[it->second].solde += m.sens == "D" ? m.centimes : -m.centimes;
    lignes.push_back({m.debut, m.ligne, it->second});
  });
  if (!r.Acceptee()) return r;

  // Each entry balances; the faults come in the order of the entries' first lines.
  for (const Ecriture& e : ecritures) {
    if (e.solde == 0) continue;
    const std::size_t tab = e.cle->find('\t');
    const std::int64_t a = e.solde < 0 ? -e.solde : e.solde;
    const std::string cents = std::to_string(a % 100);
    imports::Erreur(r, e.ligne, imports::LigneImportA(contenu, e.debut, true).brute,
                    "Différence de Balance sur l'Ecriture "_cp + e.cle->substr(tab + 1) +
                        " du Journal " + e.cle->substr(0, tab),
                    (e.solde < 0 ? "-" : "") + std::to_string(a / 100) + "." +
                        (cents.size() < 2 ? "0" : "") + cents);
  }
  if (!r.Acceptee() || !mouvement) return r;

  // The movements again, entry by entry.
  {
    std::vector<std::uint32_t> ordre(ecritures.size());
    for (std::size_t i = 0; i < ordre.size(); ++i) ordre[i] = static_cast<std::uint32_t>(i);
    std::sort(ordre.begin(), ordre.end(), [&](std::uint32_t a, std::uint32_t b) {
      return ecritures[a].date != ecritures[b].date ? ecritures[a].date < ecritures[b].date
                                                    : ecritures[a].ligne < ecritures[b].ligne;
    });
    std::vector<std::uint32_t> rang(ecritures.size());
    for (std::size_t i = 0; i < ordre.size(); ++i) rang[ordre[i]] = static_cast<std::uint32_t>(i);
    for (LigneLue& l : lignes) l.ecriture = rang[l.ecriture];
  }
  std::unordered_map<std::string, std::uint32_t>().swap(cles);
  std::vector<Ecriture>().swap(ecritures);
  std::sort(lignes.begin(), lignes.end(), [](const LigneLue& a, const LigneLue& b) {
    return a.ecriture != b.ecriture ? a.ecriture < b.ecriture : a.ligne < b.ligne;
  });
  // A reading of its own, whose totals and faults are those of the first.
  LectureImport relecture;
  relecture.encodage = r.encodage;
  Lecteur lecteur(relecture, mouvement);
  lecteur.Ligne(imports::LigneImportA(contenu, 0, true).brute, 1, 0);
  for (const LigneLue& l : lignes) {
    lecteur.Ligne(imports::LigneImportA(contenu, l.debut, true).brute, l.ligne, l.debut);
  }
  return r;
}

}  // namespace ky
