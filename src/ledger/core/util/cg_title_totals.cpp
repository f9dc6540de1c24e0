// Rebuild of a title account's totals from the accounts under it: its debit, credit, balance
// and moved flag in the chart, and its monthly totals. The channels and trees are given by the
// caller (the current company's, or a copied chart's) and are read and written as given.
#include "layout/keyed_update.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/core/util/cg_display.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

constexpr int kNumeroCompte = 10;

void Lire(CgData& d, CgFile f, std::int16_t nf, std::int32_t e) {
  d.FillFrom(f, layout::StoredRecord(nf, e));
}
void Ecrire(CgData& d, CgFile f, std::int16_t nf, std::int32_t e) {
  layout::WriteRecord(nf, e, d.RecordOf(f));
}

// Adds the sub-account's monthly total held in the Pcm buffers into the title's total of the
// same year, month and analytic code, creating that total when the title has none.
void AjouteCumulMensuel(CgData& d, const std::string& titre10, std::int16_t NBaPcm,
                        std::int16_t NFPcm, std::int16_t NBaPcma) {
  const double debit = KyNbCh::CVD(d.buf.DEBITPCM);
  const double credit = KyNbCh::CVD(d.buf.CREDITPCM);
  d.buf.NCPCM = titre10;
  const std::string cle = CgData::Keys(CgIndex::Pcm, d.RecordOf(CgFile::Pcm))[0];

  KyBa ba;
  std::int32_t e = 0;
  std::int16_t status = 0;
  ba.Lect(NBaPcm, cle, e, status);
  const bool existe = status == 0;
  if (existe) {
    Lire(d, CgFile::Pcm, NFPcm, e);
  } else {
    // A new total of the title: the sub-account's record with the title's number, from zero.
    d.buf.DEBITPCM = KyNbCh::MKD(0);
    d.buf.CREDITPCM = KyNbCh::MKD(0);
  }
  d.buf.DEBITPCM = PackeAjout(d.buf.DEBITPCM, debit);
  d.buf.CREDITPCM = PackeAjout(d.buf.CREDITPCM, credit);
  if (existe) {
    Ecrire(d, CgFile::Pcm, NFPcm, e);
    return;
  }
  ba.InsP(NBaPcm, cle, 0, e);
  Ecrire(d, CgFile::Pcm, NFPcm, e);
  ba.InsS(NBaPcma, CgData::Keys(CgIndex::Pcma, d.RecordOf(CgFile::Pcm))[0], e);
}

}  // namespace

void CalCumulTitre(CgData& d, std::int32_t E, std::int16_t NBaPct, std::int16_t NFPc,
                   std::int16_t NBaPcm, std::int16_t NFPcm, std::int16_t NBaPcma,
                   const std::string& NumTitre, const std::string& CptTitre) {
  if (CptTitre != "O") return;
  const std::string titre = TrimEnd(NumTitre);
  const std::string titre10 = KyNbCh::FCG(titre, kNumeroCompte);

  // The totals are written into record E: it must be the title's.
  Lire(d, CgFile::Pc, NFPc, E);
  if (d.buf.NCPC != titre10 || d.buf.CPTIT != "O") {
    throw KyError(
        kErrBadArgument,
        "Enregistrement " + std::to_string(E) + " du Plan Comptable : pas le Titre " + titre,
        "CalCumulTitre");
  }

  std::vector<std::int32_t> comptes = layout::RecordsByPrefix(NBaPct, "N" + titre);
  const std::int32_t n = static_cast<std::int32_t>(comptes.size());

  CgDisplay& ecran = CgEcran();
  ecran.EffaceEcran();
  ecran.AffPos(1, 1);
  ecran.AffBloc("N",
                "[Nouveau Titre ===> Reconstitution du Cumul Mensuel,et Cumul Total du Titre " +
                    EscapeListText(titre) + ",,        Sur " + std::to_string(n) +
                    " Comptes à Calculer]"_cp,
                "D", false, true, false);

  double totalDebit = 0;
  double totalCredit = 0;
  bool mouvemente = false;
  for (std::int32_t i = 1; i <= n; ++i) {
    Lire(d, CgFile::Pc, NFPc, comptes[static_cast<std::size_t>(i - 1)]);
    if (d.buf.MVTPC != "O") continue;
    mouvemente = true;
    totalDebit = KyNbCh::FA(totalDebit + KyNbCh::CVD(d.buf.TOTDPC), 2);
    totalCredit = KyNbCh::FA(totalCredit + KyNbCh::CVD(d.buf.TOTCPC), 2);
    ecran.AfficheCentre(4, "B",
                        std::string(10, ' ') + "Compte " + d.buf.NCPC + " A Totaliser " +
                            std::to_string(i) + std::string(4, ' '),
                        true);
    for (std::int32_t m : layout::RecordsByPrefix(NBaPcm, d.buf.NCPC)) {
      Lire(d, CgFile::Pcm, NFPcm, m);
      AjouteCumulMensuel(d, titre10, NBaPcm, NFPcm, NBaPcma);
    }
  }

  ecran.EffaceEcran();
  Lire(d, CgFile::Pc, NFPc, E);
  d.buf.TOTDPC = KyNbCh::MKD(totalDebit);
  d.buf.TOTCPC = KyNbCh::MKD(totalCredit);
  d.buf.SOLDEPC = KyNbCh::MKD(KyNbCh::FA(totalDebit - totalCredit, 2));
  d.buf.MVTPC = mouvemente ? "O" : "N";
  Ecrire(d, CgFile::Pc, NFPc, E);
}

}  // namespace ky
