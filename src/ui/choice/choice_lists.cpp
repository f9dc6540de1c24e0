// The list members: a single choice, a consultation or a grid (ChoixListe), and a multiple
// selection (SelectListe), each from set-up to the end of the list.
#include <cmath>
#include <cstdlib>

#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "shared/context/KyDec.h"
#include "ui/choice/KyChoix.h"
#include "ui/choice/choice_procs.h"
#include "ui/entry/KySaisie.h"

namespace ky {

using namespace choice;

namespace {

// A choice list over the data list L, or over the lines the list settings' source gives.
void Choix(const std::string& T, const std::string& Entete, const std::string& L, std::string& P,
           std::int32_t& NC, bool Fus, const std::string& LMes, const std::string& ProcInit,
           const std::string& NomCol, const std::string& ProcAv, const std::string& ProcAp,
           std::int16_t NbLigEnPlus, std::string& MesRetour, std::int32_t DLigneAff) {
  KyDec kd;
  BracketListService ls;
  ListSettings& s = List();
  s.ModeChoix = P;
  s.ProcInit = ProcInit;
  s.NomCol = NomCol;
  s.ProcAv = ProcAv;
  s.ProcAp = ProcAp;
  s.DLigneAff = DLigneAff;
  // Only modes S, A and G propose the incoming NC as the first answer; in another mode the field
  // starts empty and NC serves as output alone.
  s.RepChoix = ls.AppList("[S,A,G]", P) ? Num(NC) : std::string();

  const bool grid = P == "G";
  const std::string ok = grid ? "F1 : Ok" : "Entrée ou F1 : Ok"_cp;
  const std::string abandon = grid ? "F10 : Abandon" : "Rien ou 0 ou F10 : Abandon";
  const std::string search = "Recherche et F3 (Suivant F11)";
  const std::string label = P == "A" ? search : "No Choisi - " + search;
  const std::string aide = P == "A" ? "Touche Entrée pour Fin de Consultation"_cp : std::string();

  const bool empty =
      InitEcrList("C", ok, abandon, "[]", label, aide, T, Entete, L, NbLigEnPlus, LMes, Fus);
  if (grid && !empty) {
    ky::CallByName(kd.DllApl(), ProcInit);
    // A side arrow leaves SaiCelluleChoix before that function clears MesRetour, so a text still
    // in it here would make LitReponse end the grid as if a rebuild had been asked for.
    MesRetour.clear();
  }
  if (!empty) {
    bool fin = false, aband = false;
    std::string second;
    std::int16_t tr = 0;
    BoucleChoix(L, fin, aband, second, tr, MesRetour);
    if (aband) {
      // The emptied answer makes NC 0 below, and P at "A" keeps the line from being marked. The
      // test for a grid has to use the value read from P at the start, since P no longer says "G".
      s.RepChoix.clear();
      P = "A";
      if (grid) MesRetour = "Abandon";
    }
  }
  const double v = std::strtod(s.RepChoix.c_str(), nullptr);
  // An empty answer converts to 0. The check against the matrix also covers the skipped loop of an
  // empty list, where the proposed number is still in the answer: 12 proposed for a list without
  // lines comes back as 0.
  NC = static_cast<std::int32_t>(std::nearbyint(v));
  // A number beyond the list is never returned as a chosen line.
  if (!Mat().ValidLine(NC)) NC = 0;
  if (P != "A" && NC != 0) MarqueSel(NC, "S", true);
  FinChoix();
}

}  // namespace

void KyChoix::ChoixListe(const std::string& T, const std::string& Entete, const std::string& L,
                         std::string& P, std::int32_t& NC, bool Fus, const std::string& LMes,
                         const std::string& ProcInit, const std::string& NomCol,
                         const std::string& ProcAv, const std::string& ProcAp,
                         std::int16_t NbLigEnPlus, std::string& MesRetour, std::int32_t DLigneAff) {
  // An application procedure may open this list while a grid on demand is still open; that grid's
  // source must not supply the lines of this one.
  List().Source = nullptr;
  List().NbSource = 0;
  Choix(T, Entete, L, P, NC, Fus, LMes, ProcInit, NomCol, ProcAv, ProcAp, NbLigEnPlus, MesRetour,
        DLigneAff);
}

void KyChoix::ChoixListeDemande(const std::string& T, const std::string& Entete,
                                std::int32_t NbLignes,
                                std::function<std::string(std::int32_t)> Ligne, std::string& P,
                                std::int32_t& NC, const std::string& LMes,
                                const std::string& ProcInit, const std::string& NomCol,
                                const std::string& ProcAv, const std::string& ProcAp,
                                std::int16_t NbLigEnPlus, std::string& MesRetour,
                                std::int32_t DLigneAff) {
  List().Source = std::move(Ligne);
  // The stored function is tested because Ligne has just been moved from; an empty function gives
  // a list of 0 lines.
  List().NbSource = List().Source ? NbLignes : 0;
  Choix(T, Entete, "[]", P, NC, false, LMes, ProcInit, NomCol, ProcAv, ProcAp, NbLigEnPlus,
        MesRetour, DLigneAff);
}

void KyChoix::ChoixList(const std::string& T, const std::string& Entete, const std::string& L,
                        std::int32_t& NC, bool Fus) {
  // The changed P stays in this local, so the caller sees an abandon only as NC at 0, the same
  // result as for an empty list.
  std::string p = "D";
  std::string mes_retour;
  ChoixListe(T, Entete, L, p, NC, Fus, "[]", "", "", "", "", 0, mes_retour, 0);
}

void KyChoix::SelectListe(const std::string& T, const std::string& Entete, const std::string& L,
                          std::string& P, std::string& LEC, bool Fus) {
  KyDec kd;
  KySaisie ks;
  ListSettings& s = List();
  Matrix& m = Mat();
  s.Source = nullptr;
  s.NbSource = 0;
  s.ModeChoix = P;
  s.RepChoix.clear();
  // LEC is emptied before the copy is taken, so outside mode S an abandon gives back "[]" and not
  // the caller's earlier selection.
  if (P != "S") LEC = "[]";
  const std::string kept = LEC;

  const bool empty = InitEcrList(
      "S", "Rien ou 0 : Ok", "F10 : Abandon", LEC,
      "No Sélect/Déselect (F4/F6 Tous) - Plage No-No - Recherche et F3 (Suivant F11)"_cp, "", T,
      Entete, L, 0, "[]", Fus);
  bool fin = empty, aband = false;
  std::string second;
  std::string mes_retour;
  std::int16_t tr = 0;
  while (!fin) {
    BoucleChoix(L, fin, aband, second, tr, mes_retour);
    if (fin) break;
    // These keys are handled before any conversion because Touche accepts them without checking
    // that the answer is a line number.
    if (tr == kd.F4() || tr == kd.F6()) {
      const char* mark = tr == kd.F4() ? "S" : "D";
      for (std::int32_t n = 1; n <= m.NbLigMat; ++n) MarqueSel(n, mark, true);
    } else {
      const auto first = static_cast<std::int32_t>(std::strtod(s.RepChoix.c_str(), nullptr));
      const auto to = static_cast<std::int32_t>(std::strtod(second.c_str(), nullptr));
      InverseSelPlage(first, to);
    }
    // Showing the current line again swaps its selection image if its mark has just changed.
    AffLigneMat(m.LigneCour, s.ModeChoix != "G", true, false);
    s.ModeChoix = "R";
    // AffLigneMat has just written the current line's number into the answer; left there, it would
    // be taken as a line to invert, while an empty answer is what ends the selection.
    s.RepChoix.clear();
    ks.ClavierVirtuel("", 0, true);
  }
  if (aband) {
    LEC = kept;
    P = "A";
  } else {
    LEC = ListeSel();
  }
  FinChoix();
}

void KyChoix::SelectList(const std::string& T, const std::string& Entete, const std::string& L,
                         std::string& LEC, bool Fus) {
  std::string p = "D";
  SelectListe(T, Entete, L, p, LEC, Fus);
}

// The namespace must be written out in these three members: the bare name would find the member
// itself and recurse without end.
void KyChoix::DefilementChoix() { choice::DefilementChoix(); }
void KyChoix::ChoixSouris(std::int16_t Index, float Y) { choice::ChoixSouris(Index, Y); }
void KyChoix::BoutonChoix(const std::string& B, bool V) { choice::BoutonChoix(B, V); }

}  // namespace ky
