// A list box filled from a text file, line after line.
#include "platform/records/RecordFileService.h"
#include "platform/screen/control.h"
#include "ui/screen/dialogs/KyListBox.h"

namespace ky {

void KyListBox::AfficheFichier(const ObjectRef& C, const std::string& P) {
  if (!C) return;
  RecordFileService files;
  const std::int16_t channel = files.OuvSeqI(P);
  if (channel == 0) return;  // no file: an empty list
  // The channel is given back even when the list box refuses an item.
  struct Closer {
    RecordFileService& files;
    std::int16_t channel;
    ~Closer() { files.CloDonnee(channel); }
  } closer{files, channel};
  auto* box = dynamic_cast<Control*>(C.get());
  const bool by_name = box == nullptr || C->HasMember("AddItem");
  std::string line;
  while (!files.FinFichSeq(channel)) {
    files.LireFichSeq(channel, line);
    if (by_name) {
      CallByNameV(C, "AddItem", {Value(line)});
      continue;
    }
    const std::int64_t n = AsLong(box->Property("ListCount"));
    // Control bytes of the file are shown as blanks.
    for (char& ch : line) {
      if (static_cast<unsigned char>(ch) < 32 || ch == 127) ch = ' ';
    }
    box->Image().PutText(0, static_cast<int>(n), line, TextStyle{box->fore_color});
    box->SetProperty("List" + std::to_string(n), Value(line));
    box->SetProperty("ListCount", Value(n + 1));
  }
}

const MemberTable& KyListBox::Members() const {
  static const MemberTable table = [] {
    MemberTable m;
    m.Method<KyListBox>("AfficheFichier", [](KyListBox& k, std::span<Value> a) {
      if (a.size() < 2) throw KyError(kErrBadArgument, "Argument manquant", "AfficheFichier");
      k.AfficheFichier(AsObject(a[0]), AsText(a[1]));
      return Value{};
    });
    return m;
  }();
  return table;
}

}  // namespace ky
