// KyEdition: the paginated output device behind the reports. Two outputs, "Imprimante" (the
// printer chosen in the print-or-screen dialog: PDF pages drawn with cairo, handed to CUPS or
// kept as a file by the PDF pseudo-printer) and "Ecran" (pages drawn as cell grids for the
// preview). Every KyEdition object sees the same process-wide device state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/object.h"
#include "platform/base/temp_file.h"
#include "platform/print/printers.h"
#include "platform/print/surface.h"
#include "platform/screen/cell_buffer.h"
#include "platform/screen/control.h"
#include "print/output/ecran_edition.h"

namespace ky {

class KyEdition : public Object {
 public:
  std::string_view ClassName() const override { return "KyEdition"; }

  // --- Print-or-screen dialog and printer set-up ---
  // Shows the dialog until it is confirmed; M receives the outputs chosen ("[Imprimante,Ecran]",
  // "[Imprimante]", "[Ecran]"). O is "Paysage" or "Portrait".
  void ChoixModeEdition(const std::string& O, bool PasMargePerf, bool PasImpRectoVerso,
                        std::string& M);
  std::string NomImprChoisie();

  // --- Device state ---
  void MargeGaucheImpression(bool V);
  bool EtatMargeGaucheImp();
  bool FondEnteteColore();  // "FondEntêteColoré"
  std::int32_t LargeurMaxEdition();
  std::int32_t NombreLignesParPage();

  // --- An output ---
  void InitEdition(const std::string& M, const std::string& O);
  void NouvelleLigne(bool& NouvellePage, std::int32_t& Page);
  void PoliceEdition(const std::string& NPol, float TPol, bool IPol);
  void EditionGras(bool GPol);
  void EditionCouleur(std::int32_t C);
  std::int32_t CouleurEdition();
  void EditionSouligne(bool Soul);  // "EditionSouligné"
  void EditionItalique(bool Italique);
  std::int32_t LargeurEdition(const std::string& C);
  void EditionLigneTexte(const std::string& C);
  void EditionChaine(std::string& C, float P, bool MG, std::int32_t Coul, bool Soul, bool Italique);
  void RemonteeLigne();  // "RemontéeLigne"
  // Draws picture I (a picture or a control with an image) at P twips on the current line.
  void EditionImage(const ObjectRef& I, std::int32_t P);
  void EditionTrace(const std::string& C, float P, float Ps, std::int32_t CoulFd,
                    const std::string& Pl, std::int32_t Coul);  // "EditionTracé"
  void FinEdition(bool NormalSiRien);
  void SupEdition();

  // --- The screen preview (nothing without a preview) ---
  void Defilement();
  void VariationBarreDefilement(std::int32_t N, const std::string& U);

  // --- Printer set-up of the device module ---
  // Lines per page and width in twips of the chosen printer in orientation O; 64 lines and
  // 780 × KyDec.TPx twips without any printer.
  static void InitImprimante(const std::string& O, std::int32_t& lines, std::int32_t& width);
  static std::int32_t HauteurLigneImprimante() { return 240; }
  // The printer set up last and its duplex (one-sided when it cannot print both sides).
  static std::string ImprimanteEnCours();
  static print::Sides RectoVersoEnCours();

  // --- Seams for the preview, the report library and the tests ---
  // The surface of an output: called when page 1 opens, with the output's mode; nullptr
  // keeps the device's own (PDF pages for the printer, a page grid for the screen).
  using SurfaceFactory = std::function<std::shared_ptr<print::DrawingSurface>(
      const std::string& mode, const print::Printer& printer, bool landscape)>;
  static void SetSurfaceFactory(SurfaceFactory factory);
  // The preview of the screen output: each finished page is handed over (number from 1), and
  // at the end of the output the user browses the pages until the preview returns.
  // The preview places its frame when the first page of any output opens, and adjusts it when
  // the output grows wider on the screen.
  struct Preview {
    std::function<void(std::int32_t page, const CellBuffer& image)> page_stored;
    std::function<void()> browse;
    std::function<void()> adjust_frame;
    std::function<void()> first_page;
    // Defilement: shows the report from the line given by the scroll bar's position.
    std::function<void()> scroll;
    // VariationBarreDefilement: moves the scroll bar by N lines ("L") or frames ("P").
    std::function<void(std::int32_t N, const std::string& U)> vary;
    // SupEdition: the preview is hidden and its pages dropped.
    std::function<void()> discard;
  };
  static void SetPreview(Preview preview);
  // The stored pages of the screen output, first page at index 0.
  class Pages;
  static const Pages& StoredPages();
  // The screen the outputs talk to (nullptr: none); it stays through Reset.
  static void SetEcran(std::shared_ptr<EcranEdition> ecran);
  static EcranEdition* Ecran();
  // The surface of the output in progress (nullptr before page 1 and after SupEdition).
  static print::DrawingSurface* Surface();
  // Where the last printed document went ("" when none) and what the user was told of it.
  static const std::string& LastDocument();
  // The next document printed on the PDF pseudo-printer is written at `chemin` (under a
  // temporary name, renamed there once complete and on the disk) instead of the Editions
  // folder, and nothing is said of it: the letters name their files this way. A document for
  // another printer does not take the name. "" forgets a name not used yet.
  static void DocumentSuivant(const std::string& chemin);
  // The scheduler's job number of the last document sent to a printer (0 when none).
  static int LastJob();
  // Notes every member call of the device, in order, as "Member arg1 arg2 …" (numbers as the
  // recording surface writes them, texts as they are); an empty function stops the notes.
  using CallLog = std::function<void(const std::string& call)>;
  static void SetCallLog(CallLog log);
  // Clears the whole device state, the surface factory and the preview included (tests).
  static void Reset();

 protected:
  const MemberTable& Members() const override;
};

// The pages of a screen output. Only the last page stored and the last page read stay in memory;
// the others wait in a temporary file, so that a report of any length takes the same memory.
class KyEdition::Pages {
 public:
  std::size_t size() const { return nombre_; }
  bool empty() const { return nombre_ == 0; }
  // Page i (from 0), read back when it is not in memory.
  CellBuffer operator[](std::size_t i) const;
  // Every page (the tests).
  operator std::vector<CellBuffer>() const;
  // The widest page's columns.
  int Columns() const { return colonnes_; }
  // Stores page `number` (from 1): the next one, or one stored already, again.
  void Store(std::int32_t number, const CellBuffer& page);
  void clear();

 private:
  struct Place {
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
  };
  std::size_t nombre_ = 0;
  int colonnes_ = 0;
  mutable TempFile fichier_;
  TempFile index_;                 // a Place a page
  mutable std::int64_t lue_ = -1;  // the page held in `page_`
  mutable CellBuffer page_;
};

}  // namespace ky
