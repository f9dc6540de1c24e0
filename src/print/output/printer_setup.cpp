// The print-or-screen choice and the printer set-up of every output: lines per page and width
// from the printable area of the chosen printer's paper, orientation and duplex.
#include <cmath>

#include "print/output/edition_state.h"
#include "print/output/mode_dialog.h"
#include "shared/context/KyDec.h"

namespace ky {

using edition::State;

void KyEdition::ChoixModeEdition(const std::string& O, bool PasMargePerf, bool PasImpRectoVerso,
                                 std::string& M) {
  auto& st = State();
  if (edition::Journal())
    edition::Note("ChoixModeEdition " + O + " " + edition::Flag(PasMargePerf) + " " +
                  edition::Flag(PasImpRectoVerso));
  M = edition::ShowModeDialog(O, PasMargePerf, PasImpRectoVerso);
  // The printer named by the list becomes the chosen one; a name that is no printer's keeps
  // the previous choice.
  print::Printer p;
  if (!st.NomImprimante.empty() && print::PrinterService::Get().Find(st.NomImprimante, p)) {
    st.ImprimanteChoisie = p.name;
  }
}

std::string KyEdition::NomImprChoisie() { return State().NomImprimante; }

void KyEdition::InitImprimante(const std::string& O, std::int32_t& lines, std::int32_t& width) {
  auto& st = State();
  lines = 64;
  width = 780 * KyDec().TPx();
  print::PrinterService& printers = print::PrinterService::Get();
  if (printers.Printers().empty()) return;
  if (!st.ImprimanteChoisie.empty()) st.CurrentPrinter = st.ImprimanteChoisie;
  if (st.CurrentPrinter.empty()) st.CurrentPrinter = printers.DefaultPrinter();
  // A chosen printer that is gone stays chosen (printing to it then says why it cannot); its
  // pages take the paper of the pseudo-printer meanwhile.
  print::Printer p = print::PdfPseudoPrinter();
  printers.Find(st.CurrentPrinter, p);
  const bool landscape = O == "Paysage";
  st.Sides = print::Sides::kOneSided;
  if (st.RectoVerso && p.duplex) {
    st.Sides = landscape ? print::Sides::kShortEdge : print::Sides::kLongEdge;
  }
  const auto height = static_cast<std::int64_t>(std::nearbyint(p.PrintableHeight(landscape)));
  lines = static_cast<std::int32_t>(height / HauteurLigneImprimante() - 1);
  width = static_cast<std::int32_t>(std::nearbyint(p.PrintableWidth(landscape)));
}

std::string KyEdition::ImprimanteEnCours() { return State().CurrentPrinter; }
print::Sides KyEdition::RectoVersoEnCours() { return State().Sides; }

void KyEdition::MargeGaucheImpression(bool V) {
  if (edition::Journal()) edition::Note("MargeGaucheImpression " + edition::Flag(V));
  State().MargeGauche = V;
}
bool KyEdition::EtatMargeGaucheImp() { return State().MargeGauche; }
bool KyEdition::FondEnteteColore() { return State().FondColore; }
std::int32_t KyEdition::LargeurMaxEdition() { return State().LargeurMax; }
std::int32_t KyEdition::NombreLignesParPage() {
  if (edition::Journal()) edition::Note("NombreLignesParPage");
  return State().LignesParPage;
}

}  // namespace ky
