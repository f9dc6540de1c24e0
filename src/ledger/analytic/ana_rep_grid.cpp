// The distribution grid of an entry line: the analytic lines of the movement being entered,
// checked and corrected one by one (code, sense, amount or percentage) until they distribute the
// whole movement, or left from the first line to go back to the movement.
#include <algorithm>
#include <cstdlib>

#include "ledger/analytic/ana_internal.h"
#include "ledger/analytic/cg_analytic.h"
#include "ledger/analytic/cg_distribution.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace cgana {
std::vector<std::int32_t> LignesStockees(CgData& d, const std::string& code);

namespace {

inline constexpr std::int16_t kRangs = 13;
inline constexpr std::size_t kCodeCle = 10;
inline constexpr std::int16_t kLargeurMontant = 12;
inline constexpr std::int16_t kLargeurPct = 10;
// The largest percentage F2 takes, in hundredths.
inline constexpr std::int64_t kPctMax = 100'000;

std::int64_t Signe(std::int64_t centimes, const std::string& sens) {
  return sens == "D" ? centimes : -centimes;
}

std::string SensDe(std::int64_t centimes) { return centimes > 0 ? "D" : centimes < 0 ? "C" : "Z"; }

// x / y rounded half up (towards plus infinity), y > 0.
std::int64_t DivArrondie(__int128 x, std::int64_t y) {
  const __int128 n = x * 2 + y;
  const __int128 d = static_cast<__int128>(y) * 2;
  __int128 q = n / d;
  if (n % d != 0 && n < 0) --q;
  return static_cast<std::int64_t>(q);
}

// A number in a cell of `largeur` characters: 2 decimals, digits grouped while room remains; a
// number too wide for the cell fills it with "*" rather than run over the next one.
std::string Nombre(double v, int largeur) {
  std::string brut;
  KyNbCh::ChaiNum(v, 2, brut);
  if (static_cast<int>(brut.size()) > largeur) return std::string(largeur, '*');
  return KyNbCh::FormatNum(v, 2, largeur, true);
}

// "1ère", "2ème" ... right-justified in 5; a rank too long for it ("100ème") is shown alone.
std::string Rang(std::int16_t n) {
  std::string t = n == 1 ? "1ère"_cp : std::to_string(n) + "ème"_cp;
  if (t.size() > 5) t = std::to_string(n);
  return KyNbCh::FCD(t.substr(0, 5), 5);
}

EntreeRepAna& Entree(std::int16_t n) { return TabRepAna().lignes[static_cast<std::size_t>(n)]; }

// The entries past the last line blanked, at least one of them kept.
void BlanchitApres() {
  TableRepAna& t = TabRepAna();
  AgranditRepAna(t.NbRepAna);
  for (std::size_t i = static_cast<std::size_t>(std::max<std::int16_t>(t.NbRepAna, 0)) + 1;
       i < t.lignes.size(); ++i) {
    t.lignes[i] = EntreeRepAna{};
  }
}

}  // namespace
}  // namespace cgana

using namespace cgana;

std::int64_t ResteRepAna(double base, const std::string& sens) {
  const TableRepAna& t = TabRepAna();
  std::int64_t reste = Signe(Centimes(base), sens);
  for (std::int16_t i = 1; i <= t.NbRepAna; ++i) {
    const EntreeRepAna& e = t.lignes[static_cast<std::size_t>(i)];
    reste -= Signe(Centimes(e.MtAna), e.SensAna);
  }
  return reste;
}

bool MontantPourcentage(std::int64_t pct, std::int64_t base, std::int64_t reste,
                        const std::string& sensLigne, std::int64_t& montant) {
  if (pct > kPctMax) return false;
  montant = DivArrondie(static_cast<__int128>(pct) * base, 10'000);
  if (reste != 0 && SensDe(reste) == sensLigne && std::llabs(montant - std::llabs(reste)) <= 1) {
    montant = std::llabs(reste);
  }
  return true;
}

void AffLigneRepAna(CgData& d, std::int16_t Ligne, std::int16_t Premiere, double base,
                    const std::string& sens) {
  if (Ligne < 1 || static_cast<std::size_t>(Ligne) >= TabRepAna().lignes.size()) return;
  KySaisie ks;
  EntreeRepAna& x = Entree(Ligne);
  const std::int16_t l = ks.LTab(Ligne - Premiere + 1);
  ks.Affiche(l, ks.CTab("R"), "N", Rang(Ligne));
  std::string code(31, ' ');
  if (x.CodeIAna != "  " && !x.CodeIAna.empty()) {
    // A code gone from the file shows as unknown: the line keeps its own internal code.
    if (!LectCIAna(d, x.CodeIAna, true)) LectCIAna(d, x.CodeIAna, false);
    code = FitLeft(TrimEnd(d.buf.CACG) + " " + TrimEnd(d.buf.NACG), kCode) + " ";
  }
  ks.Affiche(l, ks.CTab("C"), "N", code);
  x.SensAna = TrimEnd(x.SensAna).empty() ? " " : TrimEnd(x.SensAna);
  ks.Affiche(l, ks.CTab("S"), "N", TrimEnd(x.SensAna).empty() ? "   " : x.SensAna + "  ");
  const std::int64_t c = Centimes(x.MtAna);
  ks.Affiche(
      l, ks.CTab("M"), "N",
      c == 0 ? std::string(kLargeurMontant + 2, ' ') : Nombre(x.MtAna, kLargeurMontant) + "  ");
  // The share of the movement; none of a movement of 0.
  const std::int64_t b = Signe(Centimes(base), sens);
  std::string pct(kLargeurPct + 2, ' ');
  if (c != 0 && b != 0) {
    const double p = static_cast<double>(Signe(c, x.SensAna)) * 100.0 / static_cast<double>(b);
    pct = Nombre(p, kLargeurPct) + "  ";
  }
  ks.Affiche(l, ks.CTab("P"), "N", pct);
}

void AffResteRepAna(double base, const std::string& sens, double& reste) {
  const std::int64_t r = ResteRepAna(base, sens);
  reste = DeCentimes(r);
  const std::string statut = r == 0 ? "Totalement Réparti"_cp
                                    : "Reste Au " + LibSens(SensDe(r)) + " " +
                                          KyNbCh::ChaineNb(DeCentimes(std::llabs(r)), 2);
  KySaisie ks;
  ks.AfficheCentre(
      ks.NbLigne() - 4, "B",
      "A Répartir "_cp + KyNbCh::ChaineNb(base, 2) + " " + LibSens(sens) + "eur - " + statut, true);
}

namespace {

class GrilleRep {
 public:
  GrilleRep(CgData& d, const std::string& sens, double base, bool repetition)
      : d_(d), sens_(sens), base_(base), repet_(repetition) {}

  bool Execute(std::int16_t& TR) {
    KyDec kd;
    KySaisie ks;
    tr_ = TR;
    // Keys that open a list or a screen, delete lines or read the amount as a percentage are
    // never replayed in every field: the grid is then edited as usual.
    for (std::int16_t k : {kd.F2(), kd.F5(), kd.F6(), kd.F8(), kd.F11(), kd.F12()}) {
      if (tr_ == k) repet_ = false;
    }
    // The account whose movement is distributed: its number, name and usual sense, read once
    // (the screens opened from the grid read other records).
    m_ = MouvementRep{sens_, "", 0, base_, d_.buf.SENSCPT};
    BlanchitApres();
    ks.EffaceEcran(false);
    ks.DimensionFeuille(5, 5);
    ks.Titre("Répartition Analytique de "_cp + TrimEnd(d_.buf.NCPC) + " " + TrimEnd(d_.buf.NOMPC));
    std::int32_t ligne = 0;
    ks.PosAff(ligne);
    grille_ = ligne + 1;
    // Room under the grid for its status line, the two lines of key help and the bottom line.
    ks.DimensionFeuilleLT(static_cast<std::int16_t>(grille_ + kRangs + 6), -1, true);
    TableRepAna& t = TabRepAna();
    L_ = t.NbRepAna > 0 ? t.NbRepAna : std::int16_t{1};
    while (!fin_) {
      Defile();
      AffLigneRepAna(d_, L_, T_, base_, sens_);
      if (Nouvelle()) code_.clear();
      Reste();
      Ligne();
    }
    TR = tr_;
    return !quitte_;
  }

 private:
  bool Nouvelle() const { return L_ > TabRepAna().NbRepAna; }
  std::int16_t Rangee() const { return static_cast<std::int16_t>(L_ - T_ + 1); }

  void Reste() {
    double r = 0;
    AffResteRepAna(base_, sens_, r);
    reste_ = Centimes(r);
  }

  // The first line shown follows the current line; the grid is redrawn when it moved.
  void Defile() {
    KySaisie ks;
    const TableRepAna& t = TabRepAna();
    if (L_ < T_) T_ = L_;
    if (L_ > T_ + kRangs - 1) T_ = static_cast<std::int16_t>(L_ - kRangs + 1);
    if (T_ == dessine_) return;
    ks.AffPos(grille_, 1);
    std::string colonnes =
        "[[R,Rép,5],[C,Code Analytique,30],[S,S,1],[M,Montant,12],[P,Pourcentage,10]]"_cp;
    ks.AffTab(kRangs, colonnes, 0);
    const std::int16_t fin =
        std::min<std::int16_t>(static_cast<std::int16_t>(T_ + kRangs - 1), t.NbRepAna);
    for (std::int16_t k = T_; k <= fin; ++k) AffLigneRepAna(d_, k, T_, base_, sens_);
    dessine_ = T_;
  }

  void Cellule(const std::string& colonne, const std::string& texte) {
    KySaisie ks;
    ks.Affiche(ks.LTab(Rangee()), ks.CTab(colonne), "B", texte);
  }

  // One cell edited (the key that ended it in tr_); in repeat mode nothing is edited and the
  // key stays the one that came in.
  void Edite(std::string& v, const std::string& type, const std::string& colonne,
             std::int16_t largeur) {
    if (repet_) return;
    KySaisie ks;
    const std::int16_t c = ks.CTab(colonne);
    std::int32_t ordre = 0;
    ks.ModD(v, type, ks.LTab(Rangee()), c, ks.WinCol(c), largeur, tr_, 0, 0, "F", &ordre, "[]",
            "B");
  }

  // Back to a field that was not accepted: in repeat mode the same key would refuse it again
  // and again, so the rest of the grid is edited by hand.
  void Refuse() { repet_ = false; }

  // An abandoned entry (no key) leaves the grid as page up on the first line does.
  void Abandon() {
    tr_ = KyDec().PH();
    quitte_ = fin_ = true;
  }

  // The current line from its code field; returns to the main loop after a move, a deletion, a
  // key loaded or a line accepted.
  void Ligne() {
    KyDec kd;
    KySaisie ks;
    TableRepAna& t = TabRepAna();
    for (;;) {
      std::string aide = "F8 Consultation";
      if (!Nouvelle()) aide += " - F6 Suppression Ligne";
      if (reste_ == 0) aide = "F1 Fin - " + aide;
      aide = "Code Analytique : F5 Création - "_cp + aide;
      ks.AfficheCentre(ks.NbLigne() - 3, "N", aide, true);
      ks.AfficheCentre(
          ks.NbLigne() - 2, "N",
          "F11 Consultation Clés de Répartition Indépendantes - F12 Suppression des Autres Lignes"_cp,
          true);
      if (!Nouvelle()) {
        // A line whose code left the file keeps its internal code and shows "?" until a valid
        // code is typed.
        if (!LectCIAna(d_, Entree(L_).CodeIAna, true)) LectCIAna(d_, Entree(L_).CodeIAna, false);
        code_ = TrimEnd(d_.buf.CACG);
      }
      std::string v = FitLeft(code_, kCode);
      Edite(v, "A", "C", static_cast<std::int16_t>(kCode));
      code_ = TrimEnd(v);
      AffLigneRepAna(d_, L_, T_, base_, sens_);
      const std::int16_t touche = tr_;
      if (EstAbandon(touche)) return Abandon();
      // ---- Keys that move or delete ------------------------------------------------------
      if (touche == kd.FH()) {
        if (L_ == 1) {
          quitte_ = fin_ = true;
        } else {
          --L_;
        }
        return;
      }
      if (touche == kd.FB() && !Nouvelle()) {
        ++L_;
        return;
      }
      if (touche == kd.PH()) {
        if (L_ == 1) {
          quitte_ = fin_ = true;
        } else if (L_ > T_) {
          L_ = T_;
        } else {
          L_ = T_ - kRangs > 0 ? static_cast<std::int16_t>(T_ - kRangs) : std::int16_t{1};
        }
        return;
      }
      if (touche == kd.PB()) {
        const std::int16_t bas = static_cast<std::int16_t>(T_ + kRangs - 1);
        if (L_ < bas) {
          L_ = bas > t.NbRepAna ? static_cast<std::int16_t>(t.NbRepAna + 1) : bas;
        } else if (t.NbRepAna >= T_ + kRangs) {
          L_ = T_ = static_cast<std::int16_t>(T_ + kRangs);
        } else {
          L_ = T_ = static_cast<std::int16_t>(t.NbRepAna + 1);
        }
        return;
      }
      if (touche == kd.F6() && !Nouvelle()) {
        for (std::int16_t i = L_; i <= t.NbRepAna; ++i) Entree(i) = Entree(i + 1);
        --t.NbRepAna;
        BlanchitApres();
        dessine_ = 0;
        return;
      }
      if (touche == kd.F12()) {
        if (!Nouvelle()) {
          const std::string code = Entree(L_).CodeIAna;
          t.NbRepAna = 1;
          Entree(1) = EntreeRepAna{code, sens_, base_};
        } else {
          t.NbRepAna = 0;
        }
        BlanchitApres();
        L_ = 1;
        dessine_ = 0;
        return;
      }
      // ---- Keys that supply a code -------------------------------------------------------
      if (touche == kd.F8()) {
        const std::string choisi = ChoixCodeAna(d_);
        if (TrimEnd(choisi).empty()) {
          Refuse();
          continue;
        }
        code_ = TrimEnd(choisi);
        Cellule("C", FitLeft(code_, kCode));
      } else if (touche == kd.F11()) {
        std::string cle;
        ChoixCleAna(d_, cle);
        if (TrimEnd(cle).empty()) {
          Refuse();
          continue;
        }
        code_ = TrimEnd(cle);
        Cellule("C", FitLeft(code_, kCode));
      } else if (touche == kd.F5()) {
        if (!Creation()) {
          Refuse();
          continue;
        }
      }
      // ---- The end of the grid -----------------------------------------------------------
      if (reste_ == 0 && (touche == kd.F1() || (Nouvelle() && code_.empty()))) {
        fin_ = true;
        return;
      }
      // ---- The code: an analytic code, or a key whose lines replace the table ------------
      switch (Valide()) {
        case Code::Refuse:
          Refuse();
          continue;
        case Code::Cle:
          return;
        case Code::Analytique:
          break;
      }
      if (Montant()) return;
      Refuse();
    }
  }

  // F5, or yes to the creation question: the code entry with the text typed. False when no
  // code was created.
  bool Creation() {
    KySaisie ks;
    ks.MemEcr();
    std::string c = code_;
    EntAna(d_, c);
    ks.ResEcr();
    if (TrimEnd(c).empty()) return false;
    code_ = TrimEnd(c);
    Cellule("C", FitLeft(code_, kCode));
    return true;
  }

  enum class Code { Analytique, Cle, Refuse };

  Code Valide() {
    KySaisie ks;
    TableRepAna& t = TabRepAna();
    for (;;) {
      if (LectCAna(d_, code_, false)) {
        if (d_.buf.CAM == "N") return Code::Refuse;  // a code not put on entry lines
        Entree(L_).CodeIAna = d_.buf.CAICG;
        return Code::Analytique;
      }
      if (!code_.empty() && code_.size() <= kCodeCle && !LignesStockees(d_, code_).empty()) {
        ChargeRepAnaCle(d_, code_, m_);
        BlanchitApres();
        L_ = t.NbRepAna > 0 ? t.NbRepAna : std::int16_t{1};
        dessine_ = 0;
        return Code::Cle;
      }
      ks.MemEcr();
      ks.Affiche(ks.LTab(Rangee()), ks.CTab("C"), "B",
                 code_ + " Inconnu, Voulez vous le Créer ? "_cp);
      bool oui = false;
      std::int16_t tr = 0;
      ks.SaiLON(oui, tr, "B");
      ks.ResEcr();
      if (!oui || EstSortie(tr)) return Code::Refuse;
      if (!Creation()) return Code::Refuse;
    }
  }

  // The sense and the amount of the current line; true when the line is accepted, false to go
  // back to its code.
  bool Montant() {
    KyDec kd;
    KySaisie ks;
    TableRepAna& t = TabRepAna();
    EntreeRepAna& e = Entree(L_);
    AffLigneRepAna(d_, L_, T_, base_, sens_);
    if (Nouvelle()) e.SensAna = reste_ != 0 ? SensDe(reste_) : sens_;
    Cellule("S", e.SensAna);
    ks.EffaceLigne(static_cast<std::int16_t>(ks.NbLigne() - 3), 1);
    for (;;) {
      ks.MesBasEcran("N", "Pourcentage et F2");
      if (Nouvelle() && reste_ != 0 && SensDe(reste_) == e.SensAna) {
        e.MtAna = DeCentimes(std::llabs(reste_));
      }
      std::string v = KyNbCh::MKD(e.MtAna);
      Edite(v, "D2", "M", kLargeurMontant);
      e.MtAna = DeCentimes(Centimes(KyNbCh::CVD(v)));
      const std::int16_t touche = tr_;
      if (EstAbandon(touche)) {
        Abandon();
        return true;
      }
      if (touche == kd.FH()) {
        // The sense, then the amount again.
        for (;;) {
          std::string s = e.SensAna;
          Edite(s, "A", "S", 1);
          if (EstAbandon(tr_)) {
            Abandon();
            return true;
          }
          if (EstRetour(tr_)) return false;
          KyNbCh::MinMaj(s);
          s = TrimEnd(s);
          if (s == "D" || s == "C") {
            e.SensAna = s;
            Cellule("S", s);
            break;
          }
          Refuse();
        }
        continue;
      }
      if (touche == kd.PH()) return false;
      if (touche == kd.F2()) {
        std::int64_t m = 0;
        if (!MontantPourcentage(Centimes(e.MtAna), Centimes(base_), reste_, e.SensAna, m)) {
          Refuse();
          continue;
        }
        e.MtAna = DeCentimes(m);
      }
      if (Centimes(e.MtAna) == 0) {
        Refuse();
        continue;
      }
      // ---- The line accepted -------------------------------------------------------------
      AffLigneRepAna(d_, L_, T_, base_, sens_);
      if (Nouvelle()) t.NbRepAna = L_;
      ++L_;
      BlanchitApres();
      Reste();
      code_.clear();
      if (reste_ == 0 && Nouvelle()) fin_ = true;
      return true;
    }
  }

  CgData& d_;
  std::string sens_;
  double base_;
  bool repet_;
  MouvementRep m_;
  std::int16_t tr_ = 0;
  std::int32_t grille_ = 1;
  std::int16_t L_ = 1, T_ = 1, dessine_ = 0;
  std::int64_t reste_ = 0;
  std::string code_;
  bool fin_ = false, quitte_ = false;
};

}  // namespace

bool SaiRepAna(CgData& d, const std::string& sens, double base, std::int16_t& TR, bool repetition) {
  return GrilleRep(d, sens, base, repetition).Execute(TR);
}

GrilleRepAnaFn& GrilleRepAna() {
  static GrilleRepAnaFn f = [](CgData& d, const std::string& sens, double base, std::int16_t& TR,
                               bool repetition) {
    return SaiRepAna(d, sens, base, TR, repetition);
  };
  return f;
}

}  // namespace ky
