// The in-memory test screen.
#include "platform/screen/memory_screen.h"

namespace ky {

MemoryScreen::MemoryScreen(int columns, int rows) : columns_(columns), rows_(rows) {
  shown_.cells = CellBuffer(columns, rows);
}

void MemoryScreen::Show(const Frame& frame) {
  shown_ = frame;
  ++show_count_;
}

std::optional<InputEvent> MemoryScreen::Poll(int /*timeout_ms*/) {
  if (queue_.empty()) return std::nullopt;
  InputEvent event = queue_.front();
  queue_.pop_front();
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
