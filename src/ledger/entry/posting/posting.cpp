// Posting of one movement (EnrEcr) and the breaking of a lettering group (DelettreGroupe).
#include "ledger/entry/posting/posting.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "ledger/core/util/cg_amounts.h"
#include "ledger/entry/numbering/numbering.h"
#include "ledger/entry/posting/posting_internal.h"
#include "platform/base/text_fit.h"
#include "platform/chains/ChainService.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {

namespace {

constexpr std::size_t kLabel = 40;

// Everything of the movement to post, ready before the first write.
struct Prepared {
  std::string ord, mvt;        // packed
  std::string date, monthEnd;  // stored
  std::string dateLet, datePart, dateDue;
  std::string month, year;  // "MM", "YYYY"
  std::string account;      // 10 bytes
  std::string code;         // 2 bytes
  std::string amount;       // packed
  double value = 0;
  bool debit = false;
  std::vector<std::string> labels;  // each cut to 40
};

std::vector<std::string> LabelLines(std::string list) {
  BracketListService bl;
  std::vector<std::string> lines;
  if (list.empty()) return lines;
  // A damaged list raises here, before anything is written.
  while (bl.NbListe(list) > 0) {
    std::string text;
    bl.PremList(list, text);
    lines.push_back(FitLeft(text, kLabel));
  }
  return lines;
}

Prepared Prepare(const VariablesMvt& v) {
  DateService ds;
  Prepared p;
  p.ord = std::string(3, '\0');
  p.mvt = std::string(2, '\0');
  CodeOrdMvt(v.NOORDM, v.NOMVTM, p.ord, p.mvt);
  p.date = ds.DateTexteStock(v.DATM);
  // The month's end, month and year straight from the day's calendar date; a date that has
  // none (blank) goes through the texts, as it always did.
  const std::int32_t day = dates::Unpack(p.date);
  const std::optional<dates::Ymd> ymd =
      day >= dates::kFirstValidDay ? dates::FromDayNumber(day) : std::nullopt;
  if (ymd) {
    using namespace std::chrono;
    const year_month_day_last last{year{ymd->y} / month{static_cast<unsigned>(ymd->m)} /
                                   std::chrono::last};
    p.monthEnd = dates::Pack(
        dates::DayNumber(ymd->y, ymd->m, static_cast<int>(unsigned{last.day()})).value_or(0));
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d%04d", ymd->m, ymd->y);
    p.month.assign(digits, 2);
    p.year.assign(digits + 2);
  } else {
    std::int32_t no = 0;
    std::string text;
    ds.DateStockNo(p.date, text, no);
    std::string endText;
    std::int32_t endNo = 0;
    ds.FinMois(text, endText, endNo);
    p.monthEnd = dates::Pack(endNo);
    const posting::MonthOf m = posting::Month(text);
    p.month = m.month;
    p.year = m.year;
  }
  p.dateLet = ds.DateTexteStock(v.DATLETM);
  p.datePart = ds.DateTexteStock(v.DATLETPM);
  p.dateDue = ds.DateTexteStock(v.DATEVM);
  p.account = FitLeft(v.NCM, CgLargeur::NCM);
  p.code = FitLeft(v.CODANAM, CgLargeur::CAIM);
  p.amount = v.MTECRM.empty() ? KyNbCh::MKD(0) : FitLeft(v.MTECRM, CgLargeur::MTM);
  p.value = KyNbCh::CVD(p.amount);
  p.debit = v.SENSM == "D";
  p.labels = LabelLines(v.LLIBM);
  return p;
}

// The label lines appended, in order, to the chain of the Ecrit record last written.
void WriteLabels(CgData& d, const std::vector<std::string>& lines) {
  ChainService cs;
  ChainService::NUL(d.buf.LIEN1LIB);
  ChainService::NUL(d.buf.LIEN2LIB);
  for (const std::string& text : lines) {
    d.buf.TEXTELIB = text;
    cs.AjoutChaine(d.NF(CgFile::Libecr), d.buf.PREMLIBM, d.buf.DERNLIBM, d.buf.LIEN1LIB,
                   d.buf.LIEN2LIB, true, d.RecordOf(CgFile::Libecr));
  }
}

// The account and analytic keys of the movement record text.
void InsertAccountKeys(CgData& d, const std::string& rec, std::int32_t e) {
  KyBa ba;
  for (CgIndex i : {CgIndex::Ecrana, CgIndex::Ecrca, CgIndex::Ecrcpt}) {
    ba.InsS(d.NBa(i), posting::KeyOf(i, rec), e);
  }
}

// A new record of the primary index of Ecrit: the number, then the record written.
std::int32_t CreateEcrit(CgData& d, const std::string& rec) {
  KyBa ba;
  std::int32_t e = 0;
  ba.Ins(d.NBa(CgIndex::Ecrit), posting::KeyOf(CgIndex::Ecrit, rec), e);
  d.Ecrire(CgFile::Ecrit, e);
  return e;
}

// The centralisation movement of the movement just posted gets its amount.
void Centralise(CgData& d, const VariablesMvt& v, const Prepared& p) {
  const std::string journal = FitLeft(d.buf.CODJA, CgLargeur::CODJA);
  d.buf.CPTM = "O";
  d.buf.ORDM = std::string(3, '\0');
  d.buf.NOMVTM = std::string(2, '\0');
  d.buf.DATM = p.monthEnd;
  const std::string prefix = posting::KeyOf(CgIndex::Ecrca, d.RecordOf(CgFile::Ecrit));
  std::int32_t c =
      posting::CentralisationOf(d, prefix, FitLeft(v.SENSM, CgLargeur::SENSM), journal);
  if (c == 0) {
    CgBuffers& b = d.buf;
    b.JALM = "N";
    b.CPTM = "O";
    b.CODJAM = journal;
    b.CAIM = p.code;
    b.NCM = p.account;
    b.DATM = p.monthEnd;
    b.ORDM = std::string(3, '\0');
    b.NOMVTM = std::string(2, '\0');
    b.DATLETM = b.DATLETPM = b.DATEVM = std::string(3, ' ');
    b.NOCOLM.Pose(d.buf.NOCOL);
    b.COLCENTM = "O";
    b.CODNATM = std::string(6, ' ');
    ChainService::NUL(b.PREMLIBM);
    ChainService::NUL(b.DERNLIBM);
    b.SENSM.Pose(v.SENSM);
    b.INDM = "N";
    b.MTM = KyNbCh::MKD(0);
    b.NOPM = b.ANOPM = std::string(15, ' ');
    b.LCOURM = std::string(20, ' ');
    b.DEVM = " ";
    b.MTDEVM = KyNbCh::MKD(0);
    const std::string rec = d.RecordOf(CgFile::Ecrit);
    c = CreateEcrit(d, rec);
    WriteLabels(d, {"centralisation " + p.month + "/" + p.year});
    InsertAccountKeys(d, rec, c);
  }
  d.buf.MTM = KyNbCh::MKD(KyNbCh::FA(KyNbCh::CVD(d.buf.MTM) + p.value, 2));
  d.Ecrire(CgFile::Ecrit, c);
  DelettreGroupe(d);
}

// Step A and step M on the account record in the Pc buffers (record e).
void AddToTotals(CgData& d, std::int32_t e, const Prepared& p) {
  CgBuffers& b = d.buf;
  if (p.debit) {
    b.TOTDPC = KyNbCh::MKD(KyNbCh::FA(KyNbCh::CVD(b.TOTDPC) + p.value, 2));
  } else {
    b.TOTCPC = KyNbCh::MKD(KyNbCh::FA(KyNbCh::CVD(b.TOTCPC) + p.value, 2));
  }
  b.SOLDEPC = KyNbCh::MKD(SommeSens(KyNbCh::CVD(b.SOLDEPC), p.debit ? "D" : "C", p.value));
  b.LETFAITPC = "N";
  b.MVTPC = "O";
  d.Ecrire(CgFile::Pc, e);

  b.NCPCM.Pose(b.NCPC);
  b.CAIPCM = p.code;
  b.ANNEEPCM = p.year;
  b.MOISPCM = p.month;
  const std::string key = posting::PcmKey(d);
  std::int32_t m = posting::Find(d, CgIndex::Pcm, key);
  const bool isNew = m == 0;
  if (isNew) {
    b.DEBITPCM = b.CREDITPCM = KyNbCh::MKD(0);
    KyBa().Ins(d.NBa(CgIndex::Pcm), key, m);
  } else {
    d.Lire(CgFile::Pcm, m);
  }
  if (p.debit) {
    b.DEBITPCM = KyNbCh::MKD(KyNbCh::FA(KyNbCh::CVD(b.DEBITPCM) + p.value, 2));
  } else {
    b.CREDITPCM = KyNbCh::MKD(KyNbCh::FA(KyNbCh::CVD(b.CREDITPCM) + p.value, 2));
  }
  d.Ecrire(CgFile::Pcm, m);
  if (isNew) KyBa().InsS(d.NBa(CgIndex::Pcma), posting::PcmaKey(d), m);
}

}  // namespace

void EnrEcr(CgData& d, const VariablesMvt& v, std::int32_t& E) {
  const Prepared p = Prepare(v);

  // 1-3. The record in the buffers.
  CgBuffers& b = d.buf;
  const bool centralised = FitLeft(b.COLCENT, CgLargeur::COLCENT) == "O";
  b.ORDM = p.ord;
  b.NOMVTM = p.mvt;
  ChainService::NUL(b.PREMLIBM);
  ChainService::NUL(b.DERNLIBM);
  b.CODJAM.Pose(b.CODJA);
  b.COLCENTM.Pose(b.COLCENT);
  b.NOCOLM.Pose(b.NOCOL);
  b.DATM = p.date;
  b.CAIM = p.code;
  b.NCM = p.account;
  b.DATLETM = p.dateLet;
  b.DATLETPM = p.datePart;
  b.DATEVM = p.dateDue;
  b.CODNATM.Pose(v.CODNATM);
  b.SENSM.Pose(v.SENSM);
  b.INDM.Pose(v.INDM);
  b.MTM = p.amount;
  b.NOPM.Pose(v.NOPM);
  b.ANOPM.Pose(v.ANOPM);
  b.LCOURM = std::string(20, ' ');  // a new movement has sent no letter yet
  b.DEVM.Pose(v.DEVM);
  b.MTDEVM = v.MTDEVM.empty() ? KyNbCh::MKD(0) : FitLeft(v.MTDEVM, CgLargeur::MTDEVM);
  b.JALM = "O";
  b.CPTM = centralised ? "N" : "O";

  // 4. Primary key and record, then the journal-order key.
  const std::string rec = d.RecordOf(CgFile::Ecrit);
  E = CreateEcrit(d, rec);
  KyBa ba;
  ba.InsS(d.NBa(CgIndex::Ecrno), posting::KeyOf(CgIndex::Ecrno, rec), E);

  // 5. Label lines.
  WriteLabels(d, p.labels);

  // 6. Piece-number keys (none, one or two).
  for (const std::string& k : CgData::Keys(CgIndex::Ecritp, rec)) {
    ba.InsS(d.NBa(CgIndex::Ecritp), k, E);
  }

  // 7-8. The account sees the movement itself, or its centralisation movement.
  if (!centralised) {
    InsertAccountKeys(d, rec, E);
  } else {
    Centralise(d, v, p);
  }

  // 9-10. The account.
  if (std::int32_t e = posting::Find(d, CgIndex::Pc, p.account); e != 0) {
    d.Lire(CgFile::Pc, e);
    AddToTotals(d, e, p);
  } else {
    posting::Anomaly("Cpt " + std::string(KyNbCh::FRD(p.account)) + " Inconnu sur PC.DAT",
                     "ENRECR");
  }

  // 11. Its title accounts, longest prefix first.
  for (const std::int32_t t : posting::TitlesOf(d, p.account)) {
    d.Lire(CgFile::Pc, t);
    AddToTotals(d, t, p);
  }
}

void DelettreGroupe(CgData& d) {
  DateService ds;
  std::string text;
  std::int32_t day = 0;
  ds.DateStockNo(d.buf.DATLETM, text, day);
  if (day == 0) return;
  RecordFileService rf;
  const std::string kept = FitLeft(d.buf.DATLETM, CgLargeur::DATLETM);
  const std::string account = FitLeft(d.buf.NCM, CgLargeur::NCM);
  const std::int16_t nf = d.NF(CgFile::Ecrit);
  const std::int32_t current = rf.LocFich(nf);
  for (std::int32_t e : posting::WithPrefix(d, CgIndex::Ecrcpt, "O" + account)) {
    std::string rec;
    rf.LireFichier(nf, e, rec);
    if (rec.compare(28, 3, kept) != 0) continue;
    rec.replace(28, 3, "   ");
    rf.EcrireFichier(nf, e, rec);
  }
  d.Lire(CgFile::Ecrit, current);
}

}  // namespace ky
