// The program of independent distribution keys (keys by code, an account's own key included)
// and the list of the stored keys.
#include <algorithm>

#include "layout/keyed_update.h"
#include "ledger/analytic/ana_internal.h"
#include "ledger/analytic/cg_distribution.h"
#include "ledger/core/CgData.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"
#include "ui/entry/entry_surface.h"

namespace ky {
namespace cgana {
namespace {

inline constexpr std::size_t kCodeCle = 10;
inline constexpr std::int16_t kRangsCle = 15;

const std::string& Description() {
  static const std::string list =
      "[@COL1,[NCLES,Code Cle de Répartition,A,10],[SensRep,Sens Implicite de la "
      "Répartition,A,1]]"_cp;
  return list;
}

class EcranCles {
 public:
  EcranCles(CgData& d, std::string& code) : d_(d), resultat_(code) {}

  void Execute() {
    UpdateNotices notices;
    cle_ = resultat_;
    for (;;) {
      Dessine();
      if (!Cycle()) return;
    }
  }

 private:
  void Dessine() {
    KySaisie ks;
    ks.EffaceEcran(false);
    ks.Titre("Entrée des Clés de Répartition Indépendante"_cp);
    std::string champs = Description();
    ks.Mates(champs);
    ks.AffSL(2);
    std::int32_t ligne = 0;
    ks.PosAff(ligne);
    // The sheet takes the window's height; the grid fifteen rows of it, fewer when the window
    // would not show the status line under them.
    const int fenetre = ks.LigneWin(static_cast<float>(entry::WindowScaleHeight()));
    if (fenetre - 1 > ks.NbLigne()) {
      ks.DimensionFeuilleLT(static_cast<std::int16_t>(fenetre - 1), -1, true);
    }
    const int libres = static_cast<int>((ks.NbLigne() - ligne) / 1.1) - 4;
    std::int16_t l = static_cast<std::int16_t>(ligne);
    std::int16_t rangs = static_cast<std::int16_t>(std::clamp<int>(libres, 1, kRangsCle));
    CadreCleAna(l, rangs);
    TabCleAna().NbCleAna = 0;
  }

  // One key from its code to its write; false when the user leaves the code field.
  bool Cycle() {
    KySaisie ks;
    KyDec kd;
    for (;;) {
      ks.MesSR("NCLES", "B", "Consultation F8 - Suppression : Confirmez par F6");
      std::string v = FitLeft(cle_, kCodeCle);
      std::int16_t tr = 0;
      ks.Sai("NCLES", v, tr, false, "[]", "B");
      cle_ = TrimEnd(TrimStart(v));
      if (tr == kd.F8()) {
        std::string choisi;
        ChoixCleAna(d_, choisi);
        if (!TrimEnd(choisi).empty()) {
          cle_ = TrimEnd(choisi);
          ks.ConsDon("NCLES", cle_);
          tr = kd.CR();
        }
      }
      if (EstSortie(tr) || cle_.empty()) return false;
      const bool f6 = tr == kd.F6();

      // An account number: the account's own key.
      bool compte = false;
      std::string sensCpt;
      KyBa().LectCle(d_.NBa(CgIndex::Pc), FitLeft(cle_, kCodeCle), d_.NF(CgFile::Pc), compte);
      if (compte) {
        sensCpt = TrimEnd(d_.buf.SENSCPT);
        ks.MesSD("NCLES", "S", "Compte " + TrimEnd(d_.buf.NCPC) + " " + TrimEnd(d_.buf.NOMPC));
      } else {
        ks.MesSD("NCLES", "S", "");
      }
      std::string cle = FitLeft(cle_, kCodeCle);
      bool lignes = false, superieur = false;
      KyBa().RGenCle(d_.NBa(CgIndex::Cleana), cle, 0, lignes, superieur);
      std::string sens;
      if (lignes) {
        ChargeCleAna(d_, cle_);
        sens = TrimEnd(d_.buf.SensRep);
        if (sens.empty()) sens = compte ? sensCpt : TrimEnd(d_.buf.SENSLIGCLE);
        ks.MesAD("NCLES", "I", f6 ? "SUPPRESSION" : "MODIFICATION");
      } else {
        TabCleAna().NbCleAna = 0;
        sens = compte ? sensCpt : "D";
        ks.MesAD("NCLES", "B", "Création"_cp);
      }
      if (f6 && lignes) {
        bool oui = false;
        std::int16_t t = 0;
        ks.SaiLON(oui, t, "B");
        if (oui && t == kd.CR()) {
          SupprimeCle();
          return true;  // laid out again, the code proposed again
        }
        continue;
      }
      AffCleAna(d_, 1, TabCleAna().NbCleAna);
      // An account's key is applied in the account's sense: its implicit sense is that one.
      const bool imposee = compte && (sensCpt == "D" || sensCpt == "C");
      if (imposee) sens = sensCpt;
      if (!Sens(sens, imposee ? sensCpt : "")) continue;
      std::int16_t fin = 0;
      SaiCleAna(d_, sens, fin);
      if (EstRetour(fin)) continue;
      RemplaceCleAna(d_, cle_, sens);
      resultat_ = FitLeft(cle_, kCodeCle);
      cle_.clear();
      return true;
    }
  }

  void SupprimeCle() {
    UpdateNotices notices;
    SupCleAna(d_, cle_);
  }

  // The implicit sense; false when the user went back to the code.
  bool Sens(std::string& sens, const std::string& impose) {
    KySaisie ks;
    for (;;) {
      // Under the label: from the value's column the hint widens the sheet past its frame, and
      // the form, then the grid, would move while the key is typed.
      ks.MesSR("SensRep", "N", "[D,C] : Sens Implicite de la Répartition"_cp);
      std::string s = sens;
      std::int16_t tr = 0;
      ks.Sai("SensRep", s, tr, false, "[]", "B");
      if (EstSortie(tr)) return false;
      KyNbCh::MinMaj(s);
      s = TrimEnd(s);
      if (s != "D" && s != "C") continue;
      if (!impose.empty() && s != impose) {
        ks.MesBasEcran("I", "Le Compte est de Sens " + impose +
                                " : la Clé du Compte se Répartit dans ce Sens"_cp);
        sens = impose;
        continue;
      }
      sens = s;
      ks.ConsDon("SensRep", sens);
      return true;
    }
  }

  CgData& d_;
  std::string& resultat_;
  std::string cle_;
};

}  // namespace
}  // namespace cgana

using namespace cgana;

void EntCleAna(CgData& d, std::string& Code) { EcranCles(d, Code).Execute(); }

void EntCleAnaMenu(CgData& d) {
  std::string code;
  EntCleAna(d, code);
}

void ChoixCleAna(CgData& d, std::string& Code) {
  RecordFileService rf;
  const std::int32_t avant = rf.LocFich(d.NF(CgFile::Pc));
  BracketListService listes;
  std::string lignes = "[]", precedent;
  std::vector<std::string> codes;
  bool premier = true;
  for (std::int32_t e : layout::RecordsByPrefix(d.NBa(CgIndex::Cleana), "")) {
    rf.LireEnr(d.NF(CgFile::Cleana), e);
    const std::string code = FitLeft(d.buf.NCLES, kCodeCle);
    if (!premier && code == precedent) continue;
    premier = false;
    precedent = code;
    bool compte = false;
    KyBa().LectCle(d.NBa(CgIndex::Pc), code, d.NF(CgFile::Pc), compte);
    const std::string libelle =
        compte ? TrimEnd(d.buf.NOMPC) : std::string("<Répartition Spécifique>"_cp);
    listes.AdjQList(lignes, listes.Crelist({code, libelle}));
    codes.push_back(code);
  }
  const std::int32_t n = ChoixListe("Consultation Clés de Répartition Indépendantes"_cp,
                                    "[[G,10,No de Cpt ou Code],[G,40,Nom de Compte]]", lignes);
  Code = n >= 1 && n <= static_cast<std::int32_t>(codes.size())
             ? codes[static_cast<std::size_t>(n - 1)]
             : std::string();
  if (avant != 0) rf.LireEnr(d.NF(CgFile::Pc), avant);
}

}  // namespace ky
