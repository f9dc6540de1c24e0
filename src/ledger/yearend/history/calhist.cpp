// The history transfer: the monthly totals of the period copied into the history file, and each
// account's balance of those months stored as its prior-year balance; then its menu program.
//
// Monthly total record (Pcm, and Pch which has its layout), 64 bytes, 34 used:
//   offset  width  field
//        0     10  account or title number
//       10      2  analytic internal code (two blanks when none)
//       12      4  year      16  2  month
//       18      8  debit, packed double      26  8  credit, packed double
// Primary key: number + year + month + code; secondary Pcha: code + number + year + month.
#include <map>

#include "ledger/balance/balance.h"
#include "ledger/core/CgData.h"
#include "ledger/setup/cg_display_screen.h"
#include "ledger/yearend/history/history.h"
#include "ledger/yearend/periode/periode.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// The bytes of a monthly record that hold its fields.
constexpr std::size_t kUtile = CgPlace::CREDITPCM.end();

// The month of a monthly record lies in the period: its first day, as a day number.
bool DansPeriode(std::string_view r, std::int32_t debut, std::int32_t fin) {
  DateService ds;
  const std::string jour = ds.ComposeDate("01", CgPlace::MOISPCM.Of(r), CgPlace::ANNEEPCM.Of(r));
  const std::int32_t n = ds.DateTexteNo(jour);
  return n != 0 && n >= debut && n <= fin;
}

std::string Stocke(CgData& d, CgFile f, std::int32_t e) {
  std::string r;
  RecordFileService().LireFichier(d.NF(f), e, r);
  r.resize(std::max(r.size(), kUtile), ' ');
  return r;
}

}  // namespace

BilanHistorique TransfertHistorique(CgData& d, const std::string& DATD, const std::string& DATF,
                                    const SuiviHistorique& suivi) {
  DateService ds;
  const std::int32_t debut = ds.DateTexteNo(DATD), fin = ds.DateTexteNo(DATF);
  BilanHistorique bilan;
  UpdateNotices notices;
  KyBa ba;
  CgBuffers& b = d.buf;
  bool encore = false;
  std::string cle;
  for (ba.PremCle(d.NBa(CgIndex::Pc), d.NF(CgFile::Pc), encore, cle); encore;
       ba.SuivCle(d.NBa(CgIndex::Pc), d.NF(CgFile::Pc), encore, cle)) {
    ++bilan.comptes;
    const std::int32_t compte = RecordFileService().LocFich(d.NF(CgFile::Pc));
    const std::string ncpc = KyNbCh::FCG(b.NCPC, 10, true);
    if (suivi) suivi(b.NCPC, b.NOMPC);
    // The history of the period as it stands: each month by its key.
    std::map<std::string, std::int32_t> avant;
    std::vector<std::int32_t> doubles;
    for (std::int32_t e : NumerosDePrefixe(d.NBa(CgIndex::Pch), ncpc)) {
      const std::string r = Stocke(d, CgFile::Pch, e);
      if (!DansPeriode(r, debut, fin)) continue;
      if (!avant.emplace(CgData::Keys(CgIndex::Pch, r)[0], e).second) doubles.push_back(e);
    }
    double s = 0;
    for (std::int32_t e : NumerosDePrefixe(d.NBa(CgIndex::Pcm), ncpc)) {
      const std::string r = Stocke(d, CgFile::Pcm, e);
      if (!DansPeriode(r, debut, fin)) continue;
      const double debit = KyNbCh::CVD(CgPlace::DEBITPCM.In(r));
      const double credit = KyNbCh::CVD(CgPlace::CREDITPCM.In(r));
      if (KyNbCh::Zero(debit, 2) && KyNbCh::Zero(credit, 2)) continue;
      s = KyNbCh::FA(s + debit - credit, 2);
      d.FillFrom(CgFile::Pch, std::string_view(r).substr(0, kUtile));
      const std::string k = CgData::Keys(CgIndex::Pch, r)[0];
      const auto it = avant.find(k);
      if (it == avant.end()) {
        d.Cree(CgFile::Pch);
      } else {
        // The same month again: rewritten in place, and only when it changed.
        if (Stocke(d, CgFile::Pch, it->second).compare(0, kUtile, r, 0, kUtile) != 0) {
          d.Ecrire(CgFile::Pch, it->second);
        }
        avant.erase(it);
      }
      ++bilan.copies;
    }
    // Months of the period whose total is gone or zero leave the history.
    for (const auto& [k, e] : avant) doubles.push_back(e);
    for (std::int32_t e : doubles) {
      d.Supprime(CgFile::Pch, e);
      ++bilan.supprimes;
    }
    // The prior-year balance, written only when it changes.
    d.Lire(CgFile::Pc, compte);
    const std::string sens = s > 0 ? "D" : (s < 0 ? "C" : " ");
    const std::string montant = KyNbCh::MKD(std::abs(s));
    if (b.SENSAN1 != sens || b.SOLDEAN1 != montant) {
      b.SENSAN1 = sens;
      b.SOLDEAN1 = montant;
      d.Ecrire(CgFile::Pc, compte);
    }
  }
  return bilan;
}

void CalHist(CgData& d) {
  KyDec kd;
  KySaisie s;
  kd.NCE() = "TRANSFERT EN HISTORIQUE DE L'ANNEE A CLOTURER";
  kd.FAide() = "CLOTURE";
  std::string DATD = kd.DateDebExer(), DATF = kd.DateFinExer();
  s.EffaceEcran(false);
  s.Titre(kd.NCE());
  s.MesBasEcran("B", "ALT + A Aide pour les Procédures de Clôture Annuelle"_cp);
  std::string l =
      "[[DATD,DATE DE DEBUT DE L'EXERCICE A CLOTURER,D],"
      "[DATF,DATE DE FIN DE L'EXERCICE A CLOTURER,D]]";
  s.Mates(l);
  s.AffSL(1);
  std::string avis =
      "[Les Dates ci-dessus déterminent la période de calcul de l'Historique,"
      "et le futur solde AN-1 de chaque compte.,"
      "La Période à clôturer peut être supérieure à 12 Mois.]"_cp;
  s.AffBloc("N", avis, "D", false, true, false);
  s.ConsDon("DATD", DATD);
  s.ConsDon("DATF", DATF);
  std::int16_t tr = 0;
  for (int champ = 0; champ < 2;) {
    champ = PasPeriode(champ, DATD, DATF, tr, "Flèche ou Page en Haut Retour au Menu"_cp);
    if (champ < 0) return;
  }
  const int ligne = s.NbLigne() - 4;
  const BilanHistorique bilan =
      TransfertHistorique(d, DATD, DATF, [&](const std::string& ncpc, const std::string& nompc) {
        s.AfficheCentre(ligne, "B", ncpc + " " + std::string(KyNbCh::FRD(nompc)));
      });
  // The end said, with the next step of the closing.
  ResumeFin(kd.NCE(), "Historique du " + DATD + " au " + DATF +
                          " Calcul\xE9 : " + std::to_string(bilan.comptes) + " Compte(s), " +
                          std::to_string(bilan.copies) +
                          " Total(aux) Mensuel(s) en Historique. Etape Suivante : Virement du "
                          "R\xE9sultat (Raccourci VR)");
}

}  // namespace ky
