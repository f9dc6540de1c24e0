// What the entry engine asks of the screen: the entry surface and the main window with their
// sizes and drawing position, the drawing services it draws with, one pass of the event pump,
// the caret, the clipboard and the title text source. Everything the engine draws or measures
// goes through here, so the rest of the engine is written in surface twips only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/base/value.h"

namespace ky::entry {

// The entry surface (KyDec.KyF); an empty reference when none is set.
ObjectRef EntrySurface();

// Sizes and positions of a surface, in twips.
double ScaleWidth(const ObjectRef& s);
double ScaleHeight(const ObjectRef& s);
double ScaleTop(const ObjectRef& s);
double OuterWidth(const ObjectRef& s);
double OuterHeight(const ObjectRef& s);
double SurfaceLeft(const ObjectRef& s);
double SurfaceTop(const ObjectRef& s);
void SetLeft(const ObjectRef& s, double x);
void SetTop(const ObjectRef& s, double y);
double TextWidth(const ObjectRef& s, const std::string& t);
double TextHeight(const ObjectRef& s, const std::string& t);
double CurrentX(const ObjectRef& s);
double CurrentY(const ObjectRef& s);
void SetCurrentX(const ObjectRef& s, double x);
void SetCurrentY(const ObjectRef& s, double y);
void SetFontBold(const ObjectRef& s, bool bold);
void SetFontSize(const ObjectRef& s, float size);

void SetOuterWidth(const ObjectRef& s, double w);
// The width of the surface the screen shows at once: all of it, or the screen's width for a
// surface wider than the screen (its view moves sideways to the field typed into). Texts
// centred on the surface are centred on that width.
double ShownWidth(const ObjectRef& s);
// The surface's last `rows` lines keep their place when the view moves sideways.
void SetStillRows(const ObjectRef& s, int rows);
void SetOuterHeight(const ObjectRef& s, double h);
std::int32_t BackColor(const ObjectRef& s);
float FontSize(const ObjectRef& s);
bool FontBold(const ObjectRef& s);

// The main window.
ObjectRef MainWindow();
// A control of the main window by name ("ZoneMessage"); empty when there is none.
ObjectRef MainWindowControl(const std::string& name);
std::string WindowCaption();
double WindowTop();
double WindowLeft();
void SetWindowTop(double y);
void SetWindowLeft(double x);
double WindowScaleWidth();
double WindowScaleHeight();
double WindowOuterWidth();
double WindowOuterHeight();
void SetWindowOuterWidth(double w);
void SetWindowOuterHeight(double h);
int WindowState();
void SetKeyPreview(bool on);
void SetBorderStyle(int style);
void SetCaption(const std::string& caption);
bool ToolbarVisible();
double ToolbarHeight();
void SetKeyboardInterception(bool on);  // ClavierKY.Interception

// The drawing services.
void Efface(const ObjectRef& o, double cg, double lh, double cd, double lb, std::int32_t& coul);
void RectangleCouleur(const ObjectRef& o, double cg, double lh, double cd, double lb,
                      std::int32_t coul);
void AffMes(const ObjectRef& f, double x, double y, const std::string& m, std::int32_t c);
void LigneVerticale(const ObjectRef& o, double c, double lh, double lb, std::int32_t coul);
// The rule drawn at x from lh to lb is one of two rules one pixel apart: it shows double.
void MarkDoubleRule(const ObjectRef& o, double x, double lh, double lb);
void Largeur(const ObjectRef& f, double t, bool que_si_inf);
void Hauteur(const ObjectRef& f, double t, bool que_si_inf);
void CentrageFeuille(const ObjectRef& f);
void EffaceImage(const ObjectRef& o);
void ReduireFeuille(const ObjectRef& f);
// A box with a sunken frame, filled with cfr, holding t in colour cat aligned by alig.
void Rectangle3DTexte(const ObjectRef& f, std::int32_t cfr, std::int32_t cat, const std::string& t,
                      double l, double c, double larg, double h, const std::string& cadre,
                      std::int32_t coul_cadre, const std::string& alig);
void Rectangle3D(const ObjectRef& f, std::int32_t cfr, double l, double c, double larg, double h);
// The picture held by p (a picture, or a control's image): its size in twips; false when p
// holds none.
bool PictureSize(const ObjectRef& p, double& width, double& height);
// Whether the surface was shown on the screen since its image was last cleared.
bool SurfaceSeen(const ObjectRef& s);
// Whether the surface's image shows `text` from the point x, y (twips).
bool ShowsText(const ObjectRef& f, double x, double y, const std::string& text);
// The text line of f's image at y (twips), kept as a picture of that one line, and put back on
// the same line later; an empty reference when f has no image.
ObjectRef SaveLine(const ObjectRef& f, double y);
void RestoreLine(const ObjectRef& f, const ObjectRef& saved, double y);
// Paints p's picture on f with its top-left corner at (x, y), in its own size.
void PaintPicture(const ObjectRef& f, const ObjectRef& p, double x, double y);
// The surface's picture saved on the image stack of the drawing services, and given back.
void EmpileImage(const ObjectRef& f);
void DepileImage(const ObjectRef& f);
// Moves control o to (left, top) of its container and shows it.
void ShowControlAt(const ObjectRef& o, double left, double top);
float TaillePoliceImplicite();
double ScreenWidth();  // twips

// The caption text of the title source.
std::string TexteTitre();

// One pass of the window message loop: at most one input event is served.
void PumpOnce();

// The caret: placed at (x, y) in twips of the main entry surface, with the width of the
// character under it, its shape (insert or overwrite) and its visibility.
void PlaceCaret(double x, double y, double width, bool insert, bool visible);
void HideCaret();

// The rows and the columns of a screen larger than the terminal scrolled out of sight (first,
// second); a new screen starts with none.
std::pair<int, int> ScrolledView();
void SetScrolledView(std::pair<int, int> view);

// Scrolls the entry surface, when it is taller than the window, so that the text line at y
// (twips of the surface) is inside the window's client area.
void KeepLineVisible(double y);

// A message box of the screen services (type, title, marked-up text), and a help topic.
void ShowMessage(const std::string& type, const std::string& title, const std::string& text);
void ShowHelp(const std::string& topic);

// The process-wide clipboard (CP1252 text).
void ClipboardSetText(const std::string& text);
std::string ClipboardText();

}  // namespace ky::entry
