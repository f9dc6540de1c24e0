// The reading of the company's parameters before every ledger program, with the screen forced
// once when they are missing, and the repair of the parameter record of a copied company.
#include <vector>

#include "ledger/core/CgData.h"
#include "ledger/core/params/cg_params.h"
#include "platform/base/cp1252.h"
#include "platform/base/object.h"
#include "platform/base/text_fit.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// The record of the current company into the Parcg buffers; true when it is there and names
// a balance-sheet file.
bool LireParametres(CgData& d) {
  d.Blank(CgFile::Parcg);
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Parcg), FitLeft(KyDec().Cp(), CgLargeur::CEPARCG),
                 d.NF(CgFile::Parcg), trouve);
  return trouve && !KyNbCh::FRD(d.buf.FICPARBIL).empty();
}

void Avertissement() {
  KyDec kd;
  if (!kd.DllMessage()) return;
  CallByNameV(kd.DllMessage(), "Message",
              {Value(std::string("Avertissement")),
               Value(std::string("Paramètres CG de l'entreprise non renseignés"_cp)),
               Value(std::string("Vous devez saisir les @Paramètres de l'Entreprise@ qui sont "
                                 "inconnus"_cp)),
               Value(std::string()), Value(std::int64_t{0})});
}

// A record that holds data: not deleted, not blank.
bool Vivant(std::int16_t nf, std::int32_t e) {
  RecordFileService rf;
  if (e < 1 || e > rf.NbEnr(nf)) return false;
  std::string t;
  rf.LireFichier(nf, e, t);
  return !EstSupprime(t) && !KyNbCh::FRD(t).empty();
}

}  // namespace

bool LectParamCG(CgData& d) {
  // A screen left without saving does not bring the screen back: the program asked for is not
  // run and the menu returns.
  bool lu = LireParametres(d);
  if (!lu) {
    Avertissement();
    KyDec kd;
    if (kd.DllApplication()) CallByNameV(kd.DllApplication(), "InitAppelProg", {});
    EntParCG(d);
    lu = LireParametres(d);
  }
  CgSwitches& s = CgInterrupteurs();
  s.GestionAna = lu && d.buf.ANA == "O";
  s.GestionBud = lu && d.buf.BUD == "O";
  if (!lu) return false;
  // Francs are the currency of a record that names none, for this run only.
  if (KyNbCh::FRD(d.buf.MONNAIECG).empty()) d.buf.MONNAIECG.Pose("F");
  return true;
}

void ModifEntParam(CgData& d, const std::string& CodeEntDup) {
  RecordFileService rf;
  KyBa ba;
  const std::int16_t nf = d.NF(CgFile::Parcg);
  const std::int16_t nba = d.NBa(CgIndex::Parcg);

  // The record: the one the copied index points to, else the first live record of the file
  // (record 1 in a file the screen wrote).
  std::int32_t e = 0;
  {
    std::string cle;
    std::int32_t n = 0;
    std::int16_t err = 0;
    ba.Prem(nba, cle, n, err);
    if (err == 0 && n > 0 && Vivant(nf, n)) e = n;
  }
  for (std::int32_t k = 1; e == 0 && k <= rf.NbEnr(nf); ++k) {
    if (Vivant(nf, k)) e = k;
  }

  // The record takes the new code in place, then the index is emptied and given that one key: an
  // update, so that a run cut off in between leaves the mark that asks for the rebuild.
  UpdateNotices notices;
  if (e != 0) {
    rf.LireEnr(nf, e);
    d.buf.CEPARCG.Pose(CodeEntDup);
    rf.EcrireEnr(nf, e);
  }
  ba.Tuer(nba);
  if (e == 0) return;
  std::int32_t at = 0;
  ba.InsP(nba, d.buf.CEPARCG, 0, at);
  if (at != e) {
    // The emptied index numbers its records from 1 again: the record moves there, and its old
    // place is marked deleted only once the copy is written.
    rf.EcrireEnr(nf, at);
    rf.EcrireFichier(nf, e, std::string(kMarqueSup));
  }
}

}  // namespace ky
