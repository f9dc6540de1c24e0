// The distribution-key grid the chart screen runs, and its stand-in until the analytics install
// theirs: the stand-in loads an account's key lines as they are stored, writes them back unchanged
// (numbered again from 001) when the account is saved, shows them in the grid, and says that the
// keys cannot be edited yet. It never deletes a line.
#include <utility>
#include <vector>

#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_chart.h"
#include "ledger/core/chart/cg_chart_internal.h"
#include "ledger/core/util/cg_display.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

class GrilleProvisoire : public CgGrilleCleAna {
 public:
  void ChargeCleAna(CgData& d, const std::string& Code) override {
    lignes_.clear();
    std::string l;
    KyBa().ListeHomonymeCle(d.NBa(CgIndex::Cleana), FitLeft(Code, cgchart::kNumero), l, true);
    BracketListService listes;
    // Every stored line is kept, even past the 40 a key may hold: the save writes back what
    // was loaded, and a line left out would be lost.
    while (listes.NbListe(l) > 0) {
      d.Lire(CgFile::Cleana, KyNbCh::FRecNb(listes.PreList(l)));
      Ligne x{d.buf.CAICLE, d.buf.SENSLIGCLE, d.buf.PCTCLE, d.buf.SensRep, ""};
      // The analytic code shown is the one of the code file when it is still there.
      x.code = CodeAnalytique(d, x.cai);
      lignes_.push_back(std::move(x));
    }
    nb_ = static_cast<std::int16_t>(lignes_.size());
  }

  void CadreCleAna(std::int16_t Ligne, std::int16_t NbRangs) override {
    KySaisie ks;
    ks.AffPos(Ligne, 1);
    std::string cadre = "[[R,Rép,5],[C,Code Analytique,30],[S,S,1],[P,Pourcentage,12]]"_cp;
    ks.AffTab(NbRangs, cadre);
  }

  void AffCleAna(std::int16_t Premiere, std::int16_t Derniere) override {
    KySaisie ks;
    const std::int16_t rangs = ks.NLTab();
    if (rangs <= 0) return;
    for (std::int16_t r = 1; r <= rangs; ++r) {
      const std::int16_t n = static_cast<std::int16_t>(Premiere + r - 1);
      const bool pleine = n >= 1 && n <= Derniere && n <= nb_;
      const Ligne* x = pleine ? &lignes_[static_cast<std::size_t>(n - 1)] : nullptr;
      Cellule(ks, "R", r, pleine ? std::to_string(n) : "", 5);
      Cellule(ks, "C", r, x ? x->code : "", 30);
      Cellule(ks, "S", r, x ? x->sens : "", 1);
      Cellule(ks, "P", r, x ? TrimEnd(x->pct) : "", 12);
    }
  }

  void SaiCleAna(const std::string&, std::int16_t& TR) override {
    // Ok goes on to the save; Annuler goes back to the field before the grid.
    const std::string reponse =
        CgEcran().Message("Information", "Répartition Analytique"_cp,
                          "Clés de Répartition non Disponibles dans cette Version : la Clé du "
                          "Compte reste Inchangée"_cp);
    KyDec kd;
    TR = reponse == "Annuler" ? kd.FH() : kd.CR();
  }

  void EnrCleAna(CgData& d, const std::string& Code, const std::string&) override {
    for (std::int16_t n = 1; n <= nb_ && n <= static_cast<std::int16_t>(lignes_.size()); ++n) {
      const Ligne& x = lignes_[static_cast<std::size_t>(n - 1)];
      d.Blank(CgFile::Cleana);
      d.buf.NCLES = FitLeft(Code, cgchart::kNumero);
      const std::string no = std::to_string(n);
      d.buf.NOLIGCLE = std::string(no.size() < 3 ? 3 - no.size() : 0, '0') + no;
      d.buf.CAICLE = x.cai;
      d.buf.SENSLIGCLE = x.sens;
      d.buf.PCTCLE = x.pct;
      d.buf.SensRep = x.implicite;
      d.Cree(CgFile::Cleana);
    }
  }

  std::int16_t& NbCleAna() override { return nb_; }

  void MemCleAna() override { gardees_.push_back({lignes_, nb_}); }

  void ResCleAna() override {
    if (gardees_.empty()) return;
    lignes_ = std::move(gardees_.back().first);
    nb_ = gardees_.back().second;
    gardees_.pop_back();
  }

 private:
  struct Ligne {
    std::string cai, sens, pct, implicite, code;
  };

  // The external code of an internal analytic code, "?" when the code file no longer has it.
  static std::string CodeAnalytique(CgData& d, const std::string& cai) {
    // The line's fields are kept before the code file's buffers are touched.
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::Anai), cai, d.NF(CgFile::Anal), trouve);
    return trouve ? TrimEnd(d.buf.CACG) : "?";
  }

  static void Cellule(KySaisie& ks, const std::string& colonne, std::int16_t rang,
                      const std::string& texte, std::size_t largeur) {
    ks.Affiche(ks.LTab(rang), ks.CTab(colonne), "B", FitLeft(texte, largeur));
  }

  std::vector<Ligne> lignes_;
  std::int16_t nb_ = 0;
  std::vector<std::pair<std::vector<Ligne>, std::int16_t>> gardees_;
};

std::shared_ptr<CgGrilleCleAna>& Actuelle() {
  static std::shared_ptr<CgGrilleCleAna> grille = std::make_shared<GrilleProvisoire>();
  return grille;
}

}  // namespace

CgGrilleCleAna& GrilleCleAna() { return *Actuelle(); }

void SetGrilleCleAna(std::shared_ptr<CgGrilleCleAna> grille) {
  Actuelle() = grille ? std::move(grille) : std::make_shared<GrilleProvisoire>();
}

}  // namespace ky
