// Small services of the windowing layer: the process-wide clipboard, the window helper (copy of
// the active window, window tests, active window handle), the title text source and the store of
// page images of the choice lists and the report preview.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/screen/control.h"

namespace ky {

// The clipboard of the process: a CP1252 text and a picture, each kept until replaced.
class Clipboard {
 public:
  static void SetText(std::string text);
  static std::string GetText();
  static void SetPicture(PictureRef picture);
  static PictureRef GetPicture();  // nullptr when empty
  static void Clear();
};

class WindowHelper {
 public:
  // "F": puts a picture of the active window (the cells it covers on the screen) on the
  // clipboard. Any other argument does nothing.
  static void CopieFenetre(const std::string& what);
  // True when a window of that handle is open and visible.
  static bool TestFenetre(std::int64_t handle);
  // Handle of the active window.
  static std::int64_t FenetreActive();
};

// The text put in the window caption after the date (the product's name by default).
class TitleTextSource {
 public:
  static std::string TexteTitre();
  static void SetTexteTitre(std::string text);
};

// Page images kept by number until VidePages.
class ScrollBarHelper {
 public:
  // Keeps the picture's present image as page `page`, replacing any image kept under it.
  static void StockePage(Control& picture, std::int32_t page);
  // Puts the image kept as page `page` back into the picture, from its top; false (and the
  // picture unchanged) when no image is kept under that number.
  static bool RestituePage(Control& picture, std::int32_t page);
  // Drops the image kept as page `page`, if any.
  static void OubliePage(std::int32_t page);
  // Drops every kept image.
  static void VidePages();
  static std::size_t Count();
};

}  // namespace ky
