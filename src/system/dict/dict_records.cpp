// The five dictionary files (their one table is dict_files.inc) and their record codecs, by the
// record-layout engine. A field beyond the end of a short record reads as blanks.
#include "layout/keyed_update.h"
#include "platform/base/text_fit.h"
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
  switch (f) {
    case DictFile::Fic:
      return NFFic;
    case DictFile::Lfic:
      return NFLfic;
    case DictFile::Dom:
      return NFDom;
    case DictFile::Ba:
      return NFBa;
    case DictFile::Chain:
      return NFChain;
  }
  return 0;
}

std::int16_t Dictionnaire::NBa(DictIndex i) const {
  switch (i) {
    case DictIndex::Fic:
      return NBaFic;
    case DictIndex::Dom:
      return NBaDom;
    case DictIndex::Ba:
      return NBaBa;
    case DictIndex::Chain:
      return NBaChain;
  }
  return 0;
}

std::vector<std::string> Dictionnaire::Keys(DictIndex i, std::string_view record) {
  return layout::KeysOf(DictDesc(i).parts, record);
}

namespace {

// On creation the primary key's insertion writes the record through the file's write member,
// which leaves it the current record of its channel; a key already taken is shown without its
// trailing blanks.
constexpr layout::KeyedRules kRules{true, &TrimBlanksEnd};

}  // namespace

std::int32_t Dictionnaire::Cree(DictFile f) {
  return layout::Cree(*this, DictLayoutTable(), f, kRules);
}

void Dictionnaire::Supprime(DictFile f, std::int32_t E) {
  layout::Supprime(*this, DictLayoutTable(), f, E);
}

std::int32_t Dictionnaire::Modifie(DictFile f, std::int32_t E) {
  return layout::Modifie(*this, DictLayoutTable(), f, E, kRules);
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
