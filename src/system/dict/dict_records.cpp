// The five dictionary files and their record codecs.
//
// Every record is one fixed-length text; positions from 1, widths in characters. Text fields
// are left-justified and blank-padded. MKI: a 2-byte integer, low byte first. Record numbers
// inside records (PremLfic, DernLfic, LfAr, LfAv) are 3 characters, base 256, most significant
// first. The rest of each record, after the used length, is never read.
//
//   Fic   (32 bytes, 18 used)    NOMFIC 1:6  DFE 7:1 ("O" per company)  LONGENR 8:5 (decimal)
//                                PremLfic 13:3  DernLfic 16:3
//   Lfic  (256 bytes, 135 used)  LfAr 1:3  LfAv 4:3  LF1 7:40 name  LF2 47:1 type
//                                LF3 48:2 total (MKI)  LF4 50:2 decimals (MKI)  LF5 52:20
//                                variable  LF6 72:40 example  LF7 112:1  LfFmt 113:1
//                                LfLong 114:2 (MKI)  LF10 116:20 domain
//   Dom   (100 bytes, 68 used)   CODOM 1:20  NOMDOM 21:40  FDD 61:8
//   Ba    (128 bytes, 118 used)  NOMT 1:6  NOMD 7:6  NATT 13:1  LONGCLE 14:5 (decimal)
//                                LCLE 19:100
//   Chain (64 bytes, 32 used)    CHAINL 1:6  PNEA 7:5  PNES 12:5  CHAINE 17:6  PPE 23:5
//                                PDE 28:5 (positions as decimal text)
#include "platform/base/error.h"
#include "platform/records/RecordFileService.h"
#include "system/dict/Dictionnaire.h"

namespace ky {
namespace {

std::vector<DictChamp> Champs(
    std::initializer_list<std::pair<std::string_view, std::pair<int, std::string ChampsDict::*>>>
        list) {
  std::vector<DictChamp> out;
  int pos = 1;
  for (const auto& [name, wv] : list) {
    out.push_back({name, pos, wv.first, wv.second});
    pos += wv.first;
  }
  return out;
}

int Used(const std::vector<DictChamp>& f) { return f.back().pos + f.back().width - 1; }

}  // namespace

const std::vector<DictFileDesc>& DictFiles() {
  using C = ChampsDict;
  static const std::vector<DictFileDesc> files = [] {
    std::vector<DictFileDesc> v;
    auto add = [&](DictFile id, std::string_view name, int length, std::vector<DictChamp> f) {
      const int used = Used(f);
      v.push_back({id, name, length, used, std::move(f)});
    };
    add(DictFile::Fic, "Fic", 32,
        Champs({{"NOMFIC", {6, &C::NOMFIC}},
                {"DFE", {1, &C::DFE}},
                {"LONGENR", {5, &C::LONGENR}},
                {"PremLfic", {3, &C::PremLfic}},
                {"DernLfic", {3, &C::DernLfic}}}));
    add(DictFile::Lfic, "Lfic", 256,
        Champs({{"LfAr", {3, &C::LfAr}},
                {"LfAv", {3, &C::LfAv}},
                {"LF1", {40, &C::LF1}},
                {"LF2", {1, &C::LF2}},
                {"LF3", {2, &C::LF3}},
                {"LF4", {2, &C::LF4}},
                {"LF5", {20, &C::LF5}},
                {"LF6", {40, &C::LF6}},
                {"LF7", {1, &C::LF7}},
                {"LfFmt", {1, &C::LfFmt}},
                {"LfLong", {2, &C::LfLong}},
                {"LF10", {20, &C::LF10}}}));
    add(DictFile::Dom, "Dom", 100,
        Champs({{"CODOM", {20, &C::CODOM}}, {"NOMDOM", {40, &C::NOMDOM}}, {"FDD", {8, &C::FDD}}}));
    add(DictFile::Ba, "Ba", 128,
        Champs({{"NOMT", {6, &C::NOMT}},
                {"NOMD", {6, &C::NOMD}},
                {"NATT", {1, &C::NATT}},
                {"LONGCLE", {5, &C::LONGCLE}},
                {"LCLE", {100, &C::LCLE}}}));
    add(DictFile::Chain, "Chain", 64,
        Champs({{"CHAINL", {6, &C::CHAINL}},
                {"PNEA", {5, &C::PNEA}},
                {"PNES", {5, &C::PNES}},
                {"CHAINE", {6, &C::CHAINE}},
                {"PPE", {5, &C::PPE}},
                {"PDE", {5, &C::PDE}}}));
    return v;
  }();
  return files;
}

const DictFileDesc& DictDesc(DictFile f) { return DictFiles()[static_cast<std::size_t>(f)]; }

void Dictionnaire::Blank(DictFile f) {
  for (const DictChamp& ch : DictDesc(f).fields) {
    c.*ch.var = std::string(static_cast<std::size_t>(ch.width), ' ');
  }
}

std::string Dictionnaire::RecordOf(DictFile f) const {
  const DictFileDesc& d = DictDesc(f);
  std::string t;
  t.reserve(static_cast<std::size_t>(d.used));
  for (const DictChamp& ch : d.fields) {
    std::string v = c.*ch.var;
    v.resize(static_cast<std::size_t>(ch.width), ' ');
    t += v;
  }
  return t;
}

void Dictionnaire::FillFrom(DictFile f, std::string_view record) {
  for (const DictChamp& ch : DictDesc(f).fields) {
    const std::size_t at = static_cast<std::size_t>(ch.pos - 1);
    std::string v(at < record.size() ? record.substr(at, static_cast<std::size_t>(ch.width))
                                     : std::string_view());
    v.resize(static_cast<std::size_t>(ch.width), ' ');
    c.*ch.var = std::move(v);
  }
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
    auto one = [](std::span<Value> args, const char* who) {
      if (args.size() != 1) throw KyError(kErrBadArgument, "Nombre d'arguments invalide", who);
      return static_cast<std::int32_t>(AsLong(args[0]));
    };
    table.Add("Lire" + std::string(d.name), [f, one](Object&, std::span<Value> args) -> Value {
      Dictionnaire::Get().Lire(f, one(args, "Lire"));
      return {};
    });
    table.Add("Ecrire" + std::string(d.name), [f, one](Object&, std::span<Value> args) -> Value {
      Dictionnaire::Get().Ecrire(f, one(args, "Ecrire"));
      return {};
    });
  }
}

}  // namespace ky
