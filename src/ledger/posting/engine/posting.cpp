// Posting of one movement (EnrEcr) and the breaking of a lettering group (DelettreGroupe).
#include "ledger/posting/engine/posting.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "ledger/core/CgKeys.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/posting/engine/posting_internal.h"
#include "ledger/posting/engine/totals_bound.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/error.h"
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
  std::string month, year;        // "MM", "YYYY"
  std::string monthKey, yearKey;  // the same at their widths in a monthly total's key
  std::string account;            // 10 bytes
  std::string code;               // 2 bytes
  std::string amount;             // packed
  double value = 0;
  bool debit = false;
  std::vector<std::string> labels;  // each cut to 40
};

// The label lines of a bracket list into `lines` (the room of its texts reused).
void LabelLines(std::string list, std::vector<std::string>& lines) {
  thread_local BracketListService bl;
  thread_local std::string text;
  lines.clear();
  if (list.empty()) return;
  // A damaged list raises here, before anything is written. Each element taken off the front
  // leaves one fewer.
  for (std::int32_t n = bl.NbListe(list); n > 0; --n) {
    bl.PremList(list, text);
    lines.emplace_back(FitLeft(text, kLabel));
  }
}

// A whole number of at least `width` digits, zeros first.
std::string Digits(int n, int width) {
  std::string r = std::to_string(n);
  if (r.size() < static_cast<std::size_t>(width)) r.insert(0, width - r.size(), '0');
  return r;
}

// Every member of p given anew (a Prepared reused from movement to movement keeps its room).
void Prepare(const VariablesMvt& v, Prepared& p) {
  DateService ds;
  p.ord.assign(3, '\0');
  p.mvt.assign(2, '\0');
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
    p.month = Digits(ymd->m, 2);
    p.year = Digits(ymd->y, 4);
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
  p.monthKey = FitLeft(p.month, CgLargeur::MOISPCM);
  p.yearKey = FitLeft(p.year, CgLargeur::ANNEEPCM);
  p.account = FitLeft(v.NCM, CgLargeur::NCM);
  p.code = FitLeft(v.CODANAM, CgLargeur::CAIM);
  p.amount = v.MTECRM.empty() ? KyNbCh::MKD(0) : FitLeft(v.MTECRM, CgLargeur::MTM);
  p.value = KyNbCh::CVD(p.amount);
  p.debit = v.SENSM == "D";
  LabelLines(v.LLIBM, p.labels);
}

// The label lines of the movement about to be written, appended in order to the label file and
// chained one to the next; the movement's first and last links are set in its buffers, so that
// its record is written once, chain included. The label buffers are left as the last line was
// written.
void WriteLabels(CgData& d, const std::vector<std::string>& lines) {
  CgBuffers& b = d.buf;
  ChainService::NUL(b.PREMLIBM);
  ChainService::NUL(b.DERNLIBM);
  ChainService::NUL(b.LIEN1LIB);
  ChainService::NUL(b.LIEN2LIB);
  if (lines.empty()) return;
  const std::int16_t nf = d.NF(CgFile::Libecr);
  const std::int32_t first = RecordFileService().NbEnr(nf) + 1;
  const std::int32_t last = first + static_cast<std::int32_t>(lines.size()) - 1;
  for (std::int32_t l = first; l <= last; ++l) {
    b.TEXTELIB = lines[static_cast<std::size_t>(l - first)];
    b.LIEN1LIB = PackLink(l == first ? 0 : l - 1);
    b.LIEN2LIB = PackLink(l == last ? 0 : l + 1);
    d.Ecrire(CgFile::Libecr, l);
  }
  b.PREMLIBM = PackLink(first);
  b.DERNLIBM = PackLink(last);
}

// The account and analytic keys of the movement record text.
void InsertAccountKeys(CgData& d, const std::string& rec, std::int32_t e) {
  KyBa ba;
  thread_local std::string key;
  for (CgIndex i : {CgIndex::Ecrana, CgIndex::Ecrca, CgIndex::Ecrcpt}) {
    CgKeyInto(i, rec, key);
    ba.InsS(d.NBa(i), key, e);
  }
}

// A new record of the primary index of Ecrit: the number, then the record text written.
std::int32_t CreateEcrit(CgData& d, const std::string& rec) {
  KyBa ba;
  std::int32_t e = 0;
  const std::string key = posting::KeyOf(CgIndex::Ecrit, rec);
  ba.Ins(d.NBa(CgIndex::Ecrit), key, e);
  posting::MovementKeyAdded(key, e);
  RecordFileService().EcrireFichier(d.NF(CgFile::Ecrit), e, rec);
  return e;
}

// The centralisation movement of the movement just posted gets its amount.
void Centralise(CgData& d, const VariablesMvt& v, const Prepared& p) {
  const std::string journal = FitLeft(d.buf.CODJA, CgLargeur::CODJA);
  // The account key of the month's centralisation movements of the account and code: on the
  // account, the month's end, entry and line numbers zero.
  thread_local std::string prefix;
  prefix.assign(1, 'O');
  prefix += p.code;
  prefix += p.account;
  prefix += p.monthEnd;
  prefix.append(5, '\0');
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
    // A new one is written once, with its amount and its label line.
    b.MTM = PackeAjout(b.MTM, p.value);
    thread_local std::vector<std::string> label(1);
    label[0].assign("centralisation ").append(p.month).append("/").append(p.year);
    WriteLabels(d, label);
    thread_local std::string rec;
    d.RecordInto(CgFile::Ecrit, rec);
    c = CreateEcrit(d, rec);
    InsertAccountKeys(d, rec, c);
  } else {
    d.buf.MTM = PackeAjout(d.buf.MTM, p.value);
    d.Ecrire(CgFile::Ecrit, c);
  }
  DelettreGroupe(d);
}

using posting::Place;
using posting::Places;
using posting::TotalsPlaces;

// A value put at its field's place, cut or padded with blanks to the field's width, as the
// write member stores a buffer. The text is at least as long as the record's used part.
void Put(std::string& rec, Place at, std::string_view value) {
  const std::size_t n = std::min(value.size(), at.width);
  std::memcpy(rec.data() + at.at, value.data(), n);
  std::memset(rec.data() + at.at + n, ' ', at.width - n);
}

double Amount(const std::string& rec, Place at) {
  return KyNbCh::CVD(std::string_view(rec).substr(at.at, at.width));
}

void AddAmount(std::string& rec, Place at, double value) {
  Put(rec, at, PackeAjout(std::string_view(rec).substr(at.at, at.width), value));
}

// An account or title account whose totals a movement changes: its record and stored text, and
// its month's total (record 0: not stored yet) with its key and stored text. All are read before
// the movement's first write, so that a total the movement would take to the bound refuses it
// then; nothing else of the posting changes these records in between.
struct TotalsRecord {
  std::int32_t e = 0, m = 0;
  std::string pc, pcm, key;
};

// The cents of the packed amount at a field of a stored text, when below the bound.
std::optional<std::int64_t> CentsAt(const std::string& rec, Place at) {
  return CentimesSousBorne(Amount(rec, at));
}

// Reads account record e and its month's total into r, and checks that the movement leaves
// each total they keep below the bound (throws the refusal naming the account otherwise).
void ReadTotals(CgData& d, std::int32_t e, const Prepared& p, std::int64_t cents, TotalsRecord& r,
                posting::TotalsLookups& lookups) {
  const TotalsPlaces& at = Places();
  RecordFileService rf;
  r.e = e;
  rf.LireFichier(d.NF(CgFile::Pc), e, r.pc);
  if (r.pc.size() < at.pcUsed) r.pc.resize(at.pcUsed, ' ');
  r.pc.resize(at.pcUsed);  // the unused end is written as blanks, as from the buffers

  // The month's total: account, year, month and analytic code.
  r.key.assign(r.pc, at.number.at, at.number.width);
  r.key += p.yearKey;
  r.key += p.monthKey;
  r.key += p.code;
  r.m = lookups.Monthly(r.key);
  if (r.m != 0) {
    rf.LireFichier(d.NF(CgFile::Pcm), r.m, r.pcm);
    if (r.pcm.size() < at.pcmUsed) r.pcm.resize(at.pcmUsed, ' ');
    r.pcm.resize(at.pcmUsed);
  }

  const auto side = CentsAt(r.pc, p.debit ? at.debit : at.credit);
  const auto balance = CentsAt(r.pc, at.balance);
  const std::optional<std::int64_t> month =
      r.m != 0 ? CentsAt(r.pcm, p.debit ? at.monthDebit : at.monthCredit) : 0;
  const std::optional<std::int64_t> other =
      r.m != 0 ? CentsAt(r.pcm, p.debit ? at.monthCredit : at.monthDebit) : 0;
  const auto otherSide = CentsAt(r.pc, p.debit ? at.credit : at.debit);
  // A stored total already at the bound or past it refuses the movement too: its sum would not
  // be exact.
  if (!side || !balance || !month || !other || !otherSide || !DansLimite(*side + cents) ||
      !DansLimite(*balance + (p.debit ? cents : -cents)) || !DansLimite(*month + cents)) {
    throw KyError(kErrBadArgument, MessageCumulTropGrand(r.key.substr(0, at.number.width)),
                  "EnrEcr");
  }
}

// Step A and step M on one record read by ReadTotals: its totals and those of its month are
// changed in the stored texts, field by field (the rest of each record is written back as it
// was read); a month not stored yet gets its record and keys.
void AddToTotals(CgData& d, const Prepared& p, TotalsRecord& r, posting::TotalsLookups& lookups) {
  const TotalsPlaces& at = Places();
  RecordFileService rf;
  std::string& pc = r.pc;
  AddAmount(pc, p.debit ? at.debit : at.credit, p.value);
  Put(pc, at.balance, KyNbCh::MKD(SommeSens(Amount(pc, at.balance), p.debit ? "D" : "C", p.value)));
  Put(pc, at.lettered, "N");
  Put(pc, at.moved, "O");
  rf.EcrireFichier(d.NF(CgFile::Pc), r.e, pc);

  if (r.m != 0) {
    AddAmount(r.pcm, p.debit ? at.monthDebit : at.monthCredit, p.value);
    rf.EcrireFichier(d.NF(CgFile::Pcm), r.m, r.pcm);
    return;
  }
  CgBuffers& b = d.buf;
  b.NCPCM.Pose(std::string_view(pc).substr(at.number.at, at.number.width));
  b.CAIPCM = p.code;
  b.ANNEEPCM = p.year;
  b.MOISPCM = p.month;
  b.DEBITPCM = b.CREDITPCM = KyNbCh::MKD(0);
  std::int32_t m = 0;
  KyBa().Ins(d.NBa(CgIndex::Pcm), r.key, m);
  lookups.MonthlyAdded(r.key, m);
  if (p.debit) {
    b.DEBITPCM = PackeAjout(b.DEBITPCM, p.value);
  } else {
    b.CREDITPCM = PackeAjout(b.CREDITPCM, p.value);
  }
  d.RecordInto(CgFile::Pcm, r.pcm);
  rf.EcrireFichier(d.NF(CgFile::Pcm), m, r.pcm);
  KyBa().InsS(d.NBa(CgIndex::Pcma), posting::PcmaKey(d), m);
}

}  // namespace

void EnrEcr(CgData& d, const VariablesMvt& v, std::int32_t& E) {
  thread_local Prepared prepared;
  Prepare(v, prepared);
  const Prepared& p = prepared;

  // The totals it changes, read and checked before the first write: the account (when the
  // chart has it), then its title accounts, longest prefix first.
  const std::optional<std::int64_t> cents = CentimesSousBorne(p.value);
  if (!cents) throw KyError(kErrBadArgument, MessageCumulTropGrand(p.account), "EnrEcr");
  posting::TotalsLookups lookups(d);
  thread_local std::vector<TotalsRecord> totals;
  std::size_t n = 0;
  const std::int32_t account = lookups.Account(p.account);
  const auto read = [&](std::int32_t e) {
    if (n == totals.size()) totals.emplace_back();
    ReadTotals(d, e, p, *cents, totals[n++], lookups);
  };
  if (account != 0) read(account);
  for (const std::int32_t t : lookups.Titles(p.account)) read(t);
  const posting::WritingMovements writing(d);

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

  // 4-5. Label lines, then the primary key and the record, then the journal-order key.
  WriteLabels(d, p.labels);
  thread_local std::string rec;
  d.RecordInto(CgFile::Ecrit, rec);
  E = CreateEcrit(d, rec);
  KyBa ba;
  thread_local std::string number;
  CgKeyInto(CgIndex::Ecrno, rec, number);
  ba.InsS(d.NBa(CgIndex::Ecrno), number, E);
  JournalOrderKeyAdded(number);

  // 6. Piece-number keys (none, one or two).
  thread_local std::vector<std::string> pieces;
  CgData::KeysInto(CgIndex::Ecritp, rec, pieces);
  for (const std::string& k : pieces) ba.InsS(d.NBa(CgIndex::Ecritp), k, E);

  // 7-8. The account sees the movement itself, or its centralisation movement.
  if (!centralised) {
    InsertAccountKeys(d, rec, E);
  } else {
    Centralise(d, v, p);
  }

  // 9-11. The account, then its title accounts.
  if (account == 0) {
    posting::Anomaly("Cpt " + std::string(KyNbCh::FRD(p.account)) + " Inconnu sur PC.DAT",
                     "ENRECR");
  }
  for (std::size_t i = 0; i < n; ++i) AddToTotals(d, p, totals[i], lookups);
  // The buffers get the account and monthly total changed last, as if each had been read into
  // them and written from them.
  if (n != 0) {
    d.FillFrom(CgFile::Pc, totals[n - 1].pc);
    d.FillFrom(CgFile::Pcm, totals[n - 1].pcm);
  }
}

void DelettreGroupe(CgData& d) {
  if (dates::Unpack(d.buf.DATLETM) == 0) return;  // not lettered
  DateService ds;
  std::string text;
  std::int32_t day = 0;
  ds.DateStockNo(d.buf.DATLETM, text, day);  // a damaged date raises
  if (day == 0) return;
  RecordFileService rf;
  const std::string kept = FitLeft(d.buf.DATLETM, CgLargeur::DATLETM);
  const std::string account = FitLeft(d.buf.NCM, CgLargeur::NCM);
  const std::int16_t nf = d.NF(CgFile::Ecrit);
  const std::int32_t current = rf.LocFich(nf);
  for (std::int32_t e : posting::WithPrefix(d, CgIndex::Ecrcpt, "O" + account)) {
    std::string rec;
    rf.LireFichier(nf, e, rec);
    constexpr layout::Place lettered = CgPlace::DATLETM;
    if (lettered.In(rec) != kept) continue;
    rec.replace(lettered.at(), lettered.size(), lettered.size(), ' ');
    rf.EcrireFichier(nf, e, rec);
  }
  d.Lire(CgFile::Ecrit, current);
}

}  // namespace ky
