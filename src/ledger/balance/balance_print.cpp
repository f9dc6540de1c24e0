// The printed trial balance: the operations of EditionBalance handed to the report writer as
// they come (the title and the company, the header lines of the options, the frame of columns,
// the framed lines, the rules and the total lines), on the outputs the user chooses; the report
// writer keeps the report for a second output and gives the main window back at its end.
#include "ledger/balance/balance_print.h"

#include <cstdio>

#include "ledger/core/util/cg_amounts.h"
#include "platform/lists/BracketListService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

using Op = OperationBalance;
using Cel = CelluleBalance;

constexpr int kLargeurMontant = 13;  // the amount columns of the frame
const char* const kNom = "Edition de la Balance des Comptes";

// An amount as the report writer reads it: decimal point, two decimals.
// Whether an amount fits its column once formatted (digits grouped while they fit).
bool Loge(double x) { return MontantTient(x, kLargeurMontant); }

class Impression {
 public:
  explicit Impression(bool bc) : bc_(bc) {}

  // One operation of the balance; false once the user has abandoned.
  bool Sortie(const Op& op) {
    KyDec kd;
    switch (op.genre) {
      case Op::Genre::Titre:
        imp_.EdTitre(op.texte, "G", true);
        break;
      case Op::Genre::LigneTexte:
        imp_.EdtLS(op.texte, "MS", false, 0, "Arial");
        break;
      case Op::Genre::Cadre:
        imp_.CadrEdt(op.texte);
        return !kd.Abandon();
      case Op::Genre::Ligne:
        for (const Cel& c : op.cellules) Valeur(c);
        imp_.Elc();
        return !kd.Abandon();
      case Op::Genre::Blancs:
        imp_.Lvt(static_cast<std::int16_t>(op.n));
        break;
      case Op::Genre::Trait:
        imp_.TraitCol(op.colonnes, op.double_, false, 0);
        break;
      case Op::Genre::FinColonnes:
        imp_.EdtFinCol(op.colonnes);
        break;
      case Op::Genre::FinCadre:
        imp_.EdtFinCadre(op.colonnes, op.double_);
        break;
      case Op::Genre::SautPageSi:
        if (kd.LI() + op.n > kd.NLI()) {
          imp_.SautPage();
        } else if (op.sinonBlanc) {
          imp_.Lvt(1);
        }
        break;
      case Op::Genre::SautPage:
        imp_.SautPage();
        break;
      case Op::Genre::SousTotal:
        imp_.EdSTotal(Totaux(op), "", true, 0);
        return !kd.Abandon();
      case Op::Genre::Total:
        imp_.EdTotal(Totaux(op), "+", true, 0);
        return !kd.Abandon();
    }
    return !kd.Abandon();
  }

 private:
  // A value into its column: texts as they are, amounts counted or shown. An amount too wide
  // for its column is shown whole in plain digits, a percentage too wide as not significant,
  // rather than stopping the report.
  void Valeur(const Cel& c) {
    if (c.genre == Cel::Genre::Texte) {
      imp_.ACol(c.col, c.texte);
      return;
    }
    if (c.col == "PE") {
      if (static_cast<int>(c.texte.size()) > kLargeurMontant) {
        imp_.AffColTexte(c.col, "NS");
      } else {
        imp_.AffCol(c.col, c.texte);
      }
      return;
    }
    const bool loge = Loge(c.montant);
    if (loge) {
      imp_.AffCol(c.col, KyNbCh::ChaineNb(c.montant, 2));
    } else {
      imp_.AffColTexte(c.col, TexteMontant(c.montant, kLargeurMontant));
    }
    if (c.genre == Cel::Genre::Compte) imp_.CumCol(c.col, KyNbCh::ChaineNb(c.montant, 2), "+");
  }

  // The list of a total line: the label, and the level-1 totals of the report writer; amounts
  // written out by the balance itself, and totals too wide for their column, as texts.
  std::string Totaux(const Op& op) const {
    BracketListService bl;
    std::string labels = "[]";
    std::string totals = "[]";
    for (const Cel& c : op.cellules) {
      if (c.genre == Cel::Genre::Texte || op.libelles) {
        bl.AdjQList(labels, bl.Crelist({c.col, c.texte}));
      } else if (!EstTotal(c.col) || !Loge(c.montant)) {
        bl.AdjQList(labels, bl.Crelist({c.col, TexteMontant(c.montant, kLargeurMontant)}));
      } else {
        bl.AdjQList(totals, bl.Crelist({c.col, "1"}));
      }
    }
    return bl.Crelist({labels, totals});
  }

  bool EstTotal(const std::string& col) const {
    return BracketListService().AppList(ColonnesTotal(bc_), col);
  }

  KyImp imp_;
  bool bc_;
};

}  // namespace

bool SortieEdition(const std::vector<OperationBalance>& ops, const std::string& mode, bool paysage,
                   bool bc) {
  KyImp imp;
  KyDec kd;
  kd.NCE() = kNom;
  imp.OuvEdt(kNom, {.NumPage = true, .Paysage = paysage, .Sorties = "[" + mode + "]"});
  Impression impression(bc);
  bool fini = true;
  for (const Op& op : ops) {
    if (!impression.Sortie(op)) {
      fini = false;
      break;
    }
  }
  imp.EdtFin(false);
  return fini;
}

bool ImprimeBalance(CgData& d, const OptionsBalance& o) {
  KyImp imp;
  KyDec kd;
  kd.NCE() = kNom;
  imp.OuvEdt(kNom, {.NumPage = true, .Paysage = o.BC});
  imp.EdtDeb();
  Impression impression(o.BC);
  const bool fini = EditionBalance(d, o, [&](const Op& op) { return impression.Sortie(op); });
  imp.EdtFin(false);
  imp.CloEdt(false);
  return fini;
}

}  // namespace ky
