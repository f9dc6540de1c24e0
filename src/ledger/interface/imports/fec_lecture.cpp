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
#include <cstring>
#include <queue>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/interface/imports/imports.h"
#include "ledger/interface/imports/imports_internal.h"
#include "platform/base/cp1252.h"
#include "platform/base/run_sort.h"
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

// ---- What the readings hold -----------------------------------------------------------------

struct Tenus {
  std::size_t lignes = 0;  // the block and line read
  std::size_t tri = 0;     // the run being sorted, or the merge's blocks and heads
  std::size_t pic = 0;
};
Tenus& Tenu() {
  static Tenus t;
  return t;
}
void NoteLignes(std::size_t n) {
  Tenus& t = Tenu();
  t.lignes = n;
  t.pic = std::max(t.pic, t.lignes + t.tri);
}
void NoteTri(std::size_t n) {
  Tenus& t = Tenu();
  t.tri = n;
  t.pic = std::max(t.pic, t.lignes + t.tri);
}

constexpr std::size_t kBorneTriDefaut = 8 * 1024 * 1024;
std::size_t& BorneTri() {
  static std::size_t n = kBorneTriDefaut;
  return n;
}

constexpr std::size_t kFusion = imports::kFusionFec;

// The lines of a text in memory.
class LignesTexte : public imports::LignesFec {
 public:
  explicit LignesTexte(std::string_view t) : t_(t) {}
  EncodageImport Encodage() override { return EncodageTexte(t_); }
  std::int32_t Chaque(
      const std::function<bool(std::string_view, std::int32_t, std::uint64_t)>& ligne) override {
    return imports::ChaqueLigneImport(
        t_,
        [&](std::string_view l, std::int32_t n) {
          return ligne(l, n, static_cast<std::uint64_t>(l.data() - t_.data()));
        },
        true);
  }
  std::string_view LigneA(std::uint64_t debut) override {
    return imports::LigneImportA(t_, static_cast<std::size_t>(debut), true).brute;
  }

 private:
  std::string_view t_;
};

// ---- A sort in runs of a bounded size ----------------------------------------------------------

template <class T>
void Ajoute(std::string& o, const T& v) {
  o.append(reinterpret_cast<const char*>(&v), sizeof v);
}
template <class T>
void Prend(std::string_view& b, T& v) {
  std::memcpy(&v, b.data(), sizeof v);
  b.remove_prefix(sizeof v);
}
// A signed number as one that orders as it does among unsigned ones.
std::uint64_t SansSigne(std::int32_t v) { return static_cast<std::uint32_t>(v) ^ 0x80000000u; }

// Records R (Ecrit(std::string&): its bytes; Lit(std::string_view): from them; R::Ordre: the
// order of those bytes, as the platform's sort takes it) sorted in runs of at most BorneTri()
// bytes, each spilt to a private temporary file once full, then handed on in order by merging the
// runs.
template <class R>
class Tri {
 public:
  Tri() : tri_(typename R::Ordre{}, RunSortLimits{BorneTri(), imports::kBlocTriFec, kFusion}) {}

  void Ajoute(const R& r) {
    octets_.clear();
    r.Ecrit(octets_);
    tri_.Add(octets_);
    NoteTri(tri_.Held());
  }

  // Every record, in order, to f(const R&).
  template <class F>
  void Chaque(F&& f) {
    tri_.Finish();
    NoteTri(tri_.Held());
    R r;
    tri_.ForEach([&](std::string_view b) {
      r.Lit(b);
      f(static_cast<const R&>(r));
    });
    tri_.Release();
    NoteTri(0);
  }

 private:
  RunSort<typename R::Ordre> tri_;
  std::string octets_;
};

// A movement as the first reading leaves it: its entry ("<journal>\t<number>"), its line, where
// that line begins, its date (AAAAMMJJ) and its amount (a debit above 0, a credit below).
struct MvtLu {
  std::string cle;
  std::int32_t ligne = 0;
  std::int32_t date = 0;
  std::uint64_t debut = 0;
  std::int64_t solde = 0;
  void Ecrit(std::string& o) const {
    Ajoute(o, static_cast<std::uint32_t>(cle.size()));
    o.append(cle);
    Ajoute(o, ligne);
    Ajoute(o, date);
    Ajoute(o, debut);
    Ajoute(o, solde);
  }
  void Lit(std::string_view b) {
    std::uint32_t n = 0;
    Prend(b, n);
    cle.assign(b.substr(0, n));
    b.remove_prefix(n);
    Prend(b, ligne);
    Prend(b, date);
    Prend(b, debut);
    Prend(b, solde);
  }
  // By entry, then line.
  struct Ordre {
    static std::string_view Cle(std::string_view b) {
      std::uint32_t n = 0;
      std::memcpy(&n, b.data(), sizeof n);
      return b.substr(sizeof n, n);
    }
    static std::int32_t Ligne(std::string_view b, std::size_t cle) {
      std::int32_t l = 0;
      std::memcpy(&l, b.data() + sizeof(std::uint32_t) + cle, sizeof l);
      return l;
    }
    bool operator()(std::string_view a, std::string_view b) const {
      const std::string_view x = Cle(a), y = Cle(b);
      if (x != y) return x < y;
      return Ligne(a, x.size()) < Ligne(b, y.size());
    }
    std::uint64_t Prefix(std::string_view r) const { return BytePrefix(Cle(r)); }
  };
};

// A movement in the order it is handed on: the date and first line of its entry, then its line.
struct MvtRang {
  std::int32_t date = 0;
  std::int32_t premiere = 0;
  std::int32_t ligne = 0;
  std::uint64_t debut = 0;
  void Ecrit(std::string& o) const {
    Ajoute(o, date);
    Ajoute(o, premiere);
    Ajoute(o, ligne);
    Ajoute(o, debut);
  }
  void Lit(std::string_view b) {
    Prend(b, date);
    Prend(b, premiere);
    Prend(b, ligne);
    Prend(b, debut);
  }
  // By date, then the entry's first line, then the line.
  struct Ordre {
    static MvtRang De(std::string_view b) {
      MvtRang r;
      r.Lit(b);
      return r;
    }
    bool operator()(std::string_view a, std::string_view b) const {
      const MvtRang x = De(a), y = De(b);
      if (x.date != y.date) return x.date < y.date;
      return x.premiere != y.premiere ? x.premiere < y.premiere : x.ligne < y.ligne;
    }
    std::uint64_t Prefix(std::string_view r) const {
      const MvtRang x = De(r);
      return SansSigne(x.date) << 32 | SansSigne(x.premiere);
    }
  };
};

// An entry that does not balance: its first line and the difference.
struct Desequilibre {
  std::int32_t ligne = 0;
  std::uint64_t debut = 0;
  std::string cle;
  std::int64_t solde = 0;
  bool operator<(const Desequilibre& b) const { return ligne < b.ligne; }
};

}  // namespace

namespace imports {

void BorneTriFec(std::size_t octets) { BorneTri() = octets != 0 ? octets : kBorneTriDefaut; }
std::size_t PicOctetsFec() { return Tenu().pic; }
void RemetPicFec() { Tenu() = Tenus{}; }
void NoteLignesFec(std::size_t octets) { NoteLignes(octets); }

LectureImport LitFecTexte(LignesFec& lignes,
                          const std::function<void(const MouvementFec&)>& mouvement) {
  LectureImport r;
  r.encodage = lignes.Encodage();
  Lecteur lecteur(r, mouvement);
  const std::int32_t n =
      lignes.Chaque([&](std::string_view ligne, std::int32_t i, std::uint64_t debut) {
        return lecteur.Ligne(ligne, i, static_cast<std::size_t>(debut));
      });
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

LectureImport LitFecEcritures(LignesFec& lignes,
                              const std::function<void(const MouvementFec&)>& mouvement) {
  // The movements by entry, each entry's lines in file order.
  Tri<MvtLu> parEcriture;
  LectureImport r = LitFecTexte(lignes, [&](const MouvementFec& m) {
    MvtLu l;
    l.cle.assign(m.journal).append(1, '\t').append(m.ecriture);
    l.ligne = m.ligne;
    l.debut = m.debut;
    // DD/MM/YYYY
    l.date = std::stoi(m.date.substr(6, 4)) * 10000 + std::stoi(m.date.substr(3, 2)) * 100 +
             std::stoi(m.date.substr(0, 2));
    l.solde = m.sens == "D" ? m.centimes : -m.centimes;
    parEcriture.Ajoute(l);
  });
  if (!r.Acceptee()) return r;

  // Each entry balances. Of those that do not, the first kErreursGardees by their first line are
  // kept (a heap whose top is the last of them), every one counted.
  std::priority_queue<Desequilibre> fautes;
  std::int32_t nbFautes = 0;
  Tri<MvtRang> ordre;
  bool ouverte = false;
  MvtLu premier;
  std::int64_t solde = 0;
  const auto ferme = [&] {
    if (!ouverte || solde == 0) return;
    ++nbFautes;
    fautes.push({premier.ligne, premier.debut, premier.cle, solde});
    if (fautes.size() > kErreursGardees) fautes.pop();
  };
  parEcriture.Chaque([&](const MvtLu& m) {
    if (!ouverte || m.cle != premier.cle) {
      ferme();
      premier = m;
      solde = 0;
      ouverte = true;
    }
    // Every line of an entry carries its date: one of another date is refused.
    if (m.date != premier.date) {
      const std::size_t tab = m.cle.find('\t');
      const std::string jour = std::to_string(m.date);
      imports::Erreur(r, m.ligne, lignes.LigneA(m.debut),
                      "Date Différente des Autres Lignes de l'Ecriture "_cp +
                          m.cle.substr(tab + 1) + " du Journal " + m.cle.substr(0, tab) + " (" +
                          std::to_string(premier.date) + ")",
                      jour);
    }
    solde += m.solde;
    if (mouvement && nbFautes == 0) ordre.Ajoute({premier.date, premier.ligne, m.ligne, m.debut});
  });
  ferme();
  // The faults come in the order of the entries' first lines.
  std::vector<Desequilibre> gardees;
  for (; !fautes.empty(); fautes.pop()) gardees.push_back(fautes.top());
  std::reverse(gardees.begin(), gardees.end());
  for (const Desequilibre& e : gardees) {
    const std::size_t tab = e.cle.find('\t');
    const std::int64_t a = e.solde < 0 ? -e.solde : e.solde;
    const std::string cents = std::to_string(a % 100);
    imports::Erreur(r, e.ligne, lignes.LigneA(e.debut),
                    "Différence de Balance sur l'Ecriture "_cp + e.cle.substr(tab + 1) +
                        " du Journal " + e.cle.substr(0, tab),
                    (e.solde < 0 ? "-" : "") + std::to_string(a / 100) + "." +
                        (cents.size() < 2 ? "0" : "") + cents);
  }
  r.nbErreurs += nbFautes - static_cast<std::int32_t>(gardees.size());
  if (!r.Acceptee() || !mouvement) return r;

  // The movements again, entry by entry: a reading of its own, whose totals and faults are
  // those of the first.
  LectureImport relecture;
  relecture.encodage = r.encodage;
  Lecteur lecteur(relecture, mouvement);
  lecteur.Ligne(lignes.LigneA(0), 1, 0);
  ordre.Chaque([&](const MvtRang& l) {
    lecteur.Ligne(lignes.LigneA(l.debut), l.ligne, static_cast<std::size_t>(l.debut));
  });
  return r;
}

}  // namespace imports

LectureImport LitFecTexte(std::string_view contenu,
                          const std::function<void(const MouvementFec&)>& mouvement) {
  LignesTexte lignes(contenu);
  return imports::LitFecTexte(lignes, mouvement);
}

LectureImport LitFecEcritures(std::string_view contenu,
                              const std::function<void(const MouvementFec&)>& mouvement) {
  LignesTexte lignes(contenu);
  return imports::LitFecEcritures(lignes, mouvement);
}

}  // namespace ky
