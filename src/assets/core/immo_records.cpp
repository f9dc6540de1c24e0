// The record codecs (a record text cut into the field buffers by position, and the buffers put
// back together, each at its width) and the declaration of the company's files before every
// program. Every file goes through the same loops over its row of the table.
#include <algorithm>

#include "assets/core/ImmoData.h"
#include "platform/base/error.h"
#include "platform/records/FlushJournal.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "treebase/KyBa.h"

namespace ky {

ImmoData::ImmoData() { BlankAll(); }

void ImmoData::Blank(ImmoFile f) {
  for (const ImmoField& fd : ImmoDesc(f).fields) {
    (buf.*fd.buffer).assign(static_cast<std::size_t>(fd.width), ' ');
  }
}

void ImmoData::BlankAll() {
  for (const ImmoFileDesc& f : ImmoFiles()) Blank(f.id);
}

std::string ImmoData::RecordOf(ImmoFile f) const {
  const ImmoFileDesc& d = ImmoDesc(f);
  std::string t;
  t.reserve(static_cast<std::size_t>(d.used));
  for (const ImmoField& fd : d.fields) {
    // A buffer not assigned at its width is padded or cut here, so that it can never move the
    // fields after it.
    const std::string& v = buf.*fd.buffer;
    const std::size_t w = static_cast<std::size_t>(fd.width);
    t.append(v, 0, std::min(v.size(), w));
    if (v.size() < w) t.append(w - v.size(), ' ');
  }
  return t;
}

void ImmoData::FillFrom(ImmoFile f, std::string_view record) {
  for (const ImmoField& fd : ImmoDesc(f).fields) {
    const std::size_t at = static_cast<std::size_t>(fd.pos - 1);
    std::string& b = buf.*fd.buffer;
    if (at >= record.size()) {
      b.clear();
    } else {
      b.assign(record.substr(at, static_cast<std::size_t>(fd.width)));
    }
  }
}

void ImmoData::Lire(ImmoFile f, std::int32_t E) {
  std::string t;
  RecordFileService().LireFichier(NF(f), E, t);
  FillFrom(f, t);
}

void ImmoData::Ecrire(ImmoFile f, std::int32_t E) {
  RecordFileService().EcrireFichier(NF(f), E, RecordOf(f));
}

void ImmoData::Declare() {
  const PriseFichiers prise;  // each folder resolved, and its journal looked for, once
  KyDec kd;
  RecordFileService rf;
  KyBa ba;
  for (const ImmoFileDesc& d : ImmoFiles()) {
    rf.Donnee(true, std::string(d.name), d.length, NF(d.id), kd.DllApl(), {}, {}, {}, false);
    Blank(d.id);
    for (ImmoIndex i : d.indexes) {
      const ImmoIndexDesc& ix = ImmoDesc(i);
      std::string pref;  // the current company's code
      ba.B_Arbre(true, std::string(ix.name), static_cast<std::int16_t>(ix.keyLength),
                 ix.primary ? "P" : "S", NBa(i), pref, false);
    }
  }
}

void AddImmoCodecMembers(MemberTable& table, std::function<ImmoData&(Object&)> data) {
  for (const ImmoFileDesc& d : ImmoFiles()) {
    const ImmoFile f = d.id;
    table.Add(d.readMember, [f, data](Object& self, std::span<Value> args) -> Value {
      if (args.size() != 1) throw KyError(kErrBadArgument, "Nombre d'arguments invalide", "Lire");
      data(self).Lire(f, static_cast<std::int32_t>(AsLong(args[0])));
      return {};
    });
    table.Add(d.writeMember, [f, data](Object& self, std::span<Value> args) -> Value {
      if (args.size() != 1) {
        throw KyError(kErrBadArgument, "Nombre d'arguments invalide", "Ecrire");
      }
      data(self).Ecrire(f, static_cast<std::int32_t>(AsLong(args[0])));
      return {};
    });
  }
}

}  // namespace ky
