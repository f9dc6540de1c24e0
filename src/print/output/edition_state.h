// The output device's process-wide state, shared by the files of the device, the dialog and
// the printer set-up.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/print/printers.h"
#include "platform/print/surface.h"
#include "print/output/KyEdition.h"

namespace ky::edition {

struct DeviceState {
  // The output in progress.
  std::string ModeEnCours;
  std::shared_ptr<print::DrawingSurface> SurfaceEdt;
  std::int16_t HauteurLigne = 0;
  std::int32_t LignesParPage = 0;
  std::int32_t LargeurMax = 0;
  std::int32_t NbPagesEdt = 0;
  std::int32_t NbLignesEdt = 0;
  std::int32_t YCourant = 0;
  std::int32_t XCourant = 0;
  bool MargeGauche = false;
  std::int32_t MargeGaucheTwips = 0;
  bool FondColore = false;
  std::int32_t PageAffichee = 0;
  std::string Orientation;  // of the output in progress
  // What the screen shows of the output in progress: the help of the bottom line is there, and
  // when the screen was last painted.
  bool AideAffichee = false;
  std::chrono::steady_clock::time_point DernierAffichage{};

  // Kept by the dialog.
  std::string ModesChoisis;
  std::string NomImprimante;
  std::string ImprimanteChoisie;  // device name of the chosen printer; "" before any choice
  std::string CurrentPrinter;     // the printer last set up ("" : the system's default)
  bool RectoVerso = false;
  print::Sides Sides = print::Sides::kOneSided;  // duplex of the printer set up

  // The screen output's stored pages and the printed document.
  KyEdition::Pages pages;
  std::string document;       // file of the printed output
  std::string document_name;  // where that file goes once complete ("" : it stays)
  std::string next_document;  // the name given for the next PDF document (DocumentSuivant)
  std::string last_document;  // where the last printed document went
  int last_job = 0;           // the scheduler's number of the last document sent

  KyEdition::SurfaceFactory factory;
  KyEdition::CallLog log;
  KyEdition::Preview preview;
};

DeviceState& State();

// Shows a message through the shared message box (or one made here) and returns the answer.
std::string Dire(const std::string& type, const std::string& titre, const std::string& texte,
                 std::int32_t delai = 0);

// A file name of the company's "Editions" folder for a document titled `title` now:
// "<title>_<YYYYMMDD-HHMMSS>.pdf", made unique; the folder is created when missing.
std::string NewDocumentPath(const std::string& title);

// Whether a call log is set: the note of a call is written only then.
inline bool Journal() { return static_cast<bool>(State().log); }
// Notes a member call when a call log is set.
void Note(const std::string& call);
std::string Num(double v);
inline std::string Flag(bool b) { return b ? "1" : "0"; }

// Stores the screen output's page `number` (from 1) as drawn on the surface, and hands it to the
// preview.
void StorePage(std::int32_t number);

// Tells the user that the screen output cannot be browsed yet.
void NoPreview();

}  // namespace ky::edition
