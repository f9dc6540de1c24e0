// The automatic lettering on the screen: the menu program over a range of accounts, and the
// immediate lettering of the journal entry.
#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/lettering/screen/lettering_screen.h"
#include "ledger/setup/cg_display_screen.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// The surface of the automatic lettering of the account in the Pc buffers.
void SurfaceAuto(const CgData& d) {
  KySaisie ks;
  ks.DimensionFeuille(25, 80);
  ks.EffaceEcran(false);
  ks.AffPos(1, 1);
  ks.Titre("LETTRAGE AUTOMATIQUE DU COMPTE " + std::string(KyNbCh::FRD(d.buf.NCPC)) + " " +
           std::string(KyNbCh::FRD(d.buf.NOMPC)));
}

// Each method's title and each movement lettered, one line after the other.
SuiviLettrage SuiviEcran() {
  // The functions capture nothing and open their own screen objects, so they stay valid after this
  // one returns.
  SuiviLettrage s;
  s.methode = [](const std::string& titre) {
    KySaisie ks;
    ks.AffSL(1);
    ks.AffLig("I", titre);
    ks.MesBasEcran("I", "Veuillez Patienter");
  };
  s.lettre = [](const TableLettrage& t, std::int32_t j) {
    const EltLet& x = t[j];
    DateService ds;
    std::string montant;
    KyNbCh::FormNum(x.MTL, 2, 14, true, montant);
    KySaisie().AffLig("N", ds.DateNoTexte(x.DATL) + " Pièce "_cp + x.NOPL +
                               " Montant : " + x.SENSL + " " + montant + " Lettré Au "_cp +
                               ds.DateNoTexte(x.DATLETL));
  };
  return s;
}

}  // namespace

ResultatLetAuto LetAutoEcran(CgData& d, TableLettrage& t, std::int32_t NoEnrCour,
                             const std::vector<std::int32_t>& Exclus) {
  // Drawn first, because LetAuto reports through callbacks that print their lines on this surface.
  // The buffers must hold the table's account, as the title and the methods are both taken from
  // them.
  SurfaceAuto(d);
  return LetAuto(t, MethodesDuCompte(d), NoEnrCour, Exclus, SuiviEcran());
}

void LetAutoCpt(CgData& d) {
  KyDec kd;
  KySaisie ks;
  UpdateNotices notices;
  ks.EffaceEcran(false);
  kd.NCE() = "LETTRAGE AUTOMATIQUE";
  std::string options = "[MVT,¬TITRE]"_cp, liste = "[]";
  std::int16_t tr = 0;
  if (!BornesOuSortie(d, kd.NCE(), options, liste, tr)) return;
  // The movements lettered, and the accounts where some were, are counted for the summary.
  SuiviLettrage suivi = SuiviEcran();
  std::int32_t mouvements = 0, comptes = 0;
  bool ce_compte = false;
  // Copied before the member is replaced; the new function calls the copy, and would call itself
  // if it used the member.
  auto lettre = suivi.lettre;
  suivi.lettre = [&](const TableLettrage& t, std::int32_t j) {
    ++mouvements;
    // Counted at the first movement lettered in an account: three movements on one account and
    // none on the next give 3 movements and 1 account.
    if (!ce_compte) ++comptes;
    ce_compte = true;
    lettre(t, j);
  };
  const std::int32_t parcourus =
      LetAutoComptes(d, liste, tr == kd.F10(), suivi, [&](const std::string&) {
        // The flag drops before the next account's surface is drawn, so its first lettered
        // movement counts the account again.
        ce_compte = false;
        SurfaceAuto(d);
      });
  const std::string resume = "Lettrage Termin\xE9 : " + std::to_string(mouvements) +
                             " Mouvement(s) Lettr\xE9(s) sur " + std::to_string(comptes) +
                             " Compte(s), " + std::to_string(parcourus) + " Parcouru(s)";
  ResumeFin(kd.NCE(), resume);
}

bool LettrageApresMouvement(CgData& d, const std::string& NCM, const std::string& Colettrable,
                            std::int32_t NoEnrMvt) {
  KyDec kd;
  KySaisie ks;
  // Leaves before the screen is saved, so there is nothing to restore on this path.
  if (Colettrable != "O") return false;
  ks.MemEcrSais();
  SuiviLettrage suivi = SuiviEcran();
  bool surface = false;
  auto methode = suivi.methode;
  // The surface waits for the first method title, so the entry screen is not covered when no
  // method is announced.
  suivi.methode = [&](const std::string& titre) {
    if (!surface) SurfaceAuto(d);
    surface = true;
    methode(titre);
  };
  const ResultatImmediat r = LettrageImmediat(d, NCM, Colettrable, NoEnrMvt, suivi);
  bool lettre = r.mvtLettre;
  // Manual lettering is offered only when the immediate lettering ran without lettering this
  // movement.
  if (r.fait && !r.mvtLettre) {
    if (!surface) SurfaceAuto(d);
    ks.AffSL(1);
    ks.AffLig("I", "Le Mouvement n'a pas été lettré - Désirez-vous passer en Lettrage Manuel"_cp);
    bool oui = false;
    std::int16_t tr = 0;
    ks.SaiLON(oui, tr, "B");
    // A yes counts only when confirmed with the Return key and not abandoned.
    if (oui && tr == kd.CR() && !kd.AbandonSaisie()) {
      bool modifie = false;
      // ChoixLettrage stores the balance it is given into the same table, so passing the table's
      // own value keeps it.
      ChoixLettrage(d, TabLet().SoldePartiel, modifie);
      // Left unset when the list is abandoned; the changes made there then stay unwritten and go
      // when the table is emptied below.
      if (modifie) {
        EcrLettrage(d, TabLet());
        for (const EltLet& x : TabLet().elements) {
          // The user may have lettered other lines only, so the answer is looked up on the entered
          // movement's own record number.
          if (x.NOENRL == NoEnrMvt && x.DATLETL != 0) lettre = true;
        }
      }
    }
  }
  // The table is shared by the whole process and is left empty for its next user.
  TabLet().Vide();
  ks.ResEcrSais();
  return lettre;
}

}  // namespace ky
