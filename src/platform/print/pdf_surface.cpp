// The PDF pages: cairo's PDF surface, with cairo's own text (the "toy" font interface resolved
// by fontconfig) measured and drawn in points.
#include "platform/print/pdf_surface.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/safe_files.h"

namespace ky::print {
namespace {

// A point is 1/72 inch and a twip 1/1440, so every length handed to cairo goes through this
// divisor: a 360-twip margin becomes 18 points. Font sizes are already in points and are passed on
// unconverted.
constexpr double kTwipsPerPoint = 20;
// Printer pixels for the pen width of rules: 300 to the inch.
constexpr double kTwipsPerPrinterPixel = 1440.0 / 300.0;

double Pt(double twips) { return twips / kTwipsPerPoint; }

// Red sits in the lowest byte, then green, then blue, so 0x0000FF is pure red. Negative colours
// mean "draw nothing" and are turned away by Line and FillRect before they get here.
void SetRgb(cairo_t* cr, Rgb colour) {
  cairo_set_source_rgb(cr, (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                       ((colour >> 16) & 0xFF) / 255.0);
}

// Works byte by byte on CP1252 text, so it must run before any conversion to UTF-8, where one
// letter may take several bytes.
std::string Lower(std::string s) {
  for (char& ch : s) ch = static_cast<char>(Cp1252Lower(static_cast<unsigned char>(ch)));
  return s;
}

// cairo and fontconfig keep the fonts they found for the life of the process; they are given
// back at its end, so that a leak checker sees only real leaks.
void ReleaseFontCachesAtExit() {
  // The initialiser of a function-local static runs once, so the exit handler is registered a
  // single time however many surfaces are built. Inside it cairo goes first, because its cached
  // fonts still hold fontconfig objects when FcFini runs.
  static const bool registered = [] {
    std::atexit([] {
      cairo_debug_reset_static_data();
      FcFini();
    });
    return true;
  }();
  (void)registered;
}

}  // namespace

// The fonts met and the widths of the texts measured in each.
struct PdfSurface::Measures {
  std::vector<Font> fonts;  // by number; underline is not part of a font here
  std::vector<cairo_font_extents_t> extents;
  // An index into both fonts and extents, which grow together. It is -1 until a font has been
  // selected, and ApplyFont sets it before TextWidth or Print uses it.
  int selected = -1;                               // the font selected on cairo
  std::unordered_map<std::string, double> widths;  // font number, then the text: points
  std::string key;  // the key being looked up (its memory kept from one text to the next)
  // When the table reaches this size TextWidth empties it whole rather than evicting single
  // entries. That costs only repeated measuring, and it bounds memory in a long document of
  // ever-changing texts.
  static constexpr std::size_t kMaxWidths = 16384;
};

// Rules waiting for the end of the page, and where each may be continued: a vertical rule at its
// lower end, a horizontal one at its right end (in hundredths of twips).
struct PdfSurface::Rules {
  struct Segment {
    double x1, y1, x2, y2;
    int pen;  // DrawWidth
    Rgb colour;
  };
  // Coordinates are whole hundredths of a twip so that they can be compared and hashed exactly:
  // positions summed in different ways, such as 0.1 + 0.2 and 0.3, both give 30. Pen and colour
  // belong to the key, so a rule is continued only by one of the same look.
  struct End {
    bool vertical;
    long long across, along;
    int pen;
    Rgb colour;
    bool operator==(const End&) const = default;
  };
  struct EndHash {
    std::size_t operator()(const End& e) const {
      std::size_t h = std::hash<long long>()(e.across) * 1000003u;
      h ^= std::hash<long long>()(e.along) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
      h ^= static_cast<std::size_t>(e.pen) * 31u + static_cast<std::size_t>(e.colour) * 131u +
           (e.vertical ? 7u : 0u);
      return h;
    }
  };
  std::vector<Segment> pending;
  // Maps the free end of a rule to its index in pending. The indices hold only while pending keeps
  // its order, which is why both containers are emptied together once the rules are stroked.
  std::unordered_map<End, std::size_t, EndHash> ends;
};

namespace {

long long Hundredths(double twips) { return std::llround(twips * 100); }

}  // namespace

struct PdfSurface::Cairo {
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  int fd = -1;  // the document's file, written by cairo through Write
  // The order matters: destroying the surface may still make cairo write its last bytes through
  // Write, so the descriptor is closed last.
  ~Cairo() {
    if (cr != nullptr) cairo_destroy(cr);
    if (surface != nullptr) cairo_surface_destroy(surface);
    if (fd >= 0) ::close(fd);
  }
  static cairo_status_t Write(void* self, const unsigned char* data, unsigned int length) {
    const int out = static_cast<Cairo*>(self)->fd;
    // write may accept fewer bytes than asked, so the loop advances until nothing is left. An
    // interrupted call is retried, while a result of 0 counts as an error, since retrying it could
    // loop for ever.
    while (length > 0) {
      const ssize_t n = ::write(out, data, length);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return CAIRO_STATUS_WRITE_ERROR;
      data += n;
      length -= static_cast<unsigned int>(n);
    }
    return CAIRO_STATUS_SUCCESS;
  }
};

// The comparison ignores case, so "ARIAL" and "Arial" both give Liberation Sans, as does an empty
// name. Other names go to fontconfig in their original case, converted to UTF-8 as cairo expects.
std::string PdfSurface::FamilyOf(const std::string& name) {
  const std::string n = Lower(name);
  if (n.empty() || n == "arial" || n == "helvetica" || n == "ms sans serif") {
    return "Liberation Sans";
  }
  if (n == "courier" || n == "courier new" || n == "lucida console") return "Liberation Mono";
  if (n == "times" || n == "times new roman") return "Liberation Serif";
  return Cp1252ToUtf8(name);
}

PdfSurface::PdfSurface(const std::string& path, const Printer& printer, bool landscape)
    : c_(std::make_unique<Cairo>()),
      rules_(std::make_unique<Rules>()),
      measures_(std::make_unique<Measures>()),
      path_(path) {
  ReleaseFontCachesAtExit();
  origin_x_ = printer.OriginX(landscape);
  origin_y_ = printer.OriginY(landscape);
  // Created new by this program, never through a link planted at its name: cairo writes to
  // the file opened here.
  c_->fd = CreateNew(path);
  if (c_->fd < 0) {
    // errno is saved at once because the calls that build the message may change it.
    const int err = errno;
    std::string why = RefusedFileText(path, err);
    if (why.empty())
      why = "Impossible de créer le document "_cp + path + " : " + std::strerror(err);
    c_.reset();
    throw KyError(kErrDeviceIo, why, "Impression");
  }
  // The raw Cairo pointer becomes the stream's closure, so that object must stay at the same
  // address until the surface is finished. The page size is the whole paper, already turned for
  // landscape; margins come in later through the origin added to each coordinate.
  c_->surface = cairo_pdf_surface_create_for_stream(&Cairo::Write, c_.get(),
                                                    Pt(printer.PaperWidth(landscape)),
                                                    Pt(printer.PaperHeight(landscape)));
  if (cairo_surface_status(c_->surface) != CAIRO_STATUS_SUCCESS) {
    std::string why = cairo_status_to_string(cairo_surface_status(c_->surface));
    c_.reset();
    throw KyError(kErrDeviceIo, "Impossible de créer le document "_cp + path + " : " + why,
                  "Impression");
  }
  c_->cr = cairo_create(c_->surface);
  // Selects and measures the starting font right away, so the tables already hold an entry before
  // the first text.
  ApplyFont();
}

PdfSurface::~PdfSurface() {
  // An exception leaving a destructor would end the program, so a write failure at this point is
  // swallowed.
  try {
    EndDocument();
  } catch (...) {
    // the owner ends the document itself to hear of a failure
  }
}

// Brings cairo's font in line with the surface's current one. The font is looked up by value; a
// new one is selected, measured and stored, while a known one is reselected only if another is
// active. Both paths leave m.selected naming the current font, on which TextWidth and Print rely.
void PdfSurface::ApplyFont() {
  Measures& m = *measures_;
  Font f = CurrentFont();
  // Underlining changes neither widths nor extents, so it is cleared to let underlined and plain
  // text share one entry.
  f.underline = false;
  if (f.size <= 0) f.size = 9;
  int n = 0;
  while (n < static_cast<int>(m.fonts.size()) && !(m.fonts[n] == f)) ++n;
  if (n == static_cast<int>(m.fonts.size())) {
    // Font numbers must fit the single byte that opens a width key, so 255 is the highest.
    // Resetting the fonts alone would leave old widths under reused numbers; the whole structure
    // is replaced instead.
    if (n > 255) {  // a program that never stops changing fonts: start the table anew
      m = Measures{};
      n = 0;
    }
    m.fonts.push_back(f);
    m.extents.emplace_back();
    m.selected = -1;
    const std::string family = FamilyOf(f.name);
    cairo_select_font_face(c_->cr, family.c_str(),
                           f.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           f.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(c_->cr, f.size);
    cairo_font_extents(c_->cr, &m.extents[n]);
    m.selected = n;
    return;
  }
  if (m.selected == n) return;
  const std::string family = FamilyOf(f.name);
  cairo_select_font_face(c_->cr, family.c_str(),
                         f.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         f.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(c_->cr, f.size);
  m.selected = n;
}

double PdfSurface::TextWidth(const std::string& text) {
  if (ended_) return 0;
  ApplyFont();
  Measures& m = *measures_;
  // The first byte is the font number and the rest is the text, so the same text in two fonts has
  // two entries. Widths are stored in points and converted to twips on return.
  m.key.assign(1, static_cast<char>(m.selected));
  m.key += text;
  auto found = m.widths.find(m.key);
  if (found != m.widths.end()) return found->second * kTwipsPerPoint;
  const std::string utf8 = Cp1252ToUtf8(text);
  cairo_text_extents_t ext;
  // x_advance is used rather than the ink width because it counts leading and trailing spaces,
  // which the next text must start after.
  cairo_text_extents(c_->cr, utf8.c_str(), &ext);
  if (m.widths.size() >= Measures::kMaxWidths) m.widths.clear();
  m.widths.emplace(m.key, ext.x_advance);
  return ext.x_advance * kTwipsPerPoint;
}

void PdfSurface::Print(const std::string& text) {
  if (ended_) return;
  const double advance = TextWidth(text) / kTwipsPerPoint;  // selects the font too
  cairo_t* cr = c_->cr;
  const cairo_font_extents_t& fe = measures_->extents[measures_->selected];
  const std::string utf8 = Cp1252ToUtf8(text);
  const double x = Pt(origin_x_ + CurrentX());
  const double top = Pt(origin_y_ + CurrentY());
  SetRgb(cr, TextColour());
  // The current position is the top of the text, but cairo places text on its baseline, hence the
  // added ascent.
  cairo_move_to(cr, x, top + fe.ascent);
  cairo_show_text(cr, utf8.c_str());
  if (CurrentFont().underline) {
    const double y = top + fe.ascent + fe.descent / 2;
    // The thickness is 1/18 of the font size and at least half a point: 9-point text gets 0.5,
    // 18-point text gets 1.
    cairo_set_line_width(cr, std::max(0.5, CurrentFont().size / 18.0));
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + advance, y);
    cairo_stroke(cr);
  }
  // Moves the position to the end of the text, so successive calls print side by side on one line.
  SetPosition(CurrentX() + advance * kTwipsPerPoint, CurrentY());
}

void PdfSurface::Line(double x1, double y1, double x2, double y2, Rgb colour) {
  if (ended_ || colour < 0) return;
  // Straight rules are compared exactly and put in top-to-bottom or left-to-right order, so the
  // second point is the end that can be continued. A zero-length line counts as vertical. Slanted
  // lines are queued without being joined.
  const bool vertical = x1 == x2;
  const bool horizontal = y1 == y2;
  if (vertical && y2 < y1) std::swap(y1, y2);
  if (horizontal && !vertical && x2 < x1) std::swap(x1, x2);
  Rules& r = *rules_;
  const int pen = DrawWidth();
  if (vertical || horizontal) {
    // Looks for a pending rule ending where this one starts. With a vertical rule at x 1000 from 0
    // to 240, the stored end is (100000, 24000); a rule from 240 to 480 finds it, stretches that
    // segment to 480 and files it again under 48000.
    const Rules::End start{vertical, Hundredths(vertical ? x1 : y1), Hundredths(vertical ? y1 : x1),
                           pen, colour};
    auto found = r.ends.find(start);
    if (found != r.ends.end()) {
      const std::size_t i = found->second;
      r.ends.erase(found);
      if (vertical) {
        r.pending[i].y2 = y2;
      } else {
        r.pending[i].x2 = x2;
      }
      r.ends[Rules::End{vertical, start.across, Hundredths(vertical ? y2 : x2), pen, colour}] = i;
      return;
    }
    r.ends[Rules::End{vertical, start.across, Hundredths(vertical ? y2 : x2), pen, colour}] =
        r.pending.size();
  }
  r.pending.push_back({x1, y1, x2, y2, pen, colour});
}

void PdfSurface::StrokeRules() {
  Rules& r = *rules_;
  if (r.pending.empty()) return;
  // Sorting brings equal pens and colours together so that each group takes one stroke call. It
  // also invalidates the indices in ends, which are not read again before being cleared.
  std::stable_sort(r.pending.begin(), r.pending.end(),
                   [](const Rules::Segment& a, const Rules::Segment& b) {
                     return a.pen != b.pen ? a.pen < b.pen : a.colour < b.colour;
                   });
  cairo_t* cr = c_->cr;
  // Square caps extend each rule by half its width, so rules meeting at a corner fill it instead
  // of leaving a notch.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  for (std::size_t i = 0; i < r.pending.size();) {
    const int pen = r.pending[i].pen;
    const Rgb colour = r.pending[i].colour;
    SetRgb(cr, colour);
    cairo_set_line_width(cr, Pt(pen * kTwipsPerPrinterPixel));
    for (; i < r.pending.size() && r.pending[i].pen == pen && r.pending[i].colour == colour; ++i) {
      const Rules::Segment& s = r.pending[i];
      cairo_move_to(cr, Pt(origin_x_ + s.x1), Pt(origin_y_ + s.y1));
      cairo_line_to(cr, Pt(origin_x_ + s.x2), Pt(origin_y_ + s.y2));
    }
    cairo_stroke(cr);
  }
  r.pending.clear();
  r.ends.clear();
}

void PdfSurface::FillRect(double x1, double y1, double x2, double y2, Rgb colour) {
  if (ended_ || colour < 0) return;
  cairo_t* cr = c_->cr;
  SetRgb(cr, colour);
  // The corners may come in any order: the smaller coordinates give the origin and the absolute
  // differences the size. The fill is painted at once, so a later band covers earlier text,
  // whereas rules wait for the page end.
  cairo_rectangle(cr, Pt(origin_x_ + std::min(x1, x2)), Pt(origin_y_ + std::min(y1, y2)),
                  Pt(std::fabs(x2 - x1)), Pt(std::fabs(y2 - y1)));
  cairo_fill(cr);
}

void PdfSurface::DrawPicture(const CellBuffer& picture, double x, double y) {
  if (ended_) return;
  // A picture of cells: each cell's background as a band, its character in a fixed pitch.
  const Font saved = CurrentFont();
  const Rgb saved_colour = TextColour();
  const double saved_x = CurrentX(), saved_y = CurrentY();
  SetFontName("Courier New");
  SetFontSize(9);
  SetBold(false);
  SetItalic(false);
  SetUnderline(false);
  for (int r = 0; r < picture.Rows(); ++r) {
    for (int col = 0; col < picture.Columns(); ++col) {
      const Cell& cell = picture.At(col, r);
      const double cx = x + col * metrics::kTwipsPerColumn;
      const double cy = y + r * metrics::kTwipsPerRow;
      if (cell.back != kWhite) {
        FillRect(cx, cy, cx + metrics::kTwipsPerColumn, cy + metrics::kTwipsPerRow, cell.back);
      }
      if (cell.ch != ' ') {
        SetTextColour(cell.fore);
        SetBold(cell.bold);
        // Each character is placed from its column and row, not from where the previous Print
        // stopped, so the grid holds even if a glyph's advance differs from the column width.
        SetPosition(cx, cy);
        Print(std::string(1, static_cast<char>(cell.ch)));
      }
    }
  }
  SetFontName(saved.name);
  SetFontSize(saved.size);
  SetBold(saved.bold);
  SetItalic(saved.italic);
  SetUnderline(saved.underline);
  SetTextColour(saved_colour);
  SetPosition(saved_x, saved_y);
}

void PdfSurface::NewPage() {
  if (ended_) return;
  // The waiting rules belong to the page being closed, so they must be stroked before cairo emits
  // it.
  StrokeRules();
  cairo_show_page(c_->cr);
  ++pages_;
}

void PdfSurface::EndDocument() {
  if (ended_ || !c_) return;
  // Set before any work, so a failure is not retried by the destructor, and drawing calls return
  // early instead of using the cairo objects released below.
  ended_ = true;
  StrokeRules();
  cairo_show_page(c_->cr);
  // Finishing makes cairo write the rest of the document, so the status is read only afterwards
  // and the descriptor must still be open.
  cairo_surface_finish(c_->surface);
  cairo_status_t st = cairo_surface_status(c_->surface);
  // Some file systems report a failed write only on close, so its result counts too, unless cairo
  // already has an error. Swapping in -1 keeps the Cairo destructor from closing the descriptor a
  // second time.
  if (::close(std::exchange(c_->fd, -1)) != 0 && st == CAIRO_STATUS_SUCCESS) {
    st = CAIRO_STATUS_WRITE_ERROR;
  }
  c_.reset();
  if (st != CAIRO_STATUS_SUCCESS) {
    throw KyError(
        kErrDeviceIo,
        "Impossible d'écrire le document "_cp + path_ + " : " + cairo_status_to_string(st),
        "Impression");
  }
}

}  // namespace ky::print
