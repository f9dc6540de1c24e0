// What the choice lists ask of the screen: the main window's list controls (the frame CChoix,
// the page pictures Choix(0/1), the highlight bars, the current-line images, the marks, the
// scroll bar and the buttons), the entry surface, boxes of text drawn into a picture, clearing a
// picture, repainting the screen, and the progress window of long set-ups. Everything else in
// Pickor works in twips on these few calls.
#pragma once

#include <cstdint>
#include <string>

#include "platform/screen/control.h"

namespace ky::choice {

// The main window (KyDec.FApp, or the display's own when none is set).
Control& MainWin();
// A control of the main window by name (and index for control arrays); a missing control is a
// fault of the window's build and raises KyError.
Control& Ctl(std::string_view name, int index = -1);
// The entry surface KyDec.KyF as a control; nullptr when it is not one.
Control* Surface();

// The list frame inside the entry surface, so that titles drawn on the surface and the frame
// share one origin and the frame is hidden with the surface during a set-up.
void FrameOnSurface();

// A box at top L, left C, width Larg, height H, filled with `fill` (-1: not filled) and holding
// text T (lines cut at carriage returns) in colour `text` aligned by `align` ("G" left, "D"
// right, "C" centred, centred in height). On the character screen frames are not ruled: a box
// is its filled cells. The lists draw their cells here rather than with KYAffichage's framed
// boxes, which rule the frame into the cells and repaint the screen for every text: a list of
// many thousand lines could afford neither.
void BoxText(Control& f, std::int32_t fill, std::int32_t text, const std::string& t, double l,
             double c, double larg, double h, const std::string& align);
// The offset from the top of a box `h` high to the place of a one-line thing `hauteur` high (a
// cell's value, the line's marks) on the row where BoxText writes a text of one line: the middle
// row, the upper one of two. A value written into a cell later, the cell being typed into and
// the marks of a line of several rows stand so on the row of the line's other texts.
double MilieuBoite(double h, double hauteur);
// Drops a picture's drawing (it shows its background colour).
void ClearPicture(Control& p);
// Clears a surface and shrinks it to nothing; the output position goes back to 0, 0.
void ShrinkSurface(Control& f);
// Shows what was drawn; keys typed meanwhile stay for the next wait.
void Repaint();

// The main window taken by a list and given back at its end: the shell's EmpileFeuilleAppl and
// DepileFeuilleAppl, called by name on KyDec.DllApplication. Without a shell object that has
// them, the list does the same itself: the entry engine's whole screen (MemEcrSais/ResEcrSais),
// the program state KyDec.AppEnCours and the drawing surface KyDec.KyF.
void SaveMainWindow();
void RestoreMainWindow();

// Sizes a surface's inner height, or its inner width (never wider than the screen).
void SetInnerHeight(Control& f, double t);
void SetInnerWidth(Control& f, double t);

// Waits until the user presses a key, with the entry engine's prompt (KySaisie.Attente).
void WaitForEnter();

// The notice shown in the main window's message zone while the current line is line 1 and the
// user has pressed the up arrow once; and its removal.
void ShowFirstLineNotice();
void HideFirstLineNotice();

// The progress window of a long set-up: a caption, a range 0..max and a message.
void ProgressOpen(const std::string& caption, std::int32_t max, const std::string& message);
void ProgressStep();
void ProgressClose();

}  // namespace ky::choice
