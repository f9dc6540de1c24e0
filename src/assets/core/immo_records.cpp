// The record codecs (a record text cut into the field buffers by position, and the buffers put
// back together, each at its width, by the record-layout engine) and the declaration of the
// company's files before every program.
#include "assets/core/ImmoData.h"
#include "platform/records/FlushJournal.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/context/contexte_entreprise.h"
#include "treebase/KyBa.h"

namespace ky {

ImmoData::ImmoData() { BlankAll(); }

void ImmoData::Blank(ImmoFile f) { layout::Blank(buf, ImmoDesc(f).fields); }

void ImmoData::BlankAll() {
  for (const ImmoFileDesc& f : ImmoFiles()) Blank(f.id);
}

std::string ImmoData::RecordOf(ImmoFile f) const {
  const ImmoFileDesc& d = ImmoDesc(f);
  std::string t;
  layout::RecordInto(buf, d.fields, d.used, t);
  return t;
}

void ImmoData::FillFrom(ImmoFile f, std::string_view record) {
  layout::FillFrom(buf, ImmoDesc(f).fields, record);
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
  RecordFileService rf(DossiersFichiersCourants());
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
    layout::AddCodecMembers(
        table, d.readMember, d.writeMember,
        [f, data](Object& self, std::int32_t e) { data(self).Lire(f, e); },
        [f, data](Object& self, std::int32_t e) { data(self).Ecrire(f, e); });
  }
}

}  // namespace ky
