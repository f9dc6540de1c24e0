// Lettering of whole accounts without a screen: the accounts of a selection of ranges, and the
// account of a movement just posted.
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/lettering/lettering.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// The whole account held in the Pc buffers, lettered automatically into t and written back;
// the account is marked up to date even when nothing was lettered.
ResultatLetAuto LettreCompte(CgData& d, TableLettrage& t, std::int32_t noEnrCour,
                             const SuiviLettrage& suivi) {
  std::int32_t deb = 0, fin = 0;
  LetLect(d, t, false, false, deb, fin);
  const ResultatLetAuto r = LetAuto(t, MethodesDuCompte(d), noEnrCour, {}, suivi);
  if (r.Lettre) EcrLettrage(d, t);
  return r;
}

}  // namespace

std::int32_t LetAutoComptes(CgData& d, std::string ListeBornages, bool Refaire,
                            const SuiviLettrage& suivi,
                            const std::function<void(const std::string& ncpc)>& compte) {
  RecordFileService rf;
  UpdateNotices notices;
  TableLettrage& t = TabLet();
  std::int32_t traites = 0;
  ParcourtSelection(d, std::move(ListeBornages), [&](std::int32_t e) {
    if (d.buf.CPTLET != "O" || d.buf.CPTIT != "N") return;
    if (d.buf.LETFAITPC != "N" && !Refaire) return;
    if (compte) compte(d.buf.NCPC);
    const ResultatLetAuto r = LettreCompte(d, t, 0, suivi);
    if (!r.Lettre) {
      // Nothing lettered: the account is still marked up to date.
      std::string rec;
      rf.LireFichier(d.NF(CgFile::Pc), e, rec);
      constexpr std::size_t fait = CgPlace::LETFAITPC.at();
      if (rec.size() > fait && rec[fait] != 'O') {
        rec[fait] = 'O';
        rf.EcrireFichier(d.NF(CgFile::Pc), e, rec);
      }
      d.buf.LETFAITPC = "O";
    }
    t.Vide();
    ++traites;
  });
  return traites;
}

ResultatImmediat LettrageImmediat(CgData& d, const std::string& NCM, const std::string& Colettrable,
                                  std::int32_t NoEnrMvt, const SuiviLettrage& suivi) {
  ResultatImmediat r;
  if (Colettrable != "O") return r;
  const std::string ncpc = FitLeft(NCM, 10);
  KyBa ba;
  std::int32_t e = 0;
  std::int16_t st = 0;
  ba.Lect(d.NBa(CgIndex::Pc), ncpc, e, st);
  if (st != 0) return r;
  d.Lire(CgFile::Pc, e);
  if (d.buf.CPTLET != "O") return r;
  r.fait = true;
  r.mvtLettre = LettreCompte(d, TabLet(), NoEnrMvt, suivi).MvtCourLettre;
  return r;
}

}  // namespace ky
