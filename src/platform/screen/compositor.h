// Paints windows and their visible controls into one frame. Positions in twips snap to cells:
// column floor(x / 120 + 0.5), row floor(y / 240 + 0.5); a control covers the cells between its
// snapped edges, clipped to its container's inner area. A picture whose property "DecalageImage"
// holds a whole number n shows its image from its column n on (moved n columns to the left),
// except its first "ColonnesFixes" columns, which stay in place.
#pragma once

#include <vector>

#include "platform/screen/control.h"
#include "platform/screen/screen.h"

namespace ky {

// Paints `windows` (back to front) into a frame of the given size.
Frame Compose(const std::vector<ControlRef>& windows, int columns, int rows);

// Paints one control (and its subtree) into `cells`, clipped to `clip`; a visible caret met on
// the way is recorded in `caret`.
void PaintControl(Control& control, CellBuffer& cells, const CellRect& clip, CaretState& caret);

// The value a click gives a vertical scroll bar (Min, Max, Valeur properties): the arrow cells at
// either end step by one, a cell of the track between them takes the value at that place.
// `row` is the cell row inside the bar, from 0; the bar is `rows` cells high.
std::int64_t ScrollBarValueAt(const Control& bar, int row, int rows);

// A caption without its accelerator marks ("&Ok" → "Ok", "&&" → "&").
std::string PlainCaption(std::string_view caption);

// A caption of parts joined by " - " made to fit `room` cells: the middle parts go first, from
// the left, so that the first part (the screen) and the last (the company) stay; then the
// working date that ends the first part (" au 14/12/2026") goes whole; then the first part is
// shortened, ending with "…"; a caption that fits is unchanged.
std::string FitCaption(std::string caption, int room);

// Puts `caret` (a child of `window`) on the first letter of a button's caption, where the
// compositor draws it: placed in screen cells, then back into the window's twips; shows it.
void PutCaretOnCaption(Control& caret, const Control& button, const Control& window);

}  // namespace ky
