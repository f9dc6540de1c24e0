// The body of the budget balance, apart from its output: the walk over the account ranges with
// the stack of the open title accounts (each printed as a footer when its group ends), the
// real and budget of each account and title from their period totals and budget records, the
// lines of the budgets entered on titles, and the closing totals.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ledger/balance/balance.h"
#include "ledger/budget/budget.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_accounts.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

using Op = OperationBudget;

struct TitreOuvert {
  std::string numero;  // 10 characters
  bool compte = false;
};

class Corps {
 public:
  Corps(CgData& d, const OptionsBalanceBudget& o, const SortieBudget& sortie)
      : d_(d), o_(o), sortie_(sortie) {
    DateService ds;
    debut_ = ds.DateTexteNo(o.DATD);
    fin_ = ds.DateTexteNo(o.DATF);
    mois_ = MoisPeriode(o.DATD, o.DATF);
  }

  bool Run() {
    for (const BornageSelection& b : BornagesSelection(o_.bornes)) {
      if (!Plage(b)) return false;
    }
    Op total;
    total.genre = Op::Genre::Total;
    total.nom = " TOTAL DE LA BALANCE";
    total.R = totalR_;
    total.B = totalB_;
    total.E = totalE_;
    sortie_(total);
    return true;
  }

 private:
  bool Plage(const BornageSelection& b) {
    ordre_ = b.ordre;
    haut_.clear();
    pile_.clear();
    std::vector<std::int32_t> comptes;
    if (b.ordre == "A") comptes = TitresDevant(b.debut, b.fin);
    comptes.insert(comptes.end(), b.comptes.begin(), b.comptes.end());
    for (const std::int32_t e : comptes) {
      if (e <= 0) continue;
      if (!Entree(e)) return false;
    }
    while (!pile_.empty()) Ferme();
    return true;
  }

  // In alphabetical order, the titles of the common root of the range's bounds that do not come
  // after the start bound, in number order.
  std::vector<std::int32_t> TitresDevant(const std::string& rd, const std::string& rf) {
    std::vector<std::int32_t> devant;
    std::string a = TrimEnd(rd), b = TrimEnd(rf);
    const std::size_t n = std::min(a.size(), b.size());
    a.resize(n);
    b.resize(n);
    while (!a.empty() && a != b) {
      a.pop_back();
      b.pop_back();
    }
    if (a.empty()) return devant;
    for (std::int32_t e : NumerosDePrefixe(d_.NBa(CgIndex::Pct), "O" + a)) {
      d_.Lire(CgFile::Pc, e);
      if (TrimEnd(d_.buf.NCPC) <= TrimEnd(rd)) devant.push_back(e);
    }
    return devant;
  }

  // One entry of a range; false when the output was abandoned.
  bool Entree(std::int32_t e) {
    d_.Lire(CgFile::Pc, e);
    if (d_.buf.CPTBUD != "O") return true;
    const std::string numero = d_.buf.NCPC;
    bool compte = d_.buf.CPTIT == "N";
    if (ordre_ == "T") {
      if (!haut_.empty() && KyNbCh::Racine(haut_, numero)) {
        compte = false;
      } else {
        compte = true;
        haut_ = numero;
      }
    }
    while (!pile_.empty() && !KyNbCh::Racine(pile_.back().numero, numero)) {
      Ferme();
      d_.Lire(CgFile::Pc, e);
    }
    if (d_.buf.CPTIT == "O") {
      pile_.push_back({numero, compte});
      return true;
    }
    Chiffres c = Calcul();
    if (!c.nonNul && !o_.CNM) return true;
    return Ligne(c, compte, false);
  }

  struct Chiffres {
    bool nonNul = false;
    double R = 0, B = 0, propre = 0;
  };
  Chiffres Calcul() {
    Chiffres c;
    double cumD = 0, cumC = 0;
    CalBudCpt(d_, debut_, fin_, o_.SANA, o_.LCodesAna, mois_, c.nonNul, cumD, cumC, c.R, c.B,
              c.propre);
    return c;
  }

  // The line of the current account or title (its Pc record in the buffers).
  bool Ligne(const Chiffres& c, bool compte, bool titre) {
    if (KyNbCh::Zero(c.R) && KyNbCh::Zero(c.B) && !o_.CNM) return true;
    const std::string numero = d_.buf.NCPC;
    if (dernierTitre_ && !KyNbCh::Racine(numero, dernier_)) Blancs(2);
    dernier_ = numero;
    dernierTitre_ = titre;
    Op op;
    op.numero = numero;
    op.nom = d_.buf.NOMPC.substr(0, 35);
    op.titre = titre;
    op.compte = compte;
    op.r = !KyNbCh::Zero(c.R);
    op.b = !KyNbCh::Zero(c.B);
    op.R = c.R;
    op.B = c.B;
    op.E = KyNbCh::FA(c.R - c.B, 2);
    op.pe = c.R != 0;
    if (op.pe) op.PE = KyNbCh::FA((c.R - c.B) * 100 / c.R, 2);
    if (compte) {
      if (op.r) totalR_ = KyNbCh::FA(totalR_ + op.R, 2);
      if (op.b) totalB_ = KyNbCh::FA(totalB_ + op.B, 2);
      totalE_ = KyNbCh::FA(totalE_ + op.E, 2);
    }
    return sortie_(op);
  }

  void Blancs(int n) {
    Op op;
    op.genre = Op::Genre::Blancs;
    op.n = n;
    sortie_(op);
  }

  // The title at the top of the stack closed: its own budget's line, then its footer.
  void Ferme() {
    const TitreOuvert t = pile_.back();
    pile_.pop_back();
    bool trouve = false;
    KyBa().LectCle(d_.NBa(CgIndex::Pc), t.numero, d_.NF(CgFile::Pc), trouve);
    if (!trouve) {
      // Its line would show another account's figures: none is printed.
      SystemFileService().Anomalie(t.numero + "Empilé Inconnu "_cp, "EDTBALB", true);
      return;
    }
    const Chiffres c = Calcul();
    if (!KyNbCh::Zero(c.propre)) {
      Op op;
      op.nom = "Budget sur Titre " + TrimEnd(t.numero);
      op.b = true;
      op.B = c.propre;
      op.E = -c.propre;
      // With titles only, the counted title's budget already holds the budgets entered on it
      // and on the titles under it: the line is shown, not added again.
      op.compte = ordre_ != "T";
      if (op.compte) {
        totalB_ = KyNbCh::FA(totalB_ + op.B, 2);
        totalE_ = KyNbCh::FA(totalE_ + op.E, 2);
      }
      sortie_(op);
    }
    if (!c.nonNul) return;
    if (KyNbCh::Racine(t.numero, dernier_)) {
      Op trait;
      trait.genre = Op::Genre::Trait;
      sortie_(trait);
    } else if (!dernier_.empty()) {
      Blancs(1);
    }
    Ligne(c, t.compte, true);
  }

  CgData& d_;
  const OptionsBalanceBudget& o_;
  const SortieBudget& sortie_;
  std::int32_t debut_ = 0, fin_ = 0;
  std::string mois_;
  std::string ordre_, haut_;
  std::vector<TitreOuvert> pile_;
  std::string dernier_;
  bool dernierTitre_ = false;
  double totalR_ = 0, totalB_ = 0, totalE_ = 0;
};

}  // namespace

std::string MoisPeriode(const std::string& DATD, const std::string& DATF) {
  if (DATD.size() < 10 || DATF.size() < 10) return "[]";
  int m = std::atoi(DATD.substr(3, 2).c_str()), a = std::atoi(DATD.substr(6, 4).c_str());
  const int mf = std::atoi(DATF.substr(3, 2).c_str()), af = std::atoi(DATF.substr(6, 4).c_str());
  BracketListService l;
  std::string liste = "[]";
  // A bound on the walk for dates out of range: a hundred years.
  for (int n = 0; n < 1200 && (a < af || (a == af && m <= mf)); ++n) {
    l.AdjQList(liste, std::to_string(m));
    if (++m > 12) {
      m = 1;
      ++a;
    }
  }
  return liste;
}

bool CorpsBalanceBudget(CgData& d, const OptionsBalanceBudget& o, const SortieBudget& sortie) {
  Corps c(d, o, sortie);
  return c.Run();
}

}  // namespace ky
