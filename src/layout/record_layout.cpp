// The table's key parts read from their text, and the codec members of a file.
#include "layout/record_layout.h"

#include <charconv>

#include "platform/base/error.h"

namespace ky::layout {
namespace {

int ToInt(std::string_view s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars stops at the first character that is no digit, so the end is checked too and 12x is
  // refused. Refusing 0 keeps position 0 for the piece part alone.
  if (ec != std::errc() || p != s.data() + s.size() || v <= 0) {
    throw std::logic_error("layout: bad number in a key: " + std::string(s));
  }
  return v;
}

}  // namespace

// Takes one part per turn up to the next plus sign: L21:40:6+piece gives {21, 40, 6} then {0, 15,
// 0} at the default piece width. The from member stays 0, as the text has no way to set it.
std::vector<KeyPart> ParseKeyParts(std::string_view text, int pieceWidth) {
  std::vector<KeyPart> parts;
  while (!text.empty()) {
    const std::size_t plus = text.find('+');
    std::string_view part = text.substr(0, plus);
    // npos + 1 wraps to 0, so without this test the last part would be read again for ever.
    text = plus == std::string_view::npos ? std::string_view() : text.substr(plus + 1);
    if (part == "piece") {
      parts.push_back({0, pieceWidth, 0});
      continue;
    }
    const bool list = !part.empty() && part.front() == 'L';
    if (list) part.remove_prefix(1);
    const std::size_t colon = part.find(':');
    if (colon == std::string_view::npos) {
      throw std::logic_error("layout: bad key part: " + std::string(part));
    }
    KeyPart p{ToInt(part.substr(0, colon)), 0, 0};
    std::string_view rest = part.substr(colon + 1);
    if (list) {
      const std::size_t second = rest.find(':');
      if (second == std::string_view::npos) {
        throw std::logic_error("layout: a list key part needs its element width");
      }
      p.element = ToInt(rest.substr(second + 1));
      rest = rest.substr(0, second);
    }
    // A part without L that carries a third number fails here, since ToInt refuses the colon left
    // in rest.
    p.width = ToInt(rest);
    parts.push_back(p);
  }
  return parts;
}

void AddCodecMembers(MemberTable& table, std::string_view readMember, std::string_view writeMember,
                     std::function<void(Object&, std::int32_t)> read,
                     std::function<void(Object&, std::int32_t)> write) {
  // The function is moved into the lambda, so the member table's entry holds it for later calls.
  // The argument count is checked before args[0] is read.
  table.Add(readMember, [read = std::move(read)](Object& self, std::span<Value> args) -> Value {
    if (args.size() != 1) throw KyError(kErrBadArgument, "Nombre d'arguments invalide", "Lire");
    read(self, static_cast<std::int32_t>(AsLong(args[0])));
    return {};
  });
  table.Add(writeMember, [write = std::move(write)](Object& self, std::span<Value> args) -> Value {
    if (args.size() != 1) {
      // The origin reported is this fixed word, whatever name writeMember gives the member.
      throw KyError(kErrBadArgument, "Nombre d'arguments invalide", "Ecrire");
    }
    write(self, static_cast<std::int32_t>(AsLong(args[0])));
    return {};
  });
}

}  // namespace ky::layout
