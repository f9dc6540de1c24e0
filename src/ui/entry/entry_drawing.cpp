// The drawing services as the entry engine uses them: its own KYAffichage object, created on
// first use and kept for the process, drawing on the controls the engine is given. A double
// column rule (two rules one pixel apart, in the same cells) is marked double here.
#include <algorithm>
#include <memory>

#include "platform/base/metrics.h"
#include "platform/screen/control.h"
#include "ui/entry/entry_surface.h"
#include "ui/screen/KYAffichage.h"

namespace ky::entry {
namespace {

// Gives the entry engine free functions that take a plain object reference, find the control
// behind it and pass the work to one shared drawing object. When the reference is empty or is not
// a control, the drawing calls do nothing and the queries answer false or an empty reference. Text
// checks, line saving and restoring, picture painting and double-rule marking work directly on the
// control's cell image, after turning coordinates into a column and a row.
Control* AsControl(const ObjectRef& o) { return dynamic_cast<Control*>(o.get()); }

// The static local is built at the first call and reused afterwards, so whatever the drawing
// object keeps between calls, as from EmpileImage to DepileImage, stays in one place.
KYAffichage& Services() {
  static const std::shared_ptr<KYAffichage> services = std::make_shared<KYAffichage>();
  return *services;
}

}  // namespace

void RectangleCouleur(const ObjectRef& o, double cg, double lh, double cd, double lb,
                      std::int32_t coul) {
  if (Control* c = AsControl(o)) Services().RectangleCouleur(*c, cg, lh, cd, lb, coul);
}

// The colour goes through by reference, so the caller must pass a variable, as the line editor
// does with one set to -1. It is left unchanged when o is not a control.
void Efface(const ObjectRef& o, double cg, double lh, double cd, double lb, std::int32_t& coul) {
  if (Control* c = AsControl(o)) Services().Efface(*c, cg, lh, cd, lb, coul);
}

void AffMes(const ObjectRef& f, double x, double y, const std::string& m, std::int32_t colour) {
  if (Control* c = AsControl(f)) Services().AffMes(*c, x, y, m, colour);
}

void LigneVerticale(const ObjectRef& o, double x, double lh, double lb, std::int32_t coul) {
  if (Control* c = AsControl(o)) Services().LigneVerticale(*c, x, lh, lb, coul);
}

void MarkDoubleRule(const ObjectRef& o, double x, double lh, double lb) {
  Control* c = AsControl(o);
  if (c == nullptr) return;
  CellBuffer& image = c->Image();
  const int col = metrics::ColumnOf(x);
  // Both end rows are included: a rule from row 3 to row 5 visits 3, 4 and 5. If the bottom lies
  // above the top, nothing is marked.
  for (int row = metrics::RowOf(lh); row <= metrics::RowOf(lb); ++row) {
    Cell* cell = image.Get(col, row);
    // The double flag is added to the line bits already there, and cells with no vertical part
    // stay as they are.
    if (cell != nullptr && (cell->lines & (kLineUp | kLineDown)) != 0) cell->lines |= kLineDouble;
  }
}

void Largeur(const ObjectRef& f, double t, bool que_si_inf) {
  if (Control* c = AsControl(f)) Services().Largeur(*c, t, que_si_inf);
}

void Hauteur(const ObjectRef& f, double t, bool que_si_inf) {
  if (Control* c = AsControl(f)) Services().Hauteur(*c, t, que_si_inf);
}

void CentrageFeuille(const ObjectRef& f) {
  if (Control* c = AsControl(f)) Services().CentrageFeuille(*c);
}

void EffaceImage(const ObjectRef& o) {
  if (Control* c = AsControl(o)) Services().EffaceImage(*c);
}

void ReduireFeuille(const ObjectRef& f) {
  if (Control* c = AsControl(f)) Services().ReduireFeuille(*c);
}

void Rectangle3DTexte(const ObjectRef& f, std::int32_t cfr, std::int32_t cat, const std::string& t,
                      double l, double c, double larg, double h, const std::string& cadre,
                      std::int32_t coul_cadre, const std::string& alig) {
  // The control is called o here because c is already the position parameter passed on below.
  if (Control* o = AsControl(f)) {
    Services().Rectangle3DTexte(*o, cfr, cat, t, l, c, larg, h, cadre, coul_cadre, alig);
  }
}

void Rectangle3D(const ObjectRef& f, std::int32_t cfr, double l, double c, double larg, double h) {
  if (Control* o = AsControl(f)) Services().Rectangle3D(*o, cfr, l, c, larg, h);
}

namespace {

// The cells of the picture p holds: a picture itself, or the image of a control.
std::shared_ptr<Picture> PictureOf(const ObjectRef& p) {
  // A picture is handed back as the same shared object, while a control gives a snapshot.
  if (auto pic = std::dynamic_pointer_cast<Picture>(p)) return pic;
  if (Control* c = AsControl(p)) return c->Snapshot();
  return nullptr;
}

}  // namespace

// On false, width and height keep the values the caller had put in them.
bool PictureSize(const ObjectRef& p, double& width, double& height) {
  auto pic = PictureOf(p);
  if (!pic) return false;
  width = pic->Width();
  height = pic->Height();
  return true;
}

// Compares one byte of text per cell, from the cell holding x: 11 characters starting at column 10
// check columns 10 to 20. A cell outside the image counts as a mismatch, and an empty text matches
// once the control has an image. The status line relies on this to leave alone what was drawn over
// it since.
bool ShowsText(const ObjectRef& f, double x, double y, const std::string& text) {
  Control* c = AsControl(f);
  if (c == nullptr || !c->HasImage()) return false;
  const CellBuffer& image = c->Image();
  const int col = metrics::ColumnOf(x), row = metrics::RowOf(y);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Cell* cell = image.Get(col + static_cast<int>(i), row);
    // Without the cast, an accented byte such as 0xE9 could be read as -23 where char is signed,
    // instead of 233.
    if (cell == nullptr || cell->ch != static_cast<unsigned char>(text[i])) return false;
  }
  return true;
}

// Copies the full row under y into a picture one row high, for RestoreLine to put back later. An
// empty reference means there was nothing to save.
ObjectRef SaveLine(const ObjectRef& f, double y) {
  Control* c = AsControl(f);
  if (c == nullptr || !c->HasImage()) return {};
  const CellBuffer& image = c->Image();
  const int row = metrics::RowOf(y);
  if (row < 0 || row >= image.Rows()) return {};
  CellBuffer line(image.Columns(), 1);
  for (int col = 0; col < image.Columns(); ++col) line.At(col, 0) = image.At(col, row);
  return std::make_shared<Picture>(std::move(line));
}

// An empty reference from SaveLine is accepted and changes nothing. The row comes from the y given
// here, not from where the line was saved.
void RestoreLine(const ObjectRef& f, const ObjectRef& saved, double y) {
  Control* c = AsControl(f);
  auto pic = std::dynamic_pointer_cast<Picture>(saved);
  if (c == nullptr || !pic || !c->HasImage()) return;
  CellBuffer& image = c->Image();
  const int row = metrics::RowOf(y);
  if (row < 0 || row >= image.Rows()) return;
  // A surface narrowed since keeps what it still has room for; one widened keeps the rest.
  const int columns = std::min(image.Columns(), pic->cells.Columns());
  // With 80 columns saved and 82 now, columns 0 to 79 are written back and the last two keep their
  // content.
  for (int col = 0; col < columns; ++col) image.At(col, row) = pic->cells.At(col, 0);
}

void PaintPicture(const ObjectRef& f, const ObjectRef& p, double x, double y) {
  Control* target = AsControl(f);
  auto pic = PictureOf(p);
  // The local pointer shares ownership of the picture, so a snapshot made for this call lasts
  // until the copy below is done.
  if (target == nullptr || !pic) return;
  target->Image().Blit(pic->cells, metrics::ColumnOf(x), metrics::RowOf(y));
}

void EmpileImage(const ObjectRef& f) {
  if (Control* c = AsControl(f)) Services().EmpileImage(*c);
}

void DepileImage(const ObjectRef& f) {
  if (Control* c = AsControl(f)) Services().DepileImage(*c);
}

void ShowControlAt(const ObjectRef& o, double left, double top) {
  Control* c = AsControl(o);
  if (c == nullptr) return;
  c->left = left;
  c->top = top;
  c->visible = true;
}

float TaillePoliceImplicite() { return Services().TaillePoliceImplicite(); }

}  // namespace ky::entry
