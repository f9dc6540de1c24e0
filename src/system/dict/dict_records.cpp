// The five dictionary files (their one table is dict_files.inc) and their record codecs, by the
// record-layout engine. A field beyond the end of a short record reads as blanks.
#include "platform/records/RecordFileService.h"
#include "system/dict/Dictionnaire.h"

namespace ky {
namespace {

DictTable Build() {
  DictTable t;
#define KY_FILE(name, length, read, write) t.AddFile(DictFile::name, #name, length, read, write);
#define KY_FIELD(name, pos, width, enc) \
  t.AddField(#name, pos, width, layout::Enc::enc, &ChampsDict::name);
#define KY_INDEX(name, nature, length, parts) \
  t.AddIndex(DictIndex::name, #name, #nature[0], length, parts);
#include "system/dict/dict_files.inc"
  t.Finish();
  return t;
}

}  // namespace

const DictTable& DictLayoutTable() {
  static const DictTable t = Build();
  return t;
}

std::span<const DictFileDesc> DictFiles() { return DictLayoutTable().Files(); }
const DictFileDesc& DictDesc(DictFile f) { return DictLayoutTable().Desc(f); }
const DictIndexDesc& DictDesc(DictIndex i) { return DictLayoutTable().Desc(i); }

void Dictionnaire::Blank(DictFile f) { layout::Blank(c, DictDesc(f).fields); }

std::string Dictionnaire::RecordOf(DictFile f) const {
  const DictFileDesc& d = DictDesc(f);
  std::string t;
  layout::RecordInto(c, d.fields, d.used, t);
  return t;
}

void Dictionnaire::FillFrom(DictFile f, std::string_view record) {
  layout::FillFrom(c, DictDesc(f).fields, record, layout::Short::Pad);
}

std::int16_t Dictionnaire::Canal(DictFile f) const {
  static constexpr std::int16_t Dictionnaire::*kChannels[] = {
#define KY_FILE(name, length, read, write) &Dictionnaire::NF##name,
#include "system/dict/dict_files.inc"
  };
  return this->*kChannels[static_cast<std::size_t>(f)];
}

std::int16_t Dictionnaire::NBa(DictIndex i) const {
  static constexpr std::int16_t Dictionnaire::*kTrees[] = {
#define KY_INDEX(name, nature, length, parts) &Dictionnaire::NBa##name,
#include "system/dict/dict_files.inc"
  };
  return this->*kTrees[static_cast<std::size_t>(i)];
}

std::vector<std::string> Dictionnaire::Keys(DictIndex i, std::string_view record) {
  return layout::KeysOf(DictDesc(i).parts, record);
}

void Dictionnaire::Lire(DictFile f, std::int32_t E) {
  std::string t;
  RecordFileService().LireFichier(Canal(f), E, t);
  FillFrom(f, t);
}

void Dictionnaire::Ecrire(DictFile f, std::int32_t E) {
  RecordFileService().EcrireFichier(Canal(f), E, RecordOf(f));
}

void AddDictCodecMembers(MemberTable& table) {
  for (const DictFileDesc& d : DictFiles()) {
    const DictFile f = d.id;
    layout::AddCodecMembers(
        table, d.readMember, d.writeMember,
        [f](Object&, std::int32_t e) { Dictionnaire::Get().Lire(f, e); },
        [f](Object&, std::int32_t e) { Dictionnaire::Get().Ecrire(f, e); });
  }
}

}  // namespace ky
