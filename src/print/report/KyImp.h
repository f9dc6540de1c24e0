// KyImp: the report writer every listing uses. A report is built in one pass by the program:
// it is output at once in the first output the user chose (printer or screen) and held in
// memory, and every further output is replayed from memory when the report ends.
//
// A report program, in short:
//
//   KyImp imp;
//   imp.OuvEdt("LISTE DES COMPTES", {.NumPage = true});       // the print-or-screen dialog
//   imp.EdTitre("LISTE DES COMPTES");                          // title and company lines
//   imp.CadrEdt("[PS,1,[[NO,NUMERO,A,10,G],[NOM,NOM,A,30,G],"
//               "[@SOLDE,[D,DEBIT,M,13,2,D],[C,CREDIT,M,13,2,D]]],[D,C]]");
//   for (each account) {
//     if (KyDec().Abandon()) break;                            // "A" typed during the output
//     imp.ACol("NO", number);  imp.ACol("NOM", name);
//     imp.AColMnNul("D", debit);  imp.AColMnNul("C", credit);  // printed and totalled
//     imp.Elc();                                               // the framed line
//   }
//   imp.EdtFinCadre("[D,C]");                                  // closes the frame, D and C open
//   imp.EdTotal("[[[NOM,TOTAL GENERAL]],[[D,1],[C,1]]]");      // level-1 totals under D and C
//   imp.EdtFin();                                              // other outputs replayed here
//
// Values go into columns by identifier and add to the column's running total (level 1);
// EdSTotal / EdTotal print the totals of a level and, with OP "+", carry that level into the
// next one and empty it: sub-totals at level 1, totals of a section at level 2, and so on.
// A page that starts inside the frame gets the page lines of KyDec.LMEnt and the header first.
// Every member is also reachable by name (CallByName on KyDec.DllImp).
//
// One report is open at a time in the process; every KyImp object works on the same report.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/object.h"
#include "platform/screen/control.h"

namespace ky {

// The options of KyImp::OuvEdt (all off by default).
struct OptionsEdition {
  bool NumPage = false;        // a page header "No Page …" on every page
  bool Paysage = false;        // landscape
  bool PasChoixMode = false;   // reuse the outputs chosen for the previous report
  bool PasMargePerf = false;   // no perforation margin offered
  bool PasRectoVerso = false;  // no duplex offered
  // The outputs to make, without asking ("[Ecran]", "[Imprimante,Ecran]"); "" asks.
  std::string Sorties{};
};

class KyImp : public Object, public std::enable_shared_from_this<KyImp> {
 public:
  std::string_view ClassName() const override { return "KyImp"; }

  using Options = OptionsEdition;

  // --- The report ---
  // Opens report N. CF -1 or -3: NL lines a page; otherwise the device's lines (H unused).
  void OuvEdt(std::int16_t CF, std::int16_t H, std::int16_t NL, const std::string& N,
              const Options& o = {});
  void OuvEdt(const std::string& N, const Options& o = {}) { OuvEdt(0, 0, 0, N, o); }
  // Whether the printer was among the outputs chosen last.
  bool ModeImpChoisi();
  void EdtDeb() {}
  void NoPage(bool N);
  void MargeGauchePerf(bool V);
  bool EtatMargeGauchePerf();
  std::string ListeCodeImp();
  std::string ListeModeImp();
  // Ends the report: the first output ends (the screen is browsed), the others are replayed.
  void EdtFin(bool NormalSiRien = false);
  // EdtFin unless the report is already ended.
  void CloEdt(bool NormalSiRien = false);
  // Produces the outputs left from memory.
  void EditionMemorisee(bool NormalSiRien = false);  // "EditionMémorisée"

  // --- Free lines ---
  // Places D in a zone of F cells at column P (an overflow ends the run); nothing is output.
  // M "@" is the mode of the previous item. PosAbs -1: by column; else twips.
  void Ed(const std::string& D, const std::string& T, std::int16_t& F, const std::string& ND,
          std::int16_t P, const std::string& C, std::string& M, bool MG = false,
          std::int32_t PosAbs = -1);
  void Ed(const std::string& D, const std::string& T, std::int16_t F, const std::string& ND,
          std::int16_t P, const std::string& C, const std::string& M, bool MG = false,
          std::int32_t PosAbs = -1) {
    std::string m = M;
    Ed(D, T, F, ND, P, C, m, MG, PosAbs);
  }
  // Outputs the line under construction on a new line (nothing when it is empty).
  void Edt();
  void SautLigne(std::int32_t N);
  void RemonterLigne(std::int32_t N);
  void SautPage();
  void EdP(std::int16_t C, const std::string& Mode, const std::string& A);
  void EdTitre(const std::string& T, const std::string& OE = "G", bool Entreprise = true);
  void EdtTitre(const std::string& T, const std::string& M, bool MG = true, std::int32_t Coul = 0);
  void EdtLS(const std::string& C, const std::string& M, bool MG = false, std::int32_t Coul = 0,
             const std::string& NomPolice = "Arial");
  void EdtS(const std::string& C, const std::string& M, bool MG = false, std::int32_t Coul = 0);
  void EdtAbs(const std::string& D, const std::string& M, std::int32_t PosAbs, bool MG = false,
              std::int32_t Coul = 0, const std::string& C = "G");
  void EdtAbsCM(const std::string& D, const std::string& M, float PosAbsCM, bool MG = false,
                std::int32_t Coul = 0, const std::string& C = "G",
                const std::string& NomPolice = "Arial", bool Soul = false, bool Ital = false);
  void EdtAbsCME(const std::string& D, const std::string& M, float PosAbsCM, bool MG = false,
                 std::int32_t Coul = 0, const std::string& C = "G",
                 const std::string& NomPolice = "Arial", bool Soul = false, bool Ital = false);

  // --- The frame and its columns ---
  void CadrEdt(const std::string& L);
  // The lines the header of frame L would take on a page (the frame in force is kept): what a
  // listing needs to keep a heading with its columns.
  std::int32_t LignesCadre(const std::string& L);
  void EdtSansCadre();
  void AColM(const std::string& I, double Mont, const std::string& M = "@", bool MG = false,
             std::int32_t Coul = 0);
  void AColMnNul(const std::string& I, double Mont, const std::string& M = "@", bool MG = false,
                 std::int32_t Coul = 0);
  void ACol(const std::string& I, const std::string& C, const std::string& M = "@", bool MG = false,
            std::int32_t Coul = 0, bool VerifLong = true, bool Italique = false);
  void AColNDV(const std::string& I, const std::string& N, bool EdtNul = false);
  // The value without total.
  void AffCol(const std::string& Id, const std::string& D, const std::string& M = "@",
              bool MG = false, std::int32_t Coul = 0, bool VL = true, bool Italique = false);
  // A text placed in a column whatever its type, by the column's alignment, without total; a
  // text longer than the column reaches beyond it rather than stopping the report.
  void AffColTexte(const std::string& Id, const std::string& D, const std::string& M = "@",
                   bool MG = false, std::int32_t Coul = 0);
  void CumCol(const std::string& I, const std::string& C, const std::string& OP);
  // Carries level C of column Id into level C + 1 and empties it.
  void CumTotal(const std::string& Id, std::int16_t C, const std::string& OP);
  double LecTotal(const std::string& Id, std::int16_t C);
  void EdSTotal(const std::string& L, const std::string& OP = "", bool Gras = true,
                std::int32_t Coul = 0);
  void EdTotal(const std::string& L, const std::string& OP = "", bool Gras = true,
               std::int32_t Coul = 0);
  void EdtFinCadre(const std::string& L, bool LigneDouble = true);
  void EdtFinCol(const std::string& L);
  void TraitCol(const std::string& L, bool S = true, bool Force = false, std::int32_t Coul = 0);
  // The framed line under construction.
  void Elc();
  // I empty framed lines.
  void Lvt(std::int16_t I);
  void MesCol(const std::string& Id, const std::string& M);

  // Prints a picture on the printer in force, as one document of its own. Returns where it
  // went: the PDF file of the pseudo-printer, or the printer's name; "" for no picture. A
  // failure is a KyError (57).
  std::string ImpImage(const Picture* p);

 protected:
  const MemberTable& Members() const override;
};

}  // namespace ky
