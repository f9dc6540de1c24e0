// The grid of a distribution key: its frame, its lines, and the entry that edits the key line
// by line (analytic code, sense, percentage) until it spreads 100 % in its implicit sense.
#include <algorithm>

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
namespace {

inline constexpr std::size_t kPctCle = 10;

std::int16_t Rangs() {
  const TableCleAna& t = TabCleAna();
  if (t.RangsCadreCle > 0) return t.RangsCadreCle;
  return std::max<std::int16_t>(KySaisie().NLTab(), 1);
}

// The percentage as the grid shows it: at least 2 decimals, digits grouped, in 12 characters;
// a value too long for the column is shown as typed.
std::string TextePct(const std::string& pct) {
  const std::int64_t p = PctDixMilliemes(pct);
  if (p == 0) return std::string(14, ' ');
  int nd = 0;
  const std::string net = TrimEnd(pct);
  const std::size_t point = net.find_first_of(".,");
  if (point != std::string::npos) {
    std::size_t k = point + 1;
    while (k < net.size() && net[k] >= '0' && net[k] <= '9') ++k;
    nd = static_cast<int>(k - point - 1);
  }
  nd = std::clamp(nd, 2, 4);
  const double v = static_cast<double>(p) / 10000.0;
  std::string brut;
  KyNbCh::ChaiNum(v, nd, brut);
  if (brut.size() > 12) return KyNbCh::FCD(net.substr(0, 12), 12) + "  ";
  return KyNbCh::FormatNum(v, nd, 12, true) + " ";
}

std::string Ordinal(std::int16_t n) {
  const std::string t = n == 1 ? "1ère"_cp : std::to_string(n) + "ème"_cp;
  return KyNbCh::FCD(t.substr(0, 5), 5);
}

}  // namespace
}  // namespace cgana

using namespace cgana;

void CadreCleAna(std::int16_t& Ligne, std::int16_t& NbRangs) {
  KySaisie ks;
  TableCleAna& t = TabCleAna();
  if (Ligne != 0) {
    t.LigneCadreCle = Ligne;
  } else {
    Ligne = t.LigneCadreCle;
  }
  if (NbRangs != 0) {
    t.RangsCadreCle = NbRangs;
  } else {
    NbRangs = Rangs();
  }
  // A frame drawn before at another width (the sheet grew since) leaves nothing behind.
  ks.EffaceLignes(Ligne, static_cast<std::int16_t>(Ligne + NbRangs * 11 / 10 + 1));
  ks.AffPos(Ligne, 1);
  std::string cadre = "[[R,Rép,5],[C,Code Analytique,30],[S,S,1],[P,Pourcentage,12]]"_cp;
  ks.AffTab(NbRangs, cadre);
}

void AffCleAna(CgData& d, std::int16_t Premiere, std::int16_t Derniere) {
  std::int16_t ligne = 0, rangs = 0;
  CadreCleAna(ligne, rangs);
  const std::int16_t fin = std::min<std::int16_t>(static_cast<std::int16_t>(Premiere + rangs - 1),
                                                  std::min(Derniere, kMaxLignesCle));
  for (std::int16_t k = Premiere; k <= fin; ++k) AffLigneCleAna(d, Premiere, k);
}

void AffLigneCleAna(CgData& d, std::int16_t Premiere, std::int16_t Ligne) {
  if (Ligne < 1 || Ligne > kMaxLignesCle) return;
  KySaisie ks;
  const LigneCleAna& x = TabCleAna().lignes[static_cast<std::size_t>(Ligne)];
  const std::int16_t l = ks.LTab(Ligne - Premiere + 1);
  ks.Affiche(l, ks.CTab("R"), "N", Ordinal(Ligne));
  std::string code(31, ' ');
  if (x.CodeIAna != "  " && !x.CodeIAna.empty()) {
    // A code gone from the file shows as unknown, never as the code read before it.
    if (!LectCIAna(d, x.CodeIAna, true)) LectCIAna(d, x.CodeIAna, false);
    code = FitLeft(TrimEnd(d.buf.CACG) + " " + TrimEnd(d.buf.NACG), 30) + " ";
  }
  ks.Affiche(l, ks.CTab("C"), "N", code);
  ks.Affiche(l, ks.CTab("S"), "N",
             TrimEnd(x.SensAna).empty() ? "  " : x.SensAna.substr(0, 1) + " ");
  ks.Affiche(l, ks.CTab("P"), "N", TextePct(x.PctAna));
}

namespace {

class GrilleCle {
 public:
  GrilleCle(CgData& d, const std::string& implicite) : d_(d), implicite_(implicite) {}

  std::int16_t Execute() {
    TableCleAna& t = TabCleAna();
    for (std::size_t i = static_cast<std::size_t>(std::max<std::int16_t>(t.NbCleAna, 0)) + 1;
         i < t.lignes.size(); ++i) {
      t.lignes[i] = LigneCleAna{};
    }
    nl_ = Rangs();
    for (;;) {
      if (L_ > kMaxLignesCle) {
        // A key holds 40 lines: the grid stays on the last one and says why.
        L_ = kMaxLignesCle;
        limite_ = true;
      }
      if (L_ < T_) T_ = L_;
      if (L_ > T_ + nl_ - 1) T_ = static_cast<std::int16_t>(L_ - nl_ + 1);
      if (T_ != dessine_) {
        AffCleAna(d_, T_,
                  std::min<std::int16_t>(static_cast<std::int16_t>(T_ + nl_ - 1), t.NbCleAna));
        dessine_ = T_;
      }
      AffLigneCleAna(d_, T_, L_);
      if (L_ > t.NbCleAna) code_.clear();
      Statut();
      std::int16_t tr = 0;
      if (Ligne(tr)) return tr;
    }
  }

 private:
  enum class Suite { Fin, LigneSuivante, Code };

  LigneCleAna& Entree() { return TabCleAna().lignes[static_cast<std::size_t>(L_)]; }
  bool Nouvelle() const { return L_ > TabCleAna().NbCleAna; }
  std::int16_t Rang() const { return static_cast<std::int16_t>(L_ - T_ + 1); }

  void Statut() {
    KySaisie ks;
    reste_ = ResteCleAna(TabCleAna(), implicite_);
    ks.AfficheCentre(ks.NbLigne() - 3, "Bleu", StatutCleAna(reste_, implicite_), true);
  }

  void Cellule(const std::string& colonne, const std::string& texte) {
    KySaisie ks;
    ks.Affiche(ks.LTab(Rang()), ks.CTab(colonne), "B", texte);
  }

  // One cell edited; the text keeps its length.
  std::int16_t Edite(std::string& v, const std::string& type, const std::string& colonne,
                     std::int16_t largeur) {
    KySaisie ks;
    const std::int16_t c = ks.CTab(colonne);
    std::int16_t tr = 0;
    std::int32_t ordre = 0;
    ks.ModD(v, type, ks.LTab(Rang()), c, ks.WinCol(c), largeur, tr, 0, 0, "F", &ordre, "[]", "B");
    return tr;
  }

  // The line L from its code to its validation; true when the grid ends (tr: the key).
  bool Ligne(std::int16_t& tr) {
    KyDec kd;
    KySaisie ks;
    TableCleAna& t = TabCleAna();
    for (;;) {
      // ---- The analytic code -------------------------------------------------------------
      std::string message = "Code Analytique : F5 Création - "_cp;
      if (reste_ == 0) message += "F1 Fin - ";
      message += "F8 Consultation";
      if (!Nouvelle()) message += " - F6 Suppression Ligne";
      if (limite_) {
        ks.MesBasEcran("I", "Une Clé de Répartition a 40 Lignes au Plus"_cp);
        limite_ = false;
      } else {
        ks.MesBasEcran("B", message);
      }
      if (!Nouvelle()) {
        if (!LectCIAna(d_, Entree().CodeIAna, true)) LectCIAna(d_, Entree().CodeIAna, false);
        code_ = TrimEnd(d_.buf.CACG);
      }
      std::string v = FitLeft(code_, kCode);
      std::int16_t touche = Edite(v, "A", "C", static_cast<std::int16_t>(kCode));
      code_ = TrimEnd(v);
      AffLigneCleAna(d_, T_, L_);
      if (EstAbandon(touche)) {
        // An abandoned entry leaves the grid as the up key on the first line does: the
        // calling screen writes nothing.
        tr = kd.PH();
        return true;
      }
      if (touche == kd.FH()) {
        if (L_ == 1) {
          tr = touche;
          return true;
        }
        --L_;
        return false;
      }
      if (touche == kd.FB() && !Nouvelle()) {
        ++L_;
        return false;
      }
      if (touche == kd.FB()) touche = kd.CR();
      if (touche == kd.PH()) {
        if (L_ == 1) {
          tr = touche;
          return true;
        }
        if (L_ <= T_) {
          L_ = T_ - nl_ >= 1 ? static_cast<std::int16_t>(T_ - nl_) : std::int16_t{1};
        } else {
          L_ = T_;
        }
        return false;
      }
      if (touche == kd.PB()) {
        if (L_ >= T_ + nl_ - 1) {
          L_ = t.NbCleAna < T_ + nl_ ? static_cast<std::int16_t>(t.NbCleAna + 1)
                                     : static_cast<std::int16_t>(T_ + nl_);
          T_ = std::min(L_, kMaxLignesCle);
        } else {
          L_ = T_ + nl_ - 1 > t.NbCleAna ? static_cast<std::int16_t>(t.NbCleAna + 1)
                                         : static_cast<std::int16_t>(T_ + nl_ - 1);
        }
        return false;
      }
      if (touche == kd.F6() && !Nouvelle()) {
        for (std::int16_t i = L_; i < t.NbCleAna; ++i) {
          t.lignes[static_cast<std::size_t>(i)] = t.lignes[static_cast<std::size_t>(i + 1)];
        }
        t.lignes[static_cast<std::size_t>(t.NbCleAna)] = LigneCleAna{};
        --t.NbCleAna;
        dessine_ = 0;
        return false;
      }
      if (touche == kd.F8()) {
        const std::string choisi = ChoixCodeAna(d_);
        if (TrimEnd(choisi).empty()) continue;
        code_ = TrimEnd(choisi);
        Cellule("C", FitLeft(code_, kCode));
      } else if (touche == kd.F5()) {
        if (!Creation()) continue;
      }
      // The end of the key: complete (or empty under an implicit debit), and F1 or an empty
      // new line.
      const bool complet = reste_ == 0 || (t.NbCleAna == 0 && L_ == 1 && reste_ == 10000);
      if (complet && (touche == kd.F1() || (Nouvelle() && code_.empty()))) {
        tr = touche;
        return true;
      }
      if (!Cherche()) continue;
      if (d_.buf.CAM == "N") continue;  // a code not put on lines
      Entree().CodeIAna = d_.buf.CAICG;
      AffLigneCleAna(d_, T_, L_);
      // ---- Sense of a new line, then the percentage ---------------------------------------
      if (Nouvelle()) {
        Entree().SensAna = reste_ == 0 ? implicite_ : (reste_ > 0 ? "D" : "C");
        Cellule("S", Entree().SensAna + " ");
      }
      switch (Pourcentage(tr)) {
        case Suite::Fin:
          return true;
        case Suite::LigneSuivante:
          return false;
        case Suite::Code:
          continue;
      }
    }
  }

  // F5, or yes to the creation question: the code entry with the text typed. False when no
  // code was created.
  bool Creation() {
    KySaisie ks;
    ks.MemEcrSais();
    std::string c = code_;
    EntAna(d_, c);
    ks.ResEcrSais();
    if (TrimEnd(c).empty()) return false;
    code_ = TrimEnd(c);
    Cellule("C", FitLeft(code_, kCode));
    return true;
  }

  // The code typed looked up; an unknown code may be created. False: back to the code.
  bool Cherche() {
    KySaisie ks;
    while (!LectCAna(d_, code_, false)) {
      ks.MemEcr();
      ks.Affiche(ks.LTab(Rang()), ks.CTab("C"), "B",
                 code_ + " Inconnu, Voulez vous le Créer ? "_cp);
      bool oui = false;
      std::int16_t tr = 0;
      ks.SaiLON(oui, tr, "B");
      ks.ResEcr();
      if (!oui || EstSortie(tr)) return false;
      if (!Creation()) return false;
    }
    return true;
  }

  Suite Pourcentage(std::int16_t& tr) {
    KyDec kd;
    KySaisie ks;
    TableCleAna& t = TabCleAna();
    for (;;) {
      // A new line is proposed what is left, when it lies on its side.
      const std::string sensReste = reste_ > 0 ? "D" : "C";
      if (Nouvelle() && reste_ != 0 && Entree().SensAna == sensReste) {
        std::string p;
        KyNbCh::ChaiNum(static_cast<double>(std::llabs(reste_)) / 100.0, 4, p);
        Entree().PctAna = FitLeft(p, kPctCle);
      }
      std::string v = TrimEnd(Entree().PctAna);
      const std::int16_t touche = Edite(v, "N4", "P", 12);
      Entree().PctAna = FitLeft(TrimEnd(v).substr(0, kPctCle), kPctCle);
      if (EstAbandon(touche)) {
        tr = kd.PH();
        return Suite::Fin;
      }
      if (touche == kd.PH()) return Suite::Code;
      if (touche == kd.FH()) {
        // The sense, then back to the percentage.
        for (;;) {
          std::string s = Entree().SensAna;
          const std::int16_t ts = Edite(s, "A", "S", 1);
          if (EstAbandon(ts)) {
            tr = kd.PH();
            return Suite::Fin;
          }
          if (EstRetour(ts)) return Suite::Code;
          KyNbCh::MinMaj(s);
          s = TrimEnd(s);
          if (s == "D" || s == "C") {
            Entree().SensAna = s;
            Cellule("S", s + " ");
            break;
          }
        }
        continue;
      }
      if (PctDixMilliemes(Entree().PctAna) == 0) continue;
      // The line validated.
      AffLigneCleAna(d_, T_, L_);
      if (Nouvelle()) t.NbCleAna = L_;
      ++L_;
      Statut();
      code_.clear();
      if (reste_ == 0 && Nouvelle()) {
        tr = touche;
        return Suite::Fin;
      }
      (void)ks;
      return Suite::LigneSuivante;
    }
  }

  CgData& d_;
  std::string implicite_;
  std::int16_t L_ = 1, T_ = 1, dessine_ = 0, nl_ = 1;
  std::int64_t reste_ = 0;
  std::string code_;
  bool limite_ = false;
};

}  // namespace

void SaiCleAna(CgData& d, const std::string& SensImplicite, std::int16_t& TR) {
  TR = GrilleCle(d, SensImplicite).Execute();
}

}  // namespace ky
