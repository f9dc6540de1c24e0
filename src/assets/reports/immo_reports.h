// The register's reports by group: the bounding dates and classification criteria of a run, the
// assets sorted by those criteria into groups (through the work index <company>Tri.Dab), the
// depreciation report with its recapitulations by mode and level, the gains and losses on
// disposal, the depreciation and disposal entries written into the ledger's interface buffer,
// and the cards of the selected groups.
//
// A run in short (what the menu programs EditImo and EdtPImo do once their screens are done):
//
//   BornesEdition b = ...;                         // period, acquisitions, criteria, exercise
//   std::vector<GroupeImmo> g = TriGroupes(d, b, true, titres, t);
//   EditionAmortissements(d, t, titres, compta, b, g);   // t.NoExer: the chosen exercise
//
// The figures and the entries are computed apart (CalculePeriode), before anything is printed;
// the report prints them and the posting writes the same entries. A run keeps them in bounded
// memory whatever the size of the register: the figures of every asset, the disposals and their
// entries go to a temporary file past a bound (PeriodeSuite), and are read back in order.
//
// The figures of one asset for the period (ChiffresPeriode), worked example: linear, 1000.00 at
// 20 %, acquired 01/07/2005, stored cumul 300.82 and dotation 200.00 for 2007, period 01/07/2007
// to 31/12/2007 of the 365-day exercise 2007: the 181 days before the period take
// DotAnt = FA(181 × 200 / 365) = 99.18, the period DotBorn = FA(184 × 200 / 365) = 100.82; the
// cumul at the start of the period is 300.82 + 99.18 = 400.00, at its end 500.82, VNC 499.18.
//
// Nothing is stored back into the register. The entries reach the ledger only through its
// interface buffer, written whole once every line is known, never over a buffer that still holds
// entries not integrated, and not at all when the report was abandoned.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "assets/amort/immo_amort.h"
#include "assets/reports/immo_suite.h"
#include "print/report/KyImp.h"

namespace ky {

class ImmoData;
struct ImmoBuffers;
struct TitresAna;

// ---- Bounds and criteria ------------------------------------------------------------------------

struct BornesEdition {
  std::string DATDEB, DATFIN;    // the bounding period ("DD/MM/YYYY")
  std::string DATDEBA, DATFINA;  // the acquisitions taken (DATDEBA empty: no lower bound)
  std::int32_t ODATDEB = 0, ODATFIN = 0, ODATDEBA = 0, ODATFINA = 0;
  bool RecapSeule = false;  // recapitulations only
  // TabCrit[p - 1]: the criterion of priority p, 1 the nature, k + 1 the analytic title k; its
  // size is the number of criteria used (NbCrit).
  std::vector<int> TabCrit{1};
};

// The bounds of a whole exercise of the table: the period is the exercise, acquisitions from
// the start up to the end of the current exercise, criterion the nature.
BornesEdition BornesExercice(const TabExer& t, int exercice);

// The length of a sort key: 6 characters per criterion, the acquisition date (3), the order
// number (5).
inline int LongueurCleTri(const BornesEdition& b) {
  return 6 * static_cast<int>(b.TabCrit.size()) + 8;
}

// ---- Groups ----------------------------------------------------------------------------------

// One group of the sort: its key (6 characters per criterion) and the record numbers of its
// assets in key order: brought forward (acquired before the period), acquired in the period
// (every asset of the range for the cards) and disposed of in the period.
struct GroupeImmo {
  std::string G;
  std::vector<std::int32_t> ANouv, Acq, Ces;
  bool operator==(const GroupeImmo&) const = default;
};

// Shown while the assets are sorted (throttled: a key now and then, the last one always).
using SuiviTri = std::function<void(const std::string& cle, std::int32_t n, std::int32_t total)>;

// The sort key of the asset in the field variables (the analytic code of a title is the
// element of that number of its code list, its first 6 characters).
std::string CleTri(const ImmoBuffers& a, const BornesEdition& b);

// Sorts every asset into <company folder><code>Tri.Dab (made anew: a file left by a run cut
// short is deleted first) and cuts the sorted assets into groups; `amort` false: the cards,
// every asset of the acquisition range in its group's Acq. Groups with nothing to print are
// left out. The work index is closed and deleted before the function returns.
std::vector<GroupeImmo> TriGroupes(ImmoData& d, const BornesEdition& b, bool amort,
                                   const TabExer& t, const SuiviTri& suivi = {});
// The work index's path for the current company.
std::string CheminTri();

// ---- Period figures
// ------------------------------------------------------------------------------

// The sections of a group: brought forward, acquisitions, disposals.
enum class Section { AN, A, C };

struct ChiffresActif {
  double VAL = 0;      // acquisition value
  double CumExer = 0;  // cumul at the start of the chosen exercise (0 in section A)
  double DOT = 0;      // dotation of the whole chosen exercise
  double DotAnt = 0;   // its part before the period
  double DotBorn = 0;  // its part inside the period
  double CumFin = 0;   // cumul at the end of the period
  double VNC = 0;      // VAL - CumFin
  std::int32_t Acq = 0, Ces = 0, FinAm = 0, Fin = 0;
  bool Avant = false;  // depreciation ended before the period
};

// The figures of the asset in the field variables for exercise t.NoExer and the period of `b`:
// the stored cumul and dotation (those of the current exercise) carried forward exercise by
// exercise, the dotation spread over the days of the exercise the asset is held. Unexpected
// cases are recorded as anomalies (tag "EDTIMO.IMO").
ChiffresActif ChiffresPeriode(const ImmoBuffers& a, const BornesEdition& b, const TabExer& t,
                              Section s);

// ---- The period's figures and entries ----------------------------------------------------------

// One entry line: account, its name, the bracket list of its labels, "D" or "C", the amount.
struct LigneEcriture {
  std::string compte, nom, LL, sens;
  double montant = 0;
};

// One disposal of the period, for the gains and losses.
struct LigneCession {
  std::string CODNATI, DateAcq, NUMNATI, NOMFRN, DESCRI, REMIMO, NOMCLT, DateCes;
  double VNC = 0, MTCESS = 0;
};

// One nature's dotation of the period and its two accounts.
struct LigneDotation {
  std::string nature, debit, credit;
  double montant = 0;
};

// The figures of a group's assets, section by section, in the order of its record numbers.
struct ChiffresGroupe {
  std::vector<ChiffresActif> ANouv, Acq, Ces;
};

// What a run over the groups computes before anything is printed or posted.
struct PeriodeImmo {
  std::vector<ChiffresGroupe> groupes;   // one per group, in their order
  std::vector<LigneCession> cessions;    // the disposals dated in the period
  std::vector<LigneDotation> dotations;  // the dotation of each nature (posted assets only)
  // The entries, in the order they are printed and posted: each nature's dotation (debit its
  // dotation account, credit its depreciation account), then each disposal's (the cumul and
  // the VNC out of the asset's account, the price of a sale to the buyer's account and the
  // proceeds). Empty when the company does not post its assets.
  std::vector<LigneEcriture> ecritures;
};

// The figures of every asset of the groups for exercise t.NoExer and the period of `b`, the
// disposals of the period and, when `compta` (the company posts its assets), the entries of the
// period. Prints nothing, writes nothing but the anomalies: a nature missing (tag
// "EDTIMO.IMO"), an entry's account missing or not in the fixed-asset chart (tag "AdjEcr", the
// line kept), and those of ChiffresPeriode.
PeriodeImmo CalculePeriode(ImmoData& d, const TabExer& t, const BornesEdition& b,
                           const std::vector<GroupeImmo>& groupes, bool compta);

// The same for a run of any size, in bounded memory: the figures of every asset (group after
// group, in each the sections brought forward, acquisitions, disposals), the disposals and the
// disposals' entries each in a Suite holding `borne` bytes at most in memory; the dotations and
// their entries (two a nature) in memory. The entries in order: `ecrituresDotation`, then
// `ecrituresCession`.
struct PeriodeSuite {
  explicit PeriodeSuite(std::size_t borne = kBorneSuite)
      : borne(borne), chiffres(borne), cessions(borne), ecrituresCession(borne) {}
  std::size_t borne;
  Suite<ChiffresActif> chiffres;
  Suite<LigneCession> cessions;
  std::vector<LigneDotation> dotations;
  std::vector<LigneEcriture> ecrituresDotation;
  Suite<LigneEcriture> ecrituresCession;
};
// CalculePeriode into `p`, made empty for the run.
void CalculePeriode(ImmoData& d, const TabExer& t, const BornesEdition& b,
                    const std::vector<GroupeImmo>& groupes, bool compta, PeriodeSuite& p);

// How the lines of a run are kept in the temporary file.
void Code(ByteWriter& w, const ChiffresActif& c);
void Decode(ByteReader& r, ChiffresActif& c);
void Code(ByteWriter& w, const LigneCession& c);
void Decode(ByteReader& r, LigneCession& c);
void Code(ByteWriter& w, const LigneEcriture& l);
void Decode(ByteReader& r, LigneEcriture& l);

// Reads the nature `code` into the field variables; an unknown nature leaves them blank (false),
// so that it gives no account and nothing is posted to another nature's.
bool LitNatureImmo(ImmoData& d, const std::string& code);

// ---- The report --------------------------------------------------------------------------------

// The totals of one depreciation mode at one level.
struct TotMode {
  double ValAmo = 0, CumDeb = 0, DotPer = 0, CumCes = 0;
  double CF() const { return DotPer + CumDeb - CumCes; }
  double VNC() const { return ValAmo - CF(); }
};
using TotNiveau = std::array<TotMode, 3>;  // "L", "D", "E"

// Where each recapitulation by mode goes besides the report (level 1 a group, 2 … NbCrit the
// levels of the criteria, NbCrit + 1 the general total).
using SortieRecap =
    std::function<void(int niveau, const std::string& titre, const TotNiveau& totaux)>;

// What became of the interface buffer.
enum class EtatTampon {
  SansObjet,  // the company's assets are not posted, or the report was abandoned
  Ecrit,      // written whole
  Conserve,   // a buffer not integrated was there: kept, nothing written
  Echec,      // the disk refused a write: the partial file was removed
};

class EditionImmo {
 public:
  // `t.NoExer` is the chosen exercise; `compta`: the company posts its assets.
  EditionImmo(ImmoData& d, const TabExer& t, const TitresAna& titres, bool compta,
              const BornesEdition& b);

  // Report options (the outputs offered when it opens) and the recapitulations' sink.
  OptionsEdition options{.NumPage = true};
  SortieRecap sortie;

  // "IMMOBILISATIONS AMORTISSEMENTS DU … AU …": opens the report and prints every group with
  // its figures (p.chiffres, computed by CalculePeriode for the same groups).
  void EdtAmort(const std::vector<GroupeImmo>& groupes, const PeriodeSuite& p);
  // "EDITION DES PLUS OU MOINS VALUES DE CESSION" for the disposals of the period.
  void EdtPlusMoins(const Suite<LigneCession>& cessions);
  // The entries of the period printed, then written into the interface buffer.
  EtatTampon EcrAmort(const PeriodeSuite& p);

 private:
  // The assets of one section with their figures, read from `chiffres` (all of them, also when
  // the report is abandoned on the way).
  void EdtImoPer(const std::vector<std::int32_t>& L, Suite<ChiffresActif>::Lecteur& chiffres,
                 Section s);
  // One asset; false when the report was abandoned.
  bool EdtActif(std::int32_t E, const ChiffresActif& c, Section s);
  void TitSection(const std::string& T);
  void RecapMode(int niveau, const std::string& titre);
  void LibellesCriteres(const std::string& G);
  void PageCheck();

  ImmoData& d_;
  const TabExer& t_;
  const TitresAna& titres_;
  bool compta_;
  BornesEdition b_;
  int nbCrit_;
  std::vector<TotNiveau> TabTot;  // levels 0 to NbCrit + 1
  std::vector<std::array<std::string, 2>> LibCrit;
  int NbRecap = 0;
};

// The depreciation report, the gains and losses and the entries of the groups as one report,
// closed at the end (what EditImo runs once its screens are done); an abandoned report stops
// there and writes no entry. `borne`: the bytes of each kind of the run's lines held in memory
// (PeriodeSuite).
EtatTampon EditionAmortissements(ImmoData& d, const TabExer& t, const TitresAna& titres,
                                 bool compta, const BornesEdition& b,
                                 const std::vector<GroupeImmo>& groupes,
                                 const OptionsEdition& options = {.NumPage = true},
                                 const SortieRecap& sortie = {}, std::size_t borne = kBorneSuite);

// "FICHE DES IMMOBILISATIONS ET PLAN D'AMORTISSEMENT": the card and plan of every asset of the
// groups, in order, each followed by a line feed; the caller closes the report.
void EdtFiches(ImmoData& d, const TabExer& t, const std::vector<GroupeImmo>& groupes,
               const OptionsEdition& options = {.NumPage = true});

// ---- The menu programs -------------------------------------------------------------------------

// EditImo (amort true): the bounding-dates and criteria screens, the sort, the choice of the
// groups, the depreciation report, the gains and losses and the entries. EdtPImo (amort false):
// the acquisitions range and criteria, the cards of the chosen groups. Nothing is asked for an
// empty register.
void EdtImo(ImmoData& d, const TitresAna& titres, const TabExer& t, bool compta, bool amort);

}  // namespace ky
