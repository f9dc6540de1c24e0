// Window services: font size for the screen, closing, clearing, reducing, centring and sizing
// windows, laying a control out in its container, and the stack of saved images.
#include <algorithm>
#include <cmath>

#include "platform/screen/display.h"
#include "shared/context/KyDec.h"
#include "ui/screen/KYAffichage.h"

namespace ky {

ObjectRef KYAffichage::InstanceKyEcran() { return shared_from_this(); }

float KYAffichage::TaillePolicePour(double screen_pixels) {
  if (screen_pixels <= 800) return 8;
  // The range 1153–1279 is between the 9 and 10 screens: it keeps the smaller size, which
  // still fits.
  if (screen_pixels < 1280) return 9;
  return 10;
}

float KYAffichage::TaillePoliceImplicite() {
  KyDec kd;
  double tpx = kd.TPx() > 0 ? kd.TPx() : metrics::kTwipsPerPixel;
  return TaillePolicePour(std::nearbyint(Display::Get().ScreenWidth() / tpx));
}

void KYAffichage::FermerFeuille(Control& f) {
  f.SetProperty("KeyPreview", false);
  Display::Get().Dispatch(KeyEvent{115, kAlt, -1});  // Alt+F4 to the active window
  f.SetProperty("KeyPreview", true);
}

void KYAffichage::EffaceImage(Control& o) { o.ClearImage(); }

void KYAffichage::ReduireFeuille(Control& f) {
  EffaceImage(f);
  f.height = 0;
  f.width = 0;
  f.current_x = 0;
  f.current_y = 0;
  KyDec kd;
  kd.PosX() = 0;
  kd.PosY() = 0;
}

void KYAffichage::CentrageFeuille(Control& f) { CentreOnScreen(f); }

void KYAffichage::EmpileImage(Control& f) { stack_.push_back(f.Snapshot()); }

void KYAffichage::DepileImage(Control& f) {
  // A restore with nothing saved leaves the window as it is.
  if (stack_.empty()) return;
  PictureRef top = std::move(stack_.back());
  stack_.pop_back();
  f.SetPicture(top.get());
}

void KYAffichage::MemImage(Control& f) { single_ = f.Snapshot(); }

PictureRef KYAffichage::ResImage() { return single_; }

void KYAffichage::Redimension(Control& p, std::int32_t debut, std::int32_t fin, Control& c,
                              std::int16_t t) {
  c.left = t * p.ScaleWidth() / 100;
  c.top = t * p.ScaleHeight() / 100 + debut;
  c.width = (100 - 2 * t) * p.ScaleWidth() / 100;
  c.height = (100 - 2 * t) * (p.ScaleHeight() - debut - fin) / 100;
}

void KYAffichage::Hauteur(Control& f, double t, bool que_si_inf) {
  double d = f.height - f.ScaleHeight();
  f.height = que_si_inf ? std::max(f.height, t + d) : t + d;
}

void KYAffichage::Largeur(Control& f, double t, bool que_si_inf) {
  double d = f.width - f.ScaleWidth();
  f.width = que_si_inf ? std::max(f.width, t + d) : std::min(Display::Get().ScreenWidth(), t + d);
}

}  // namespace ky
