// The help files' rich text read into lines of CP1252 text with their bold characters: groups,
// control words and symbols are interpreted, destinations that hold no text are skipped, and a
// file that is not rich text at all is shown line by line as it is.
#include <algorithm>
#include <cctype>
#include <cstdint>

#include "platform/base/cp1252.h"
#include "ui/screen/dialogs/KyAide.h"

namespace ky {
namespace {

// Destinations whose content is not part of the document's text.
constexpr std::string_view kSkipped[] = {"fonttbl",
                                         "colortbl",
                                         "stylesheet",
                                         "info",
                                         "pict",
                                         "object",
                                         "header",
                                         "headerl",
                                         "headerr",
                                         "headerf",
                                         "footer",
                                         "footerl",
                                         "footerr",
                                         "footerf",
                                         "listtable",
                                         "fldinst",
                                         "listoverridetable",
                                         "generator",
                                         "revtbl",
                                         "rsidtbl",
                                         "themedata",
                                         "colorschememapping",
                                         "datastore",
                                         "latentstyles",
                                         "xmlnstbl",
                                         "footnote"};

// Control words that stand for one CP1252 character.
struct Symbol {
  std::string_view word;
  char ch;
};
constexpr Symbol kSymbols[] = {{"emdash", '\x97'},    {"endash", '\x96'}, {"bullet", '\x95'},
                               {"lquote", '\x91'},    {"rquote", '\x92'}, {"ldblquote", '\x93'},
                               {"rdblquote", '\x94'}, {"emspace", ' '},   {"enspace", ' '},
                               {"qmspace", ' '}};

// What a group carries to its inner groups and gets back when they end.
struct GroupState {
  bool skip = false;
  bool bold = false;
  int unicode_skip = 1;  // characters that follow a \u character as its stand-in
};

// A Unicode character as CP1252; '?' when CP1252 has no place for it.
char FromUnicode(long u) {
  if (u < 0) u += 65536;
  if (u < 0x80) return u < 32 ? ' ' : static_cast<char>(u);
  std::string utf8;
  if (u < 0x800) {
    utf8 = {static_cast<char>(0xC0 | (u >> 6)), static_cast<char>(0x80 | (u & 0x3F))};
  } else if (u < 0x10000) {
    utf8 = {static_cast<char>(0xE0 | (u >> 12)), static_cast<char>(0x80 | ((u >> 6) & 0x3F)),
            static_cast<char>(0x80 | (u & 0x3F))};
  } else {
    return '?';
  }
  const std::string cp = Utf8ToCp1252(utf8);
  return cp.size() == 1 ? cp[0] : '?';
}

class RtfReader {
 public:
  explicit RtfReader(std::string_view rtf) : rtf_(rtf) {}

  std::vector<HelpLine> Read() {
    lines_.assign(1, HelpLine{});
    groups_.assign(1, GroupState{});
    while (i_ < rtf_.size()) Step();
    while (lines_.size() > 1 && lines_.back().text.empty()) lines_.pop_back();
    return std::move(lines_);
  }

 private:
  GroupState& State() { return groups_.back(); }

  void Put(char ch) {
    if (State().skip) return;
    if (pending_skip_ > 0) {  // the stand-in of the last \u character
      --pending_skip_;
      return;
    }
    // Control bytes are never shown: a raw tab or the like is a blank.
    if (static_cast<unsigned char>(ch) < 32 || ch == '\x7F') ch = ' ';
    lines_.back().text += ch;
    lines_.back().bold.push_back(State().bold);
  }

  void NewLine() {
    if (State().skip) return;
    lines_.emplace_back();
  }

  void Step() {
    const char ch = rtf_[i_];
    if (ch == '{') {
      groups_.push_back(State());
      pending_skip_ = 0;
      ++i_;
    } else if (ch == '}') {
      if (groups_.size() > 1) groups_.pop_back();
      pending_skip_ = 0;
      ++i_;
    } else if (ch == '\r' || ch == '\n') {
      ++i_;  // line ends of the file are no text
    } else if (ch == '\\') {
      ++i_;
      Control();
    } else {
      Put(ch);
      ++i_;
    }
  }

  // After a backslash: a control symbol or a control word with its optional number.
  void Control() {
    if (i_ >= rtf_.size()) return;
    const char c = rtf_[i_];
    if (c == '\\' || c == '{' || c == '}') {
      Put(c);
      ++i_;
      return;
    }
    if (c == '\'') {
      ++i_;
      Hex();
      return;
    }
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++i_;
      if (c == '*') {
        State().skip = true;  // a destination this reader may not know: not text
      } else if (c == '~') {
        Put(' ');
      } else if (c == '_') {
        Put('-');
      } else if (c == '\r' || c == '\n') {
        NewLine();  // a backslash before a line end is a paragraph
      }
      return;  // \- (optional hyphen) and the others show nothing
    }
    std::string word;
    while (i_ < rtf_.size() && std::isalpha(static_cast<unsigned char>(rtf_[i_])) &&
           word.size() < 32) {
      word += rtf_[i_++];
    }
    while (i_ < rtf_.size() && std::isalpha(static_cast<unsigned char>(rtf_[i_]))) ++i_;
    bool has_number = false;
    bool negative = false;
    std::int64_t number = 0;
    if (i_ < rtf_.size() && rtf_[i_] == '-') {
      negative = true;
      ++i_;
    }
    while (i_ < rtf_.size() && std::isdigit(static_cast<unsigned char>(rtf_[i_]))) {
      has_number = true;
      // Numbers are 16-bit in rich text: longer ones are kept within bounds, never overflowed.
      number = std::min<std::int64_t>(number * 10 + (rtf_[i_] - '0'), 1'000'000'000);
      ++i_;
    }
    if (negative) number = -number;
    if (i_ < rtf_.size() && rtf_[i_] == ' ') ++i_;  // the blank ending a word belongs to it
    Word(word, has_number, number);
  }

  void Hex() {
    auto digit = [&](std::size_t k) -> int {
      if (k >= rtf_.size()) return -1;
      const char h = rtf_[k];
      if (h >= '0' && h <= '9') return h - '0';
      if (h >= 'a' && h <= 'f') return h - 'a' + 10;
      if (h >= 'A' && h <= 'F') return h - 'A' + 10;
      return -1;
    };
    // A damaged escape shows nothing; what follows its valid digits is read as usual.
    const int hi = digit(i_);
    if (hi < 0) return;
    ++i_;
    const int lo = digit(i_);
    if (lo < 0) return;
    ++i_;
    Put(static_cast<char>(hi * 16 + lo));
  }

  void Word(const std::string& word, bool has_number, std::int64_t number) {
    if (word == "bin") {
      // Binary data of a picture or object: never text.
      i_ += static_cast<std::size_t>(
          std::clamp<std::int64_t>(number, 0, static_cast<std::int64_t>(rtf_.size() - i_)));
      return;
    }
    if (std::find(std::begin(kSkipped), std::end(kSkipped), word) != std::end(kSkipped)) {
      State().skip = true;
      return;
    }
    if (word == "b") {
      State().bold = !has_number || number != 0;
    } else if (word == "plain") {
      State().bold = false;
    } else if (word == "uc") {
      State().unicode_skip = static_cast<int>(std::clamp<std::int64_t>(number, 0, 8));
    } else if (word == "u" && has_number) {
      Put(FromUnicode(static_cast<long>(std::clamp<std::int64_t>(number, -32768, 65535))));
      pending_skip_ = State().unicode_skip;
    } else if (word == "par" || word == "line" || word == "page" || word == "sect" ||
               word == "row") {
      NewLine();
    } else if (word == "tab") {
      for (int k = 0; k < 4; ++k) Put(' ');
    } else if (word == "cell") {
      Put(' ');
    } else {
      for (const Symbol& s : kSymbols) {
        if (word == s.word) Put(s.ch);
      }
    }
  }

  std::string_view rtf_;
  std::size_t i_ = 0;
  std::vector<HelpLine> lines_;
  std::vector<GroupState> groups_;
  int pending_skip_ = 0;
};

}  // namespace

std::vector<HelpLine> KyAide::RtfDocument(const std::string& rtf) {
  std::size_t start = 0;
  while (start < rtf.size() && std::isspace(static_cast<unsigned char>(rtf[start]))) ++start;
  if (rtf.compare(start, 5, "{\\rtf") == 0) return RtfReader(rtf).Read();
  // Not rich text: the lines of the file as they are.
  std::vector<HelpLine> lines(1);
  for (char ch : rtf) {
    if (ch == '\n') {
      lines.emplace_back();
      continue;
    }
    if (ch == '\r') continue;
    if (static_cast<unsigned char>(ch) < 32 || ch == '\x7F') ch = ' ';
    lines.back().text += ch;
    lines.back().bold.push_back(false);
  }
  while (lines.size() > 1 && lines.back().text.empty()) lines.pop_back();
  return lines;
}

std::vector<std::string> KyAide::RtfLines(const std::string& rtf) {
  std::vector<std::string> text;
  for (HelpLine& line : RtfDocument(rtf)) text.push_back(std::move(line.text));
  return text;
}

std::vector<HelpLine> KyAide::Wrap(const std::vector<HelpLine>& lines, int width) {
  width = std::max(width, 1);
  std::vector<HelpLine> out;
  for (const HelpLine& line : lines) {
    std::size_t pos = 0;
    const std::size_t n = line.text.size();
    if (n == 0) out.emplace_back();
    while (pos < n) {
      std::size_t end = std::min(n, pos + static_cast<std::size_t>(width));
      if (end < n) {
        // Break after the last blank that fits; a word longer than the line is cut.
        std::size_t blank = line.text.rfind(' ', end);
        if (blank != std::string::npos && blank > pos) end = blank;
      }
      HelpLine part;
      part.text = line.text.substr(pos, end - pos);
      part.bold.assign(line.bold.begin() + static_cast<std::ptrdiff_t>(pos),
                       line.bold.begin() + static_cast<std::ptrdiff_t>(end));
      while (!part.text.empty() && part.text.back() == ' ' && end < n) {
        part.text.pop_back();
        part.bold.pop_back();
      }
      out.push_back(std::move(part));
      pos = end;
      // The blanks where a line was broken do not start the next one.
      while (pos < n && line.text[pos] == ' ') ++pos;
    }
  }
  return out;
}

}  // namespace ky
