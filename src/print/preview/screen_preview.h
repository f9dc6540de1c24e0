// The screen preview of the reports: while a report is computed on the screen, the last finished
// page stays shown in a frame with the page count below it; when the output ends the user
// browses the whole report in that frame, one line (Up, Down) or one frame (Page Up, Page Down)
// at a time, or with the scroll bar, from the first line to the last, pages wider than the frame
// half a frame sideways with the side arrows, and leaves with Enter.
// Only two page pictures exist whatever the length of the report: the page holding the top line
// of the view and the next one, loaded from the device's stored pages when the top line enters
// another page.
#pragma once

#include <cstdint>

namespace ky::preview {

// Plugs the preview into the output device (KyEdition) of this process.
void InstallScreenPreview();

// What the preview shows, for the tests.
struct ViewState {
  std::int32_t valeur = 0;  // the scroll bar's position: the report line at the top
  std::int32_t min = 0;     // the scroll bar's bounds
  std::int32_t max = 0;
  std::int32_t page_affichee = 0;  // the page loaded as the upper picture (0: none)
  std::int32_t top_row = 0;        // the upper picture's top, in rows (0 or negative)
  std::int32_t frame_rows = 0;     // the lines the frame holds
  std::int32_t first_column = 0;   // the first page column shown (0: the left edge)
  std::int32_t frame_columns = 0;  // the page columns the frame shows
  std::int64_t loads = 0;          // pages loaded into the pictures since the output began
};
ViewState View();

}  // namespace ky::preview
