// Markup and line cutting of message texts.
#include "ui/screen/message/markup.h"

#include <algorithm>
#include <cmath>

namespace ky::message {

namespace {

bool Chiffre(char c) { return c >= '0' && c <= '9'; }

// Whether a line may break at the blank rest[i]: not inside a number written with blanks between
// its groups of digits ("5 559.12").
bool Coupure(std::string_view rest, std::size_t i) {
  if (rest[i] != ' ') return false;
  return i == 0 || i + 1 >= rest.size() || !Chiffre(rest[i - 1]) || !Chiffre(rest[i + 1]);
}

// The length of the word that starts `rest` (up to the first blank a line may break at).
std::size_t LongueurMot(std::string_view rest) {
  for (std::size_t i = 1; i < rest.size(); ++i) {
    if (Coupure(rest, i)) return i;
  }
  return rest.size();
}

// Where a word too long for a line is best cut within `limit` characters: after its last folder
// separator, so that a path is cut between two of its names; npos when it has none.
std::size_t CoupureChemin(std::string_view rest, long limit) {
  for (long i = limit - 1; i >= 1; --i) {
    const char c = rest[static_cast<std::size_t>(i) - 1];
    if (c == '/' || c == '\\') return static_cast<std::size_t>(i);
  }
  return std::string_view::npos;
}

}  // namespace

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
      if (Coupure(rest, static_cast<std::size_t>(i))) {
        cut = static_cast<std::size_t>(i);
        break;
      }
    }
    const std::size_t mot = LongueurMot(rest.front() == ' ' ? rest.substr(1) : rest);
    const std::size_t chemin = CoupureChemin(rest, limit);
    if (cut != std::string_view::npos) {
      lines.emplace_back(rest.substr(0, cut));
      rest.remove_prefix(cut + 1);
      if (rest.empty()) break;  // the blank ended the text exactly at the edge
    } else if (first_line && limit < next &&
               (static_cast<long>(mot) <= next || chemin == std::string_view::npos)) {
      lines.emplace_back();  // not even one word fits in what is left of the line
      if (rest.front() == ' ') rest.remove_prefix(1);
    } else if (chemin != std::string_view::npos) {
      lines.emplace_back(rest.substr(0, chemin));
      rest.remove_prefix(chemin);
    } else {
      lines.emplace_back(rest.substr(0, static_cast<std::size_t>(limit)));
      rest.remove_prefix(static_cast<std::size_t>(limit));
    }
    limit = next;
    first_line = false;
  }
  return lines;
}

void DrawPiece(TextCanvas& canvas, std::string_view text, std::int32_t& lines, std::size_t glued) {
  if (text.empty()) return;
  // The characters glued to the last word stand in as blanks' opposites: the piece is cut as if
  // they ended it, then they are taken off again, so the word and what follows it stay together.
  std::string padded(text);
  padded.append(glued, 'x');
  // The room of a line, as a whole number of twips (ties to even), a little inside the picture.
  const double w = std::nearbyint(0.96 * canvas.Width());
  const double text_width = canvas.TextWidth(padded);
  const double per_twip = text_width > 0 ? static_cast<double>(padded.size()) / text_width : 0;
  // A line begun holds, besides its room, the blank put in front of it: the rest of the line is
  // counted from after that blank, as the room of a new line is.
  const double x = canvas.CurrentX();
  const double begun = x > 0 ? canvas.TextWidth(" ") : 0;
  const long first = static_cast<long>(std::floor((w - x + begun) * per_twip));
  const long next = static_cast<long>(std::floor(w * per_twip));
  std::vector<std::string> cut = CutText(padded, first, next);
  for (std::size_t drop = glued; drop > 0 && !cut.empty();) {
    std::string& last = cut.back();
    const std::size_t k = std::min(drop, last.size());
    last.resize(last.size() - k);
    drop -= k;
    if (drop > 0) cut.pop_back();
  }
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

std::string Literal(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '@' || c == '~' || c == '#' || c == kLiteral) out += kLiteral;
    out += c;
  }
  return out;
}

namespace {

constexpr std::string_view kMarkers = "@~#\x1E";

// The number of characters drawn from the start of `rest` up to its first blank: what follows
// the piece before it with no blank between, across markers.
std::size_t Glued(std::string_view rest) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < rest.size() && rest[i] != ' '; ++i) {
    if (rest[i] == kLiteral) {
      if (++i < rest.size()) ++n;
    } else if (kMarkers.find(rest[i]) == std::string_view::npos) {
      ++n;
    }
  }
  return n;
}

}  // namespace

void DrawMarkedText(TextCanvas& canvas, std::string_view text, std::int32_t& lines) {
  std::string piece;  // the text to draw in the current style, literal characters included
  while (true) {
    std::size_t k = text.find_first_of(kMarkers);
    if (k == std::string_view::npos) break;
    piece += text.substr(0, k);
    if (text[k] == kLiteral) {
      if (k + 1 < text.size()) piece += text[k + 1];
      text.remove_prefix(std::min(k + 2, text.size()));
      continue;
    }
    DrawPiece(canvas, piece, lines,
              piece.empty() || piece.back() == ' ' ? 0 : Glued(text.substr(k + 1)));
    piece.clear();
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
  piece += text;
  DrawPiece(canvas, piece, lines);
}

std::string StripMarkup(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == kLiteral) {
      if (i + 1 < text.size()) out += text[++i];
    } else if (c != '@' && c != '~' && c != '#') {
      out += c;
    }
  }
  return out;
}

}  // namespace ky::message
