// Opening a report, starting each output, ending the report and replaying it from memory.
#include "print/report/report_life.h"

#include "platform/lists/BracketListService.h"
#include "platform/screen/display.h"
#include "print/output/KyEdition.h"
#include "print/report/KyImp.h"
#include "print/report/print_modes.h"
#include "print/report/report_frame.h"
#include "print/report/report_lines.h"
#include "print/report/report_traces.h"
#include "shared/context/KyDec.h"

namespace ky {
namespace report {

ImpState& Imp() {
  static ImpState state;
  return state;
}

namespace {

// The screen the outputs talk to, when there is one.
EcranEdition* Ecran() { return KyEdition::Ecran(); }

}  // namespace

void ResetReports() {
  Imp() = ImpState{};
  Lignes() = LignesState{};
  Polices() = PoliceState{};
  Cadre() = CadreState{};
}

void InitSortie(const std::string& Mode) {
  ImpState& st = Imp();
  KyDec kd;
  st.ModeEdtCourant = Mode;
  Polices().ModeEdtCourant = Mode;
  if (auto main = std::dynamic_pointer_cast<Control>(kd.FApp())) {
    if (ControlRef icon = main->Find("IconeImp")) main->SetProperty("Icon", ObjectRef(icon));
  }
  if (EcranEdition* e = Ecran()) e->Titre(kd.NCE());
  if (auto surface = std::dynamic_pointer_cast<Control>(kd.KyF())) {
    surface->height = 0.9 * Display::Get().ScreenHeight();
  }
  KyEdition().InitEdition(Mode, st.OrientationEdt);
  kd.AppEnCours() = "Imp";
  DebutSortie();
  const double pixels = Display::Get().ScreenWidth() / (kd.TPx() > 0 ? kd.TPx() : 15);
  Polices().EchelleEcran = pixels <= 800 || st.OrientationEdt == "Paysage" ? 0.8f : 1.0f;
}

}  // namespace report

using report::Imp;

void KyImp::OuvEdt(std::int16_t CF, std::int16_t /*H*/, std::int16_t NL, const std::string& N,
                   const Options& o) {
  report::ImpState& st = Imp();
  KyDec kd;
  KyEdition ed;
  // A report still open is ended first: its outputs are finished and the main window it took
  // is given back before the new report takes it.
  if (st.Ouverte) EdtFin();
  report::OuvreLignes();
  // Only the window saved here is given back at the end: a program without a screen when the
  // report opens (a batch run) gets none back, even if its screen came up while it printed.
  st.FenetreSauvee = false;
  if (EcranEdition* e = report::Ecran()) {
    e->SauveFenetre();
    st.FenetreSauvee = true;
  }
  st.Ouverte = true;
  st.HauteurSurface = -1;
  if (auto surface = std::dynamic_pointer_cast<Control>(kd.KyF())) {
    st.HauteurSurface = surface->height;
  }
  kd.NCE() = N;
  st.OrientationEdt = o.Paysage ? "Paysage" : "Portrait";
  BracketListService bl;
  // Outputs given by the program are made without asking; reusing the previous choice needs
  // one: before any, the user is asked.
  if (!o.Sorties.empty() && bl.NbListe(o.Sorties) > 0) {
    st.ModesRestants = o.Sorties;
  } else if (o.PasChoixMode && bl.NbListe(st.ModesDemandes) > 0) {
    st.ModesRestants = st.ModesDemandes;
  } else {
    ed.ChoixModeEdition(st.OrientationEdt, o.PasMargePerf, o.PasRectoVerso, st.ModesRestants);
    st.ModesDemandes = st.ModesRestants;
  }
  // The choice cancelled (Esc): no output at all, and the report is abandoned at once, as when
  // the user abandons it while it prints.
  st.Annulee = bl.NbListe(st.ModesRestants) == 0;
  report::Lignes().SansSortie = st.Annulee;
  std::string first;
  bl.PremList(st.ModesRestants, first);
  // Lines leaving memory are kept for the outputs still to come, dropped when there are none.
  report::Lignes().LignesMem.Garde(bl.NbListe(st.ModesRestants) > 0);
  report::InitSortie(first);
  if (EcranEdition* e = report::Ecran()) e->PositionDebut();
  kd.EditionEnCours() = true;
  st.EdtFermee = false;
  NoPage(o.NumPage);
  kd.Abandon() = st.Annulee;
  report::Lignes().ImageInterrompue = false;
  if (CF == -1 || CF == -3) {
    kd.NLI() = NL;
  } else {
    kd.NLI() = static_cast<std::int16_t>(ed.NombreLignesParPage());
  }
  kd.LI() = 0;
  // The blank line, line 1, filed as the kind "SL" of every line feed; nothing is output.
  std::string mode = "PS";
  std::int16_t width = 0;
  report::AffEd("", true, mode, "A", width, "0", 0, "G", false, 0, -1, "Arial", false, false);
  report::MemTypeLigne("SL", 1);
}

bool KyImp::ModeImpChoisi() {
  return BracketListService().AppList(Imp().ModesDemandes, "Imprimante");
}

void KyImp::NoPage(bool N) { report::Lignes().PagesNumerotees = N; }

void KyImp::MargeGauchePerf(bool V) { KyEdition().MargeGaucheImpression(V); }

bool KyImp::EtatMargeGauchePerf() { return KyEdition().EtatMargeGaucheImp(); }

void KyImp::EdtFin(bool NormalSiRien) {
  report::ImpState& st = Imp();
  KyDec kd;
  kd.EditionEnCours() = false;
  st.EdtFermee = true;
  if (!st.Ouverte) return;
  st.Ouverte = false;
  auto& lines = report::Lignes();
  // The line under construction was never output: it is dropped.
  lines.LignesMem.Abandonne(lines.NoLigneMem);
  KyEdition ed;
  // A cancelled choice ends without a page, not even the one saying that nothing was printed.
  if (!st.Annulee) ed.FinEdition(NormalSiRien);
  st.Annulee = false;
  lines.SansSortie = false;
  EditionMemorisee(NormalSiRien);
  ed.SupEdition();
  lines.LignesMem.Vide();
  lines.NoLigneMem = 0;
  lines.Sorties.Vide();
  kd.AbandonSaisie() = false;
  if (EcranEdition* e = report::Ecran(); e != nullptr && st.FenetreSauvee) e->RendFenetre();
  st.FenetreSauvee = false;
  // The outputs made the drawing surface 0.9 of the screen high: it gets its height back.
  if (auto surface = std::dynamic_pointer_cast<Control>(kd.KyF())) {
    if (st.HauteurSurface >= 0) surface->height = st.HauteurSurface;
  }
}

void KyImp::CloEdt(bool NormalSiRien) {
  if (!Imp().EdtFermee) EdtFin(NormalSiRien);
}

void KyImp::EditionMemorisee(bool NormalSiRien) {
  report::ImpState& st = Imp();
  KyDec kd;
  KyEdition ed;
  BracketListService bl;
  auto& lines = report::Lignes();
  while (bl.NbListe(st.ModesRestants) > 0) {
    std::string mode;
    bl.PremList(st.ModesRestants, mode);
    report::InitSortie(mode);
    if (EcranEdition* e = report::Ecran()) e->PositionDebut();
    kd.Abandon() = false;
    lines.ImageInterrompue = false;
    // The events as they happened, in order (nothing is recorded while replaying).
    lines.Sorties.PourChaque([](const report::Sortie& e) {
      for (std::int32_t i = 0; i < e.n; ++i) report::SortieLigne(e.ligne, e.avance);
    });
    kd.AbandonSaisie() = false;
    ed.FinEdition(NormalSiRien);
  }
}

}  // namespace ky
