// Index look-ups, keys and title prefixes for the posting and the deletion.
#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "ledger/core/CgData.h"
#include "ledger/core/CgKeys.h"
#include "ledger/entry/numbering/numbering.h"
#include "ledger/entry/posting/posting.h"
#include "ledger/entry/posting/posting_internal.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {

VariablesMvt& VarMvt() {
  static VariablesMvt v;
  return v;
}

VariablesMvt MouvementLu(CgData& d) {
  const CgBuffers& b = d.buf;
  DateService ds;
  const auto date = [&](const std::string& stockee) {
    return TrimEnd(stockee).empty() ? std::string() : ds.DateStockTexte(stockee);
  };
  VariablesMvt v;
  v.CODANAM = b.CAIM;
  v.NCM = TrimEnd(b.NCM);
  v.DATM = ds.DateStockTexte(b.DATM);
  DecodeOrdMvt(b.ORDM, b.NOMVTM, v.NOORDM, v.NOMVTM);
  v.DATLETM = date(b.DATLETM);
  v.DATLETPM = date(b.DATLETPM);
  v.DATEVM = date(b.DATEVM);
  v.CODNATM = TrimEnd(b.CODNATM);
  v.SENSM = TrimEnd(b.SENSM);
  v.INDM = b.INDM;
  v.NOPM = TrimEnd(b.NOPM);
  v.ANOPM = TrimEnd(b.ANOPM);
  v.DEVM = TrimEnd(b.DEVM);
  v.MTDEVM = b.MTDEVM;
  v.MTECRM = b.MTM;
  v.LLIBM = ListeLibEcr(d);
  return v;
}

namespace posting {

std::string Stored(CgData& d, CgFile f, std::int32_t e) {
  std::string t;
  RecordFileService().LireFichier(d.NF(f), e, t);
  return t;
}

std::int32_t Find(CgData& d, CgIndex i, const std::string& key) {
  KyBa ba;
  std::int32_t e = 0;
  std::int16_t status = 0;
  ba.Lect(d.NBa(i), key, e, status);
  return status == StatutBa::Trouve ? e : 0;
}

namespace {

bool Begins(const std::string& k, const std::string& prefix) {
  return k.size() >= prefix.size() && k.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::vector<std::int32_t> WithPrefix(CgData& d, CgIndex i, const std::string& prefix) {
  KyBa ba;
  std::vector<std::int32_t> found;
  std::string k = prefix;
  std::int32_t e = 0;
  std::int16_t status = 0;
  ba.RGen(d.NBa(i), k, e, status);
  while (status != StatutBa::Absent && Begins(k, prefix)) {
    found.push_back(e);
    ba.Suiv(d.NBa(i), k, e, status);
  }
  return found;
}

namespace {

// Where a field of a movement record lies (from 0) and how wide it is.
struct Place {
  std::size_t at = 0, width = 0;
};

Place PlaceOf(CgChamp CgBuffers::*field) {
  for (const CgField& fd : CgDesc(CgFile::Ecrit).fields) {
    if (fd.buffer == field) {
      return {static_cast<std::size_t>(fd.pos - 1), static_cast<std::size_t>(fd.width)};
    }
  }
  return {};
}

bool Holds(std::string_view record, Place p, std::string_view value) {
  return p.at + p.width <= record.size() && record.substr(p.at, p.width) == value;
}

}  // namespace

std::int32_t CentralisationOf(CgData& d, const std::string& prefix, const std::string& sense,
                              const std::string& journal) {
  // Each record is read as the walk reaches its key: the walk stops at the first that matches
  // (reading a record leaves the index's cursor where it is). Only the journal and the sense
  // of a record are looked at; the buffers get the record the walk stopped on, or the last it
  // read, as when each record was read into them.
  static const Place kSense = PlaceOf(&CgBuffers::SENSM), kJournal = PlaceOf(&CgBuffers::CODJAM);
  KyBa ba;
  RecordFileService rf;
  const std::int16_t nba = d.NBa(CgIndex::Ecrca);
  const std::int16_t nf = d.NF(CgFile::Ecrit);
  thread_local std::string record;
  std::string k = prefix;
  std::int32_t e = 0;
  std::int16_t status = 0;
  bool read = false;
  ba.RGen(nba, k, e, status);
  while (status != StatutBa::Absent && Begins(k, prefix)) {
    rf.LireFichier(nf, e, record);
    read = true;
    if (Holds(record, kSense, sense) && Holds(record, kJournal, journal)) {
      d.FillFrom(CgFile::Ecrit, record);
      return e;
    }
    ba.Suiv(nba, k, e, status);
  }
  if (read) d.FillFrom(CgFile::Ecrit, record);
  return 0;
}

bool AnyWithPrefix(CgData& d, CgIndex i, const std::string& prefix) {
  KyBa ba;
  std::string k = prefix;
  std::int32_t e = 0;
  std::int16_t status = 0;
  ba.RGen(d.NBa(i), k, e, status);
  return status != StatutBa::Absent && Begins(k, prefix);
}

std::string KeyOf(CgIndex i, const std::string& record) {
  std::string key;
  CgKeyInto(i, record, key);
  return key;
}

std::vector<std::string> TitlePrefixes(const std::string& account) {
  std::vector<std::string> r;
  std::string p(KyNbCh::FRD(account));
  while (!p.empty()) {
    p.pop_back();
    while (!p.empty() && p.back() == ' ') p.pop_back();
    if (!p.empty()) r.push_back(p);
  }
  return r;
}

std::vector<std::int32_t> TitlesOf(CgData& d, const std::string& account) {
  // The prefixes of TitlePrefixes, longest first, each looked for as "O" + the prefix at the
  // account's width, in one key text reused from prefix to prefix.
  std::vector<std::int32_t> r;
  const std::string_view whole = KyNbCh::FRD(account);
  const std::size_t width = static_cast<std::size_t>(CgLargeur::NCPC);
  std::string key;
  key.reserve(1 + width);
  std::size_t n = whole.size();
  while (n > 0) {
    --n;
    while (n > 0 && whole[n - 1] == ' ') --n;
    if (n == 0) break;
    const std::size_t kept = std::min(n, width);
    key.assign(1, 'O');
    key.append(whole.substr(0, kept));
    key.append(width - kept, ' ');
    const std::int32_t t = Find(d, CgIndex::Pct, key);
    if (t != 0) r.push_back(t);
  }
  return r;
}

std::string PcmKey(const CgData& d) {
  return FitLeft(d.buf.NCPCM, CgLargeur::NCPCM) + FitLeft(d.buf.ANNEEPCM, CgLargeur::ANNEEPCM) +
         FitLeft(d.buf.MOISPCM, CgLargeur::MOISPCM) + FitLeft(d.buf.CAIPCM, CgLargeur::CAIPCM);
}

std::string PcmaKey(const CgData& d) {
  return FitLeft(d.buf.CAIPCM, CgLargeur::CAIPCM) + FitLeft(d.buf.NCPCM, CgLargeur::NCPCM) +
         FitLeft(d.buf.ANNEEPCM, CgLargeur::ANNEEPCM) + FitLeft(d.buf.MOISPCM, CgLargeur::MOISPCM);
}

MonthOf Month(const std::string& dateText) {
  std::string day;
  MonthOf m;
  DateService().EclateDate(dateText, day, m.month, m.year);
  return m;
}

void Anomaly(const std::string& text, const char* tag) {
  SystemFileService().Anomalie(text, tag, false);
}

}  // namespace posting
}  // namespace ky
