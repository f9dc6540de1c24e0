// The entry engine as the screen of the reports and lists: the program's screen and state kept
// while a list or a report takes the main window, and the screen side of the output device.
#pragma once

namespace ky::entry {

// Keeps what the program shows and its state (the shell keeps them when it runs; otherwise the
// engine does, last in first out), and gives them back.
void SauveFenetreProgramme();
void RendFenetreProgramme();

// Plugs the engine's screen into the output device, once a run.
void BrancheEdition();

}  // namespace ky::entry
