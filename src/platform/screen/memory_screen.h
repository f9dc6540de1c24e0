// The in-memory screen of the tests: a scripted queue of input events, and the last frame shown
// with its caret, read back as rows of text, cells and attributes.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "platform/screen/screen.h"

namespace ky {

class MemoryScreen : public Screen {
 public:
  MemoryScreen(int columns, int rows);

  int Columns() const override { return columns_; }
  int Rows() const override { return rows_; }
  void Show(const Frame& frame) override;
  std::optional<InputEvent> Poll(int timeout_ms) override;

  // --- Script ---
  void Push(const InputEvent& event) { queue_.push_back(event); }
  // A key (key-down only): Key(kd.F5(), kShift).
  void Key(int vk, int shift = 0) { Push(KeyEvent{vk, shift, -1}); }
  // Typed CP1252 text: one keystroke (key-down and key-press) per byte.
  void Type(std::string_view cp1252);
  void Click(int column, int row, int button = 1, bool double_click = false) {
    Push(MouseEvent{column, row, button, double_click});
  }
  // The terminal takes a new size when this event is taken.
  void ResizeTo(int columns, int rows) { Push(ResizeEvent{columns, rows}); }
  void RequestClose() { Push(CloseEvent{}); }
  std::size_t Pending() const { return queue_.size(); }

  // --- What is shown ---
  const Frame& Shown() const { return shown_; }
  int ShowCount() const { return show_count_; }
  void Beep() override { ++beeps_; }
  int Beeps() const { return beeps_; }
  std::string RowText(int row) const { return shown_.cells.RowText(row); }    // UTF-8
  std::string RowBytes(int row) const { return shown_.cells.RowBytes(row); }  // CP1252
  const Cell& CellAt(int column, int row) const { return shown_.cells.At(column, row); }
  const CaretState& Caret() const { return shown_.caret; }
  // Every row as shown, one per line (for failure messages and golden files).
  std::string Dump() const;
  // The first row ever shown holding UTF-8 text taken for CP1252 ("Ã©" for "é"): a text that
  // missed its conversion. Empty while none was shown.
  const std::string& Utf8Shown() const { return utf8_shown_; }

 private:
  int columns_;
  int rows_;
  std::deque<InputEvent> queue_;
  Frame shown_;
  int show_count_ = 0;
  int beeps_ = 0;
  std::string utf8_shown_;
};

// Where `cp1252` holds a lead byte of UTF-8's accented letters ("Ã", "Â") followed by a
// continuation byte, std::string::npos when nowhere.
std::size_t FindUtf8InCp1252(std::string_view cp1252);

}  // namespace ky
