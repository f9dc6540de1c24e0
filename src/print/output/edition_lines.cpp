// The start of an output, its lines and pages: page breaks on both outputs, the printer
// pause, the pause and abandon keys, and the move back up one line. The screen follows the
// output without slowing it: the page count and the help of the bottom line are written as they
// change, and painted at most every 50 ms; the keys typed meanwhile are read at each line.
#include <cmath>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/metrics.h"
#include "platform/print/pdf_surface.h"
#include "platform/screen/display.h"
#include "print/output/edition_state.h"
#include "print/output/page_grid.h"
#include "shared/context/KyDec.h"

namespace ky {
namespace {

using edition::State;

void HidePreviewFrame() {
  auto main = std::dynamic_pointer_cast<Control>(KyDec().FApp());
  if (!main) return;
  for (const char* name : {"CImp", "Bimp"}) {
    if (ControlRef c = main->Find(name)) c->visible = false;
  }
}

// The surface of the output when its first page opens.
std::shared_ptr<print::DrawingSurface> OpenSurface() {
  auto& st = State();
  const bool landscape = st.Orientation == "Paysage";
  print::Printer printer = print::PdfPseudoPrinter();
  if (!st.CurrentPrinter.empty()) print::PrinterService::Get().Find(st.CurrentPrinter, printer);
  st.document.clear();
  st.document_name.clear();
  if (st.factory) {
    if (auto s = st.factory(st.ModeEnCours, printer, landscape)) return s;
  }
  if (st.ModeEnCours == "Imprimante") {
    const bool pdf = st.CurrentPrinter.empty() || st.CurrentPrinter == print::kPdfPrinterName;
    if (pdf && !st.next_document.empty()) {
      st.document_name = st.next_document;
      st.next_document.clear();
      st.document = st.document_name + ".tmp";
      return std::make_shared<print::PdfSurface>(st.document, printer, landscape);
    }
    st.document = edition::NewDocumentPath(KyDec().NCE());
    return std::make_shared<print::PdfSurface>(st.document, printer, landscape);
  }
  return std::make_shared<edition::PageGridSurface>(st.LignesParPage, st.HauteurLigne,
                                                    st.LargeurMax);
}

// The time between two paintings of the screen while an output runs.
constexpr auto kPeinture = std::chrono::milliseconds(50);

// The page count, written on the screen (painted with the next painting).
void Compteur(const std::string& couleur, const std::string& texte) {
  if (EcranEdition* e = KyEdition::Ecran()) {
    Display::HeldPaint held;
    e->Compteur(couleur, texte);
  }
}

}  // namespace

namespace edition {

void StorePage(std::int32_t number) {
  auto& st = State();
  auto* grid = dynamic_cast<edition::PageGridSurface*>(st.SurfaceEdt.get());
  const CellBuffer none;
  const CellBuffer& image = grid != nullptr ? grid->Page() : none;
  st.pages.Store(number, image);
  if (st.preview.page_stored) st.preview.page_stored(number, image);
}

}  // namespace edition

void KyEdition::InitEdition(const std::string& M, const std::string& O) {
  auto& st = State();
  if (edition::Journal()) edition::Note("InitEdition " + M + " " + O);
  st.ModeEnCours = M;
  st.NbPagesEdt = 0;
  st.NbLignesEdt = 0;
  st.Orientation = O;
  st.AideAffichee = false;
  st.DernierAffichage = {};
  if (M == "Ecran") {
    st.HauteurLigne = static_cast<std::int16_t>(metrics::TextHeight(" "));
  } else if (M == "Imprimante") {
    st.HauteurLigne = static_cast<std::int16_t>(HauteurLigneImprimante());
  }
  InitImprimante(O, st.LignesParPage, st.LargeurMax);
  HidePreviewFrame();
}

void KyEdition::NouvelleLigne(bool& NouvellePage, std::int32_t& Page) {
  auto& st = State();
  if (edition::Journal()) edition::Note("NouvelleLigne");
  KyDec kd;
  if (static_cast<std::int64_t>(st.NbLignesEdt) + 1 <=
      static_cast<std::int64_t>(st.NbPagesEdt) * st.LignesParPage) {
    st.YCourant += st.HauteurLigne;
    NouvellePage = false;
  } else {
    ++st.NbPagesEdt;
    // The printer pause comes when pages N, 2N… open.
    const std::int32_t n = kd.NbPageAvAttente();
    if (st.ModeEnCours == "Imprimante" && n > 0 && st.NbPagesEdt % n == 0) {
      const std::int32_t t = kd.TempsAttenteImp();
      edition::Dire("Attente", "Impression Avec Temporisation",
                    "Mise en Attente de@ " + std::to_string(t) +
                        " Secondes @après Edition de @ "_cp + std::to_string(n) + " Pages@",
                    t);
      st.AideAffichee = false;
    }
    if (st.NbPagesEdt == 1) {
      st.SurfaceEdt = OpenSurface();
      st.MargeGaucheTwips = static_cast<std::int32_t>(std::floor(kd.MargeGaucheImpCm() * 567.0));
      st.pages.clear();
      if (st.preview.first_page) st.preview.first_page();
    } else if (st.ModeEnCours == "Imprimante") {
      st.SurfaceEdt->NewPage();
      Compteur("N", "Page No " + std::to_string(st.NbPagesEdt));
    } else {
      edition::StorePage(st.NbPagesEdt - 1);
      Compteur("B", "Page Calculée "_cp + std::to_string(st.NbPagesEdt - 1));
      st.SurfaceEdt->NewPage();
    }
    st.YCourant = 0;
    kd.LI() = 0;
    NouvellePage = true;
  }
  st.XCourant = st.MargeGauche ? st.MargeGaucheTwips : 0;
  ++st.NbLignesEdt;
  ++kd.LI();
  // The pause and abandon keys, polled once a line: one pass of the loop that does not wait
  // for a key (a line never waits on the keyboard) and paints nothing.
  char typed = 0;
  if (EcranEdition* e = Ecran()) {
    {
      Display::HeldPaint held;
      if (!st.AideAffichee) {
        e->MessageBas("P : Pause - A : Abandon");
        st.AideAffichee = true;
      }
      typed = e->ToucheTapee();
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - st.DernierAffichage >= kPeinture) {
      Display::Get().Refresh();
      st.DernierAffichage = now;
    }
    if (typed == 'P' || typed == 'p') {
      e->Pause();
      st.AideAffichee = false;
    } else if (typed == 'A' || typed == 'a') {
      kd.Abandon() = true;
    }
  }
  Page = st.NbPagesEdt;
}

void KyEdition::RemonteeLigne() {
  auto& st = State();
  if (edition::Journal()) edition::Note("RemontéeLigne"_cp);
  st.YCourant -= st.HauteurLigne;
  --st.NbLignesEdt;
}

}  // namespace ky
