// Period totals and budgets of an account or title, the lines of a trial balance, and the menu
// program that prints it.
//
// Period totals never read a movement: they add up the monthly totals that posting keeps for
// every account and every title account (Pcm for the exercise, Pch for past years), month by
// month, a month belonging to a period when its first day lies in it. Every addition is rounded
// to the cent at once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ledger/core/CgLayout.h"

namespace ky {

class CgData;

// The internal analytic codes (2 bytes each) a report keeps, parsed once from its bracket list.
struct SelectionAna {
  bool active = false;             // SelAna
  std::vector<std::string> codes;  // sorted; a code may hold any byte

  SelectionAna() = default;
  SelectionAna(bool SelAna, const std::string& LCodesAna);
  bool Contient(std::string_view code) const;
};

// Period and prior-year period as day numbers, and whether the prior year is read.
struct PeriodeCumul {
  std::int32_t NoDebPer = 0, NoFinPer = 0;
  std::int32_t NoDebPerN1 = 0, NoFinPerN1 = 0;
  bool AvecN1 = false;
};

struct CumulsCompte {
  bool MvtPer = false;
  double CumD = 0, CumC = 0, SoldePer = 0, SoldeN1 = 0;
  bool AN1NonNul = false;
};

// The totals of the account or title whose Pc record is in the buffers. The Pc buffers are left
// as they were; the Pcm (and Pch, which shares them) buffers hold the account's last monthly
// record in key order afterwards.
CumulsCompte CumulsPeriode(CgData& d, const PeriodeCumul& p, const SelectionAna& ana);

// A chart (Pc) record as stored, and the fields of it that the balance reads, each as the Pc
// buffers hold it once the record is read.
struct FichePc {
  std::string_view enr;
  std::string_view NCPC() const;
  std::string_view NOMPC() const;
  std::string_view CPTIT() const;
  std::string_view CPTANA() const;
  std::string_view SOLDEAN1() const;
};

// The same for the account or title of a chart record, whatever the Pc buffers hold (they are
// left as they are).
CumulsCompte CumulsPeriode(CgData& d, const FichePc& pc, const PeriodeCumul& p,
                           const SelectionAna& ana);

// For a read-only run over the whole chart (a trial balance): while an object lives, the
// chart (Pc) is read whole, once, and the monthly totals (Pcm, Pch) read by slices and decoded
// by account, their records served from memory, instead of one disk read per record; files beyond a
// bound in size are still read record by record. The run is a read run of the record-file service:
// the index blocks it reads are kept until it ends. Objects may nest; the outermost one reads.
class LectureGroupee {
 public:
  explicit LectureGroupee(CgData& d);
  ~LectureGroupee();
  LectureGroupee(const LectureGroupee&) = delete;
  LectureGroupee& operator=(const LectureGroupee&) = delete;
  // One monthly record (Pcm or Pch) as held in memory, decoded once when read.
  struct Mois {
    double debit = 0, credit = 0;
    std::int32_t jour = 0;      // day number of the month's first day (0: not a date)
    char code[2] = {' ', ' '};  // analytic internal code
    bool nul = false;           // debit and credit both zero at 2 decimals
  };
  // An account's monthly records in key order (year, month, code), as held in memory; false
  // when the file is not held (the records are then to be found through the index).
  static bool MoisCompte(CgFile f, std::string_view ncpc, const Mois*& begin, const Mois*& end);
  // Bytes of memory the runs' storage took since it was last laid out anew: what it holds and
  // what it outgrew (at most about twice what it holds, beyond a margin).
  static std::size_t MemoirePrise();
  // An amount packed in 8 bytes, as KyNbCh::CVD reads it (the run decodes every monthly record
  // with it).
  static double Montant(const char* packed);
  // Record e of file f as held in memory (the chart); empty when it is not.
  static std::string_view Vue(CgFile f, std::int32_t e);
  // Record e of file f: from memory when read there, else from the file.
  static void Lit(CgData& d, CgFile f, std::int32_t e, std::string& record);
  // The same into the file's field buffers, as its read member does.
  static void Charge(CgData& d, CgFile f, std::int32_t e);

 private:
  void Fin();  // the end of this object's part in the run
};

// The same with the thirteen arguments, in their order.
void CalCumCpt(CgData& d, std::int32_t NoDebPer, std::int32_t NoFinPer, bool SelAna,
               const std::string& LCodesAna, bool& MvtPer, double& CumD, double& CumC,
               double& SoldePer, double& SoldeN1, std::int32_t NoDebPerN1, std::int32_t NoFinPerN1,
               bool AvecN1, bool& AN1NonNul);

// The period totals of the current account or title and its budget over the calendar months of
// LMois (bracket list of month numbers): the account's own budget records, or for a title those
// of the title and of everything whose number begins with it, each signed by the usual sense of
// its own account ("D" adds, "C" subtracts, any other sense adds nothing). BudPropre is the part
// of the records of the account's or title's own number. A record whose account is missing from
// the chart adds nothing (anomaly "<number> Inconnu ", tag "EDTBALB"). With an analytic
// selection, a record counts when its own account is not analytic or its code is selected. The
// Pc record of the computed account is current again on return.
void CalBudCpt(CgData& d, std::int32_t NoDebPer, std::int32_t NoFinPer, bool SelAna,
               const std::string& LCodesAna, const std::string& LMois, bool& MtNonNul, double& CumD,
               double& CumC, double& SoldePer, double& BudPer, double& BudPropre);

}  // namespace ky

namespace ky {

// ---- The trial balance, independent of any output -------------------------------------------
//
// A balance is computed as a sequence of report operations, each named after the report call
// that prints it, handed one by one to a sink; the sink answers false when the user abandons
// (tested after the frame and after every printed line, as a report does). Column totals (the
// report's level-1 totals) are kept here, from the values put as counted.

// One value of a line.
struct CelluleBalance {
  enum class Genre : std::uint8_t {
    Texte,    // a text put into its column (ACol)
    Compte,   // an amount counted into the column's totals (AColM)
    Affiche,  // a value only shown (AffCol)
  };
  std::string col;  // column identifier: TITRE, NCPC, NOMPC, D, C, SD, SC, SDA, SCA, E, PE
  Genre genre = Genre::Texte;
  double montant = 0;  // amounts (Compte, and Affiche of an amount)
  std::string texte;   // Texte, and Affiche as its text
  bool estMontant() const { return genre != Genre::Texte && col != "PE"; }
};

struct OperationBalance {
  enum class Genre : std::uint8_t {
    Titre,        // EdTitre: texte, with the company line
    LigneTexte,   // EdtLS: texte, print mode "MS"
    Cadre,        // CadrEdt: texte is the frame list
    Ligne,        // Elc: the cells; compte = number of an account line, titre = a title line
    Blancs,       // Lvt: n empty framed lines
    Trait,        // TraitCol: rules under colonnes; double_ is S
    FinColonnes,  // EdtFinCol: double rule under colonnes
    FinCadre,     // EdtFinCadre: frame closed (double rule when double_), totals' rules
    SautPageSi,   // SautPage when LI + n > NLI; with sinonBlanc one Lvt(1) otherwise
    SautPage,     // SautPage
    SousTotal,    // EdSTotal: the cells (totals at that point), bold
    Total,        // EdTotal: the cells, bold
  };
  Genre genre = Genre::Ligne;
  std::string texte;
  std::string numero;  // Ligne: NCPC of the account or title
  bool titre = false;  // Ligne: a title's line
  int n = 0;
  bool double_ = false;
  bool sinonBlanc = false;
  bool libelles = false;  // Total: the amounts are texts of the line, not the report's totals
  std::string colonnes;   // bracket list of column identifiers
  std::vector<CelluleBalance> cellules;
  const CelluleBalance* Cellule(std::string_view col) const {
    for (const CelluleBalance& c : cellules)
      if (c.col == col) return &c;
    return nullptr;
  }
};

using SortieBalance = std::function<bool(const OperationBalance&)>;

// One analytic selection printed as one balance: the code texts for the header, and the
// internal codes (expanded) that filter the monthly totals.
struct BalanceAna {
  std::vector<std::string> codes;  // code texts chosen (CACG, trailing blanks removed)
  std::string libelle;             // label, when one code alone is chosen
  std::string LCodesAna = "[]";
};

struct OptionsBalance {
  std::string DATD, DATF;  // "DD/MM/YYYY": first day of a month, last day of a month
  bool SANA = false;
  std::vector<BalanceAna> balances;  // with SANA: one per balance to print (EDTSEPANA: one a code)
  int LNT = 10;
  bool ECS = true;
  bool BC = false;
  std::string bornes;  // the account ranges, as the range screen returns them
};

// The frame list of the report, and the list of its totalled columns.
std::string CadreBalance(bool BC, const std::string& debN1, const std::string& finN1);
std::string ColonnesTotal(bool BC);

// ---- The account figures of one balance, apart from their layout ------------------------------
//
// The walk over the account ranges yields, in the order of the report, each account with
// movement in the period and each title account closing its group (after its accounts), with
// its figures. The synthetic balance, the exports and the closing take them from here; the
// report lays them out below.
struct LigneCompte {
  std::string numero;         // NCPC, 10 characters
  std::string nom;            // the first 35 characters of NOMPC
  bool titre = false;         // a title account's footer
  double CumD = 0, CumC = 0;  // debit and credit of the period
  double SoldePer = 0;        // CumD − CumC, to the cent
  double SoldeN1 = 0;         // the same months a year earlier (with BC)
  bool compte = false;        // added into the balance's totals (a title only in order "T")
  // A title: the sums of the debit balances and of the credit balances of the accounts under it
  // (none when no account under it moved).
  std::optional<std::pair<double, double>> paire;
  std::string ouvert;  // the innermost title still open when the line comes ("" none)
};
using SortieComptes = std::function<bool(const LigneCompte&)>;  // false: abandon

// The period from DATD to DATF ("DD/MM/YYYY"), without the prior year.
PeriodeCumul PeriodeBalance(const std::string& DATD, const std::string& DATF);

// The lines of one balance, range after range. Returns false when the sink abandons. A caller
// walking the whole chart holds a LectureGroupee around the call. The walk reads the chart's
// records without the Pc buffers, which hold the last entry walked once it returns (the sink
// takes what it needs from the line it is given).
bool ComptesBalance(CgData& d, const OptionsBalance& o, const PeriodeCumul& p,
                    const SelectionAna& ana, const SortieComptes& sortie);

// The body of one balance: ranges, account lines, title footers, the balance-sheet subtotal and
// the result. `totaux` are the level-1 column totals, updated. Returns false when abandoned.
struct EtatBalance {
  std::string dernier;        // NCPC of the last line printed ("" at the start of a balance)
  bool dernierTitre = false;  // that line was a title's
  std::vector<std::pair<std::string, double>> totaux;  // level-1 totals by column
  double Total(std::string_view col) const;
  void Ajoute(std::string_view col, double x);
};
bool CorpsBalance(CgData& d, const OptionsBalance& o, const PeriodeCumul& p,
                  const SelectionAna& ana, EtatBalance& etat, const SortieBalance& sortie);

// The layout of the lines of one balance as report operations: the spacing between groups, the
// rule above a title's footer, the balance-sheet subtotal and the result before the first
// income-statement line, the two lines of a title whose accounts lean both ways, and the amounts
// of counted lines added into the totals.
class MiseEnPageBalance {
 public:
  MiseEnPageBalance(const OptionsBalance& o, EtatBalance& etat, const SortieBalance& sortie);
  // False when the sink abandons.
  bool Ligne(const LigneCompte& l);
  // A line of totals: the label, then the totals of D, C, SD, SC (and SDA, SCA, E with BC).
  static OperationBalance TotalOp(OperationBalance::Genre g, const std::string& libelle,
                                  const EtatBalance& etat, bool bc);

 private:
  bool Bilan();
  void Montant(OperationBalance& op, std::string_view col, double x, bool compte);
  // The next cell of op: for the line being made, one of its cells written over when it has
  // one left from the line before.
  CelluleBalance& Cellule(OperationBalance& op);
  void NouvelleLigne();
  bool Emet(OperationBalance& op);  // hands op to the sink
  const OptionsBalance& o_;
  EtatBalance& etat_;
  const SortieBalance& sortie_;
  std::string colonnes_;
  OperationBalance ligne_;     // the line being made, its storage kept from one line to the next
  std::size_t utilisees_ = 0;  // cells of ligne_ written for this line
};

// Every balance of a run: title, header lines, frame, body and closing totals, each balance ended
// by a page break. Returns false when abandoned.
bool EditionBalance(CgData& d, const OptionsBalance& o, const SortieBalance& sortie);

// The record numbers of the keys of tree nba that begin with prefix, in key order, read
// straight from the tree (no list built on the way): the balance's walks over an account's
// monthly totals and over the titles of a number.
std::vector<std::int32_t> NumerosDePrefixe(std::int16_t nba, const std::string& prefix);

// Text of an amount as a column of width 13 shows it: 2 decimals, digits grouped by three while
// it fits; "" for 0 when blankZero.
std::string TexteMontant(double x, int width = 13);

}  // namespace ky
