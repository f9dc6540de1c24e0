// Help files: any document gives lines, and wrapped lines fit their width.
#include <string>

#include "fuzz/harness.h"
#include "ui/screen/dialogs/KyAide.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ky;
  if (size > 65536) return 0;
  const std::string rtf = fuzz::Text(data, size);
  const std::vector<HelpLine> lines = KyAide::RtfDocument(rtf);
  KY_FUZZ_CHECK(KyAide::RtfLines(rtf).size() == lines.size());
  for (int width : {1, 13, 60}) {
    for (const HelpLine& l : KyAide::Wrap(lines, width)) {
      KY_FUZZ_CHECK(static_cast<int>(l.text.size()) <= width);
    }
  }
  return 0;
}
