// What an output asks of the screen while it runs: the report's main window kept and given
// back, its caption, the page count and the help of the bottom line, the keys typed meanwhile,
// the pause, a message box, and the keys of the browsing of a finished screen output. The entry
// engine answers these (it plugs its own side into the device when it starts); with no screen
// plugged in, an output shows nothing, reads no key and browses nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ky {

class EcranEdition {
 public:
  virtual ~EcranEdition() = default;

  // The report takes the main window: what the program showed, and its state, are kept, to be
  // given back once the report's last output is done.
  virtual void SauveFenetre() = 0;
  virtual void RendFenetre() = 0;
  // The window's caption.
  virtual void Titre(const std::string& titre) = 0;
  // The writing position back to the first line and column of the entry surface.
  virtual void PositionDebut() = 0;
  // The page count, centred three lines above the foot of the entry surface, in colour C ("N",
  // "B"…). Nothing is painted: the device paints once in a while.
  virtual void Compteur(const std::string& C, const std::string& texte) = 0;
  // The help of the bottom line.
  virtual void MessageBas(const std::string& texte) = 0;
  // One pass of the message loop that does not wait for a key: the character typed meanwhile,
  // or 0; any other key stays pending for the entry engine.
  virtual char ToucheTapee() = 0;
  // Waits until the user confirms.
  virtual void Pause() = 0;
  // Forgets the keys queued by the on-screen keyboard.
  virtual void VideClavier() = 0;
  // A message box of the given type; returns the button chosen.
  virtual std::string Message(const std::string& type, const std::string& titre,
                              const std::string& texte, std::int32_t delai) = 0;
  // The browsing of a finished screen output: one field at the foot of the screen with its help
  // `aide`; each key that does not end the field (Enter, or an abandon) goes to `touche`.
  virtual void Parcours(const std::string& aide,
                        const std::function<void(std::int16_t key)>& touche) = 0;
};

}  // namespace ky
