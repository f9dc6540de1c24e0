// Markup and line cutting of message texts.
#include "ui/screen/message/markup.h"

#include <algorithm>
#include <cmath>

namespace ky::message {

std::vector<std::string> CutText(std::string_view text, long first, long next) {
  std::vector<std::string> lines;
  next = std::max(next, 1L);  // a picture narrower than one character still takes one a line
  long limit = std::clamp(first, 0L, next);
  bool first_line = true;
  std::string_view rest = text;
  while (true) {
    if (static_cast<long>(rest.size()) <= limit) {
      lines.emplace_back(rest);
      break;
    }
    std::size_t cut = std::string_view::npos;
    for (long i = limit; i >= 1; --i) {
      if (rest[static_cast<std::size_t>(i)] == ' ') {
        cut = static_cast<std::size_t>(i);
        break;
      }
    }
    if (cut != std::string_view::npos) {
      lines.emplace_back(rest.substr(0, cut));
      rest.remove_prefix(cut + 1);
      if (rest.empty()) break;  // the blank ended the text exactly at the edge
    } else if (first_line && limit < next) {
      lines.emplace_back();  // not even one word fits in what is left of the line
      if (rest.front() == ' ') rest.remove_prefix(1);
    } else {
      lines.emplace_back(rest.substr(0, static_cast<std::size_t>(limit)));
      rest.remove_prefix(static_cast<std::size_t>(limit));
    }
    limit = next;
    first_line = false;
  }
  return lines;
}

void DrawPiece(TextCanvas& canvas, std::string_view text, std::int32_t& lines) {
  if (text.empty()) return;
  // The room of a line, as a whole number of twips (ties to even), a little inside the picture.
  const double w = std::nearbyint(0.96 * canvas.Width());
  const double text_width = canvas.TextWidth(text);
  const double per_twip = text_width > 0 ? static_cast<double>(text.size()) / text_width : 0;
  const long first = static_cast<long>(std::floor((w - canvas.CurrentX()) * per_twip));
  const long next = static_cast<long>(std::floor(w * per_twip));
  std::vector<std::string> cut = CutText(text, first, next);
  for (std::size_t i = 0; i < cut.size(); ++i) {
    if (canvas.CurrentX() == 0) {
      canvas.Print(" " + cut[i]);
    } else {
      canvas.Print(cut[i]);
    }
    if (i + 1 < cut.size()) {
      canvas.EndLine();
      ++lines;
    }
  }
}

void DrawMarkedText(TextCanvas& canvas, std::string_view text, std::int32_t& lines) {
  while (true) {
    std::size_t k = text.find_first_of("@~#");
    if (k == std::string_view::npos) break;
    DrawPiece(canvas, text.substr(0, k), lines);
    switch (text[k]) {
      case '@':
        canvas.SetBold(!canvas.Bold());
        break;
      case '~':
        canvas.SetItalic(!canvas.Italic());
        break;
      default:
        canvas.SetBold(false);
        canvas.SetItalic(false);
        break;
    }
    text.remove_prefix(k + 1);
  }
  DrawPiece(canvas, text, lines);
}

std::string StripMarkup(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != '@' && c != '~' && c != '#') out += c;
  }
  return out;
}

}  // namespace ky::message
