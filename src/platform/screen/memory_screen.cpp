// The in-memory test screen.
#include "platform/screen/memory_screen.h"

namespace ky {

// Plays a scripted queue of input events and records what is shown, so that a run needs no
// terminal. Poll hands out the queued events in order and Show keeps a copy of the last frame,
// which it also searches for unconverted UTF-8.
MemoryScreen::MemoryScreen(int columns, int rows) : columns_(columns), rows_(rows) {
  shown_.cells = CellBuffer(columns, rows);
}

std::size_t FindUtf8InCp1252(std::string_view cp1252) {
  // Written as i + 1 < size so that an empty text, whose size less one would wrap round, ends the
  // loop at once.
  for (std::size_t i = 0; i + 1 < cp1252.size(); ++i) {
    const auto lead = static_cast<unsigned char>(cp1252[i]);
    const auto next = static_cast<unsigned char>(cp1252[i + 1]);
    if ((lead == 0xC2 || lead == 0xC3) && next >= 0x80 && next <= 0xBF) return i;
  }
  return std::string::npos;
}

void MemoryScreen::Show(const Frame& frame) {
  shown_ = frame;
  ++show_count_;
  // The first faulty row is kept for good; later frames are then not searched.
  if (!utf8_shown_.empty()) return;
  for (int r = 0; r < shown_.cells.Rows(); ++r) {
    const std::string row = RowBytes(r);
    if (FindUtf8InCp1252(row) != std::string::npos) {
      utf8_shown_ = row;
      return;
    }
  }
}

std::optional<InputEvent> MemoryScreen::Poll(int /*timeout_ms*/) {
  if (queue_.empty()) return std::nullopt;
  InputEvent event = queue_.front();
  queue_.pop_front();
  // The size changes when the event is taken, not when it is queued, so events queued before it
  // still meet the old size.
  if (const auto* resize = std::get_if<ResizeEvent>(&event)) {
    columns_ = resize->columns;
    rows_ = resize->rows;
  }
  return event;
}

void MemoryScreen::Type(std::string_view cp1252) {
  for (char c : cp1252) Push(KeyForChar(static_cast<unsigned char>(c)));
}

std::string MemoryScreen::Dump() const {
  std::string out;
  for (int r = 0; r < shown_.cells.Rows(); ++r) out += RowText(r) + "\n";
  return out;
}

}  // namespace ky
