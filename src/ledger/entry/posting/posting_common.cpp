// Index look-ups, keys and title prefixes for the posting and the deletion.
#include "ledger/entry/posting/posting.h"
#include "ledger/entry/posting/posting_internal.h"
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

namespace posting {

std::string Fit(const std::string& s, std::size_t n) {
  std::string r = s.substr(0, n);
  r.resize(n, ' ');
  return r;
}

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
  return status == 0 ? e : 0;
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
  while (status != 51 && Begins(k, prefix)) {
    found.push_back(e);
    ba.Suiv(d.NBa(i), k, e, status);
  }
  return found;
}

bool AnyWithPrefix(CgData& d, CgIndex i, const std::string& prefix) {
  KyBa ba;
  std::string k = prefix;
  std::int32_t e = 0;
  std::int16_t status = 0;
  ba.RGen(d.NBa(i), k, e, status);
  return status != 51 && Begins(k, prefix);
}

std::string KeyOf(CgIndex i, const std::string& record) { return CgData::Keys(i, record)[0]; }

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

std::string PcmKey(const CgData& d) {
  return Fit(d.buf.NCPCM, 10) + Fit(d.buf.ANNEEPCM, 4) + Fit(d.buf.MOISPCM, 2) +
         Fit(d.buf.CAIPCM, 2);
}

std::string PcmaKey(const CgData& d) {
  return Fit(d.buf.CAIPCM, 2) + Fit(d.buf.NCPCM, 10) + Fit(d.buf.ANNEEPCM, 4) +
         Fit(d.buf.MOISPCM, 2);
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
