// Deletion of one movement (SupEcr): everything the posting did for it, undone.
#include "ledger/core/util/cg_amounts.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/engine/posting_internal.h"
#include "ledger/posting/engine/totals_bound.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/text_fit.h"
#include "platform/chains/ChainService.h"
#include "platform/dates/DateService.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {

namespace {

constexpr const char* kTag = "SUPECR";

struct Kept {
  std::string sense;  // 1 byte
  double value = 0;
  std::string month, year;
  std::string code;  // analytic code, 2 bytes
  std::int32_t e = 0;
};

void RemoveAccountKeys(CgData& d, const std::string& rec, std::int32_t e) {
  KyBa ba;
  for (CgIndex i : {CgIndex::Ecrana, CgIndex::Ecrca, CgIndex::Ecrcpt}) {
    ba.SupS(d.NBa(i), posting::KeyOf(i, rec), e);
  }
}

// Labels, primary key and record of the Ecrit record e whose fields are in the buffers.
void FreeRecord(CgData& d, const std::string& rec, std::int32_t e) {
  ChainService().SupChaine(d.NF(CgFile::Libecr), d.buf.PREMLIBM, d.buf.DERNLIBM, d.buf.LIEN1LIB,
                           d.buf.LIEN2LIB);
  const std::string key = posting::KeyOf(CgIndex::Ecrit, rec);
  KyBa().SupP(d.NBa(CgIndex::Ecrit), key, e, d.NF(CgFile::Ecrit));
  posting::MovementKeyRemoved(key, e);
}

// The centralisation movement of the movement in the buffers loses its amount. It is looked for
// in the movement's own journal (which the caller's current journal should be), so that a wrong
// current journal can never take the amount from another journal's centralisation.
void Decentralise(CgData& d, const Kept& k) {
  const std::string journal = FitLeft(d.buf.CODJAM, CgLargeur::CODJAM);
  std::string text;
  std::int32_t day = 0;
  DateService ds;
  ds.DateStockNo(d.buf.DATM, text, day);
  std::string endText;
  std::int32_t endNo = 0;
  ds.FinMois(text, endText, endNo);
  d.buf.CPTM = "O";
  d.buf.ORDM = std::string(3, '\0');
  d.buf.NOMVTM = std::string(2, '\0');
  d.buf.DATM = dates::Pack(endNo);
  const std::string prefix = posting::KeyOf(CgIndex::Ecrca, d.RecordOf(CgFile::Ecrit));
  const std::int32_t c = posting::CentralisationOf(d, prefix, k.sense, journal);
  if (c == 0) {
    // Nothing is taken from a record that is not this movement's centralisation.
    posting::Anomaly("Centralisation Non Trouvée"_cp, kTag);
    return;
  }
  const double total = KyNbCh::FA(KyNbCh::CVD(d.buf.MTM) - k.value, 2);
  d.buf.MTM = KyNbCh::MKD(total);
  d.Ecrire(CgFile::Ecrit, c);
  DelettreGroupe(d);
  if (!KyNbCh::Zero(total)) return;
  const std::string rec = posting::Stored(d, CgFile::Ecrit, c);
  RemoveAccountKeys(d, rec, c);
  FreeRecord(d, rec, c);
}

std::string AccountMonth(const std::string& account10, const Kept& k) {
  return account10 + " " + k.month + "/" + k.year;
}

// Removes the other monthly totals of an account left without movements, when they are zero
// (a total that is not zero stays, and is reported).
void RemoveIdleMonths(CgData& d, const std::string& account10, const Kept& k) {
  for (std::int32_t m : posting::WithPrefix(d, CgIndex::Pcm, account10)) {
    d.Lire(CgFile::Pcm, m);
    if (!KyNbCh::Zero(KyNbCh::CVD(d.buf.DEBITPCM)) || !KyNbCh::Zero(KyNbCh::CVD(d.buf.CREDITPCM))) {
      posting::Anomaly("Compte Non Mouvementé PCM.DAT Anormal "_cp + AccountMonth(account10, k),
                       kTag);
      continue;
    }
    const std::string key = posting::PcmKey(d);
    const std::string second = posting::PcmaKey(d);
    KyBa().SupS(d.NBa(CgIndex::Pcma), second, m);
    KyBa().SupP(d.NBa(CgIndex::Pcm), key, m, d.NF(CgFile::Pcm));
  }
}

// Step A and step M on the account record e in the Pc buffers.
void TakeFromTotals(CgData& d, std::int32_t e, const Kept& k) {
  CgBuffers& b = d.buf;
  const bool debit = k.sense == "D";
  if (debit) {
    b.TOTDPC = PackeAjout(b.TOTDPC, -k.value);
  } else {
    b.TOTCPC = PackeAjout(b.TOTCPC, -k.value);
  }
  b.SOLDEPC = KyNbCh::MKD(SommeSens(KyNbCh::CVD(b.SOLDEPC), SensInverse(k.sense), k.value));
  b.LETFAITPC = "N";
  const std::string account10 = FitLeft(b.NCPC, CgLargeur::NCPC);
  const std::string prefix =
      b.CPTIT == "O" ? "O" + std::string(KyNbCh::FRD(b.NCPC)) : "O" + account10;
  const bool left = posting::AnyWithPrefix(d, CgIndex::Ecrcpt, prefix);
  if (left) {
    b.MVTPC = "O";
  } else if (KyNbCh::Zero(KyNbCh::CVD(b.TOTDPC)) && KyNbCh::Zero(KyNbCh::CVD(b.TOTCPC))) {
    b.MVTPC = "N";
  } else {
    posting::Anomaly("Compte Non Mouvementé PC.DAT Anormal "_cp + AccountMonth(account10, k), kTag);
  }
  d.Ecrire(CgFile::Pc, e);

  b.NCPCM = account10;
  b.CAIPCM = k.code;
  b.ANNEEPCM = k.year;
  b.MOISPCM = k.month;
  const std::string key = posting::PcmKey(d);
  const std::int32_t m = posting::Find(d, CgIndex::Pcm, key);
  if (m == 0) {
    posting::Anomaly("Total Mensuel Non Trouvée "_cp + AccountMonth(account10, k), kTag);
    return;
  }
  d.Lire(CgFile::Pcm, m);
  if (debit) {
    b.DEBITPCM = PackeAjout(b.DEBITPCM, -k.value);
  } else {
    b.CREDITPCM = PackeAjout(b.CREDITPCM, -k.value);
  }
  d.Ecrire(CgFile::Pcm, m);
  if (left) return;
  if (!KyNbCh::Zero(KyNbCh::CVD(b.DEBITPCM)) || !KyNbCh::Zero(KyNbCh::CVD(b.CREDITPCM))) {
    posting::Anomaly("Suppression PCM.DAT Autorisée Anormale "_cp + AccountMonth(account10, k),
                     kTag);
  }
  const std::string second = posting::PcmaKey(d);
  KyBa().SupP(d.NBa(CgIndex::Pcm), key, m, d.NF(CgFile::Pcm));
  KyBa().SupS(d.NBa(CgIndex::Pcma), second, m);
  RemoveIdleMonths(d, account10, k);
}

}  // namespace

void SupEcr(CgData& d, VariablesMvt& v) {
  const posting::WritingMovements writing(d);
  RecordFileService rf;
  Kept k;
  k.e = rf.LocFich(d.NF(CgFile::Ecrit));
  const std::string rec = k.e == 0 ? std::string() : posting::Stored(d, CgFile::Ecrit, k.e);
  if (k.e == 0 || EstSupprime(rec) || rec.compare(0, 1, "O") != 0) {
    throw KyError(kErrBadArgument,
                  "Mouvement " + std::to_string(k.e) + " Inexistant : Suppression Impossible",
                  "SupEcr");
  }
  d.Lire(CgFile::Ecrit, k.e);  // the buffers are the stored movement
  CgBuffers& b = d.buf;
  const std::string account = FitLeft(b.NCM, CgLargeur::NCM);
  const std::string shown(KyNbCh::FRD(account));

  // 1. The account.
  if (posting::Find(d, CgIndex::Pc, account) == 0) {
    posting::Anomaly("Cpt " + shown + " Inconnu sur PC.DAT", kTag);
  }

  // 2. What is kept. Taking it off must leave every kept total below the bound (a negative
  // amount taken off adds to them): refused before anything changes otherwise.
  std::string text;
  std::int32_t day = 0;
  DateService().DateStockNo(b.DATM, text, day);
  const posting::MonthOf month = posting::Month(text);
  k.month = month.month;
  k.year = month.year;
  k.sense = FitLeft(b.SENSM, CgLargeur::SENSM);
  k.value = KyNbCh::CVD(b.MTM);
  k.code = FitLeft(b.CAIM, CgLargeur::CAIM);

  if (const std::string m = CumulsPrevus(d).Ajoute(
          {account, k.year, k.month, k.code, k.sense == "D", k.value}, /*retire=*/true);
      !m.empty()) {
    throw KyError(kErrBadArgument, m, "SupEcr");
  }

  // 3. The running balance of the entry.
  v.SoldeEcriture = SommeSens(v.SoldeEcriture, SensInverse(b.SENSM), KyNbCh::CVD(b.MTM));
  if (b.DEVM == "E") {
    v.SoldeEcritureEuro =
        SommeSens(v.SoldeEcritureEuro, SensInverse(b.SENSM), KyNbCh::CVD(b.MTDEVM));
    if (EcartEuro(v.SoldeEcritureEuro, v.SoldeEcriture)) {
      v.SoldeEcritureEuro = KyNbCh::FA(v.SoldeEcriture / KyDec().Euro(), 2);
    }
  }

  // 4-5. Off the account: its own keys, or its share of the centralisation movement.
  if (b.COLCENTM != "O") {
    DelettreGroupe(d);
    RemoveAccountKeys(d, rec, k.e);
  } else {
    Decentralise(d, k);
  }

  // 6-8. The totals of the account and of its title accounts.
  d.Lire(CgFile::Ecrit, k.e);
  if (std::int32_t e = posting::Find(d, CgIndex::Pc, account); e != 0) {
    d.Lire(CgFile::Pc, e);
    TakeFromTotals(d, e, k);
  } else {
    posting::Anomaly("Cpt " + shown + " Inconnu sur PC.DAT en relecture", kTag);
  }
  for (const std::int32_t t : posting::TitlesOf(d, account)) {
    d.Lire(CgFile::Pc, t);
    TakeFromTotals(d, t, k);
  }

  // 9. The movement itself: labels, record, journal and piece keys.
  d.Lire(CgFile::Ecrit, k.e);
  FreeRecord(d, rec, k.e);
  KyBa ba;
  const std::string number = posting::KeyOf(CgIndex::Ecrno, rec);
  ba.SupS(d.NBa(CgIndex::Ecrno), number, k.e);
  JournalOrderKeyRemoved(number);
  for (const std::string& key : CgData::Keys(CgIndex::Ecritp, rec)) {
    ba.SupS(d.NBa(CgIndex::Ecritp), key, k.e);
  }
  // The buffers keep the deleted movement, its label links included.
  d.FillFrom(CgFile::Ecrit, rec);
}

}  // namespace ky
