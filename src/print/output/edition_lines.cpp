// The start of an output, its lines and pages: page breaks on both outputs, the printer
// pause, the pause and abandon keys, and the move back up one line.
#include <cmath>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/print/pdf_surface.h"
#include "print/output/edition_state.h"
#include "print/output/page_grid.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"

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

// The line where the entry surface shows the page count.
std::int32_t CountLine() { return KySaisie().NbLigne() - 3; }

}  // namespace

namespace edition {

void StorePage(std::int32_t number) {
  auto& st = State();
  auto* grid = dynamic_cast<edition::PageGridSurface*>(st.SurfaceEdt.get());
  CellBuffer image = grid != nullptr ? grid->Page() : CellBuffer();
  if (st.pages.size() < static_cast<std::size_t>(number)) st.pages.resize(number);
  st.pages[number - 1] = image;
  if (st.preview.page_stored) st.preview.page_stored(number, st.pages[number - 1]);
}

}  // namespace edition

void KyEdition::InitEdition(const std::string& M, const std::string& O) {
  auto& st = State();
  edition::Note("InitEdition " + M + " " + O);
  st.ModeEnCours = M;
  st.NbPagesEdt = 0;
  st.NbLignesEdt = 0;
  st.Orientation = O;
  if (M == "Ecran") {
    st.HauteurLigne = static_cast<std::int16_t>(KySaisie().HauteurTexte());
  } else if (M == "Imprimante") {
    st.HauteurLigne = static_cast<std::int16_t>(HauteurLigneImprimante());
  }
  InitImprimante(O, st.LignesParPage, st.LargeurMax);
  HidePreviewFrame();
}

void KyEdition::NouvelleLigne(bool& NouvellePage, std::int32_t& Page) {
  auto& st = State();
  edition::Note("NouvelleLigne");
  KyDec kd;
  KySaisie ks;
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
    }
    if (st.NbPagesEdt == 1) {
      st.SurfaceEdt = OpenSurface();
      st.MargeGaucheTwips = static_cast<std::int32_t>(std::floor(kd.MargeGaucheImpCm() * 567.0));
      st.pages.clear();
      if (st.preview.first_page) st.preview.first_page();
    } else if (st.ModeEnCours == "Imprimante") {
      st.SurfaceEdt->NewPage();
      ks.AfficheCentre(CountLine(), "N", "Page No " + std::to_string(st.NbPagesEdt));
    } else {
      edition::StorePage(st.NbPagesEdt - 1);
      ks.AfficheCentre(CountLine(), "B", "Page Calculée "_cp + std::to_string(st.NbPagesEdt - 1));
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
  // for a key (a line never waits on the keyboard), then the key the entry engine holds.
  ks.MesBasEcran("I", "P : Pause - A : Abandon");
  std::string typed;
  if (!ks.ListeClavierVirtuel().empty()) {
    bool got = false;
    ks.ScanClavier(typed, got);  // a queued key is replayed first, as the engine does
  } else {
    Display::Get().PumpOnce(0);
    if (!kd.AbandonSaisie() && ks.ToucheEnAttente() != 0 && ks.EstCaractere() &&
        ks.ToucheEnAttente() <= 255) {
      typed = std::string(1, static_cast<char>(static_cast<unsigned char>(ks.ToucheEnAttente())));
      ks.ModifClavier(0, false);
    }
  }
  if (typed.size() == 1) {
    const char c = typed[0];
    if (c == 'P' || c == 'p') {
      ks.MessageAttente();
    } else if (c == 'A' || c == 'a') {
      kd.Abandon() = true;
    }
  }
  Page = st.NbPagesEdt;
}

void KyEdition::RemonteeLigne() {
  auto& st = State();
  edition::Note("RemontéeLigne"_cp);
  st.YCourant -= st.HauteurLigne;
  --st.NbLignesEdt;
}

}  // namespace ky
