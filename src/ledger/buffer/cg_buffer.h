// The company's interface buffer <company directory><code>TampCG.Dat: the file through which
// every program that generates ledger entries without keying them hands them to the
// integration. Its writer (OuvTampCG, EnrTampCG, CloTampCG) and its one reader (a line of the
// file into a parsed record), shared by every program that reads a buffer.
//
// The byte layout is described once, at the top of cg_buffer_layout.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "layout/record_layout.h"

namespace ky {

// ---- Layout ---------------------------------------------------------------------------------

inline constexpr std::int32_t kTampLongEnr = 255;     // one record, CR LF included
inline constexpr std::int32_t kTampLongDonnee = 253;  // its data

enum class TampZone : int {
  Journal,
  Date,
  Colonne,
  Compte,
  NomCompte,
  Nature,
  Piece1,
  Piece2,
  Libelle,
  Sens,
  Montant,
  Analytique,
  TitreAnalytique,
  Echeance,
  DateLettrage,
  MarquePartiel,
};
inline constexpr int kTampNbZones = 16;

// A zone's place in a line: first byte from 1, width in bytes (the record-layout engine's).
using TampPlace = layout::Place;
// The place of each zone of a movement record, in zone order (the byte layout is described at
// the top of cg_buffer_layout.cpp).
inline constexpr std::array<TampPlace, kTampNbZones> kTampPlaces = {{
    {1, 6},     // Journal
    {7, 10},    // Date
    {17, 2},    // Colonne
    {19, 10},   // Compte
    {29, 40},   // NomCompte
    {69, 6},    // Nature
    {75, 15},   // Piece1
    {90, 15},   // Piece2
    {105, 40},  // Libelle
    {145, 1},   // Sens
    {146, 17},  // Montant
    {163, 30},  // Analytique
    {193, 40},  // TitreAnalytique
    {233, 10},  // Echeance
    {243, 10},  // DateLettrage
    {253, 1},   // MarquePartiel
}};
inline constexpr TampPlace Place(TampZone z) { return kTampPlaces[static_cast<int>(z)]; }

// The file of the current company (KyDec.DirEnt + KyDec.Cp + "TampCG.Dat").
std::string CheminTampCG();

// A line that ends the data: empty, or its first 253 bytes (a short line padded with blanks)
// all blanks or all NUL.
bool EstFinTamp(std::string_view ligne);
// The file exists, is not empty and its first line is not an end line: it still holds
// movements.
bool EstCandidatTamp(const std::string& chemin);
// The question a program asks when the buffer still holds movements it must not replace: the
// buffer is to be integrated before `avant` ("l'Appel de Cotisations", "la Clôture", …). True
// when answered Ok (the caller then chains the integration); Annuler leaves with nothing done.
bool IntegrerTampAvant(const std::string& titre, const std::string& avant);
// A date of the buffer: exactly "DD/MM/YYYY", a valid day.
bool EstDateTamp(std::string_view texte);

// ---- Writer ---------------------------------------------------------------------------------
//
// One buffer per process, written by one program at a time: open, any number of movements,
// close.

// Asked before an earlier buffer that still holds movements is replaced; true replaces it.
// The default asks the user through the shared message box (no message box: kept).
using ConfirmeRemplacementTamp = std::function<bool(const std::string& chemin)>;
// Replaces the question (tests, batch callers); an empty function restores the default.
void SetConfirmeRemplacementTamp(ConfirmeRemplacementTamp f);

// Starts a new buffer: the earlier file is deleted (after the question above when it still
// holds movements), the file is created, the counter is 0. False when the user kept the earlier
// buffer: nothing was changed and the caller stops. The file is written in place, so that a stop
// leaves what was written so far: every program (and the KyCG member of that name) uses the whole
// form below instead.
bool OuvTampCG();

struct TampEnrStatut {
  enum Code { Ecrit, Nul, Refuse };
  Code code = Nul;
  std::string message;  // Refuse: what is wrong, in the system's words
  std::string valeur;   // Refuse: the value at fault
  bool Ok() const { return code != Refuse; }
};

// One movement: its record, then one continuation record per further label of LL (a bracket
// list of labels, consumed: "[]" on return once something was written). An amount of 0 at 2
// decimals writes nothing and leaves LL. A movement that cannot be placed in its fixed zones
// (account longer than 10, analytic code longer than 30, column longer than 2, a date that is
// not DD/MM/YYYY, a sense other than D or C, an amount beyond 17 characters) is refused: nothing
// is written and LL is left. Control bytes inside texts (CR, LF, NUL, TAB...) become blanks.
TampEnrStatut EnrTampCG(const std::string& CJ, const std::string& C, const std::string& D,
                        const std::string& N, const std::string& NC, const std::string& CND,
                        const std::string& P1, const std::string& P2, std::string& LL,
                        const std::string& S, double M, const std::string& A, const std::string& NA,
                        const std::string& E, const std::string& DL, const std::string& MLP);

// The same, for a buffer that must appear whole or not at all: it is written under the name
// <code>TampCG.Tmp (a leftover of that name from a program stopped while writing is emptied) and
// CloTampCG puts it in place of the company's buffer in one step, so that a program stopped while
// it writes leaves the earlier buffer as it was. AbandonTampCG drops it.
bool OuvTampCGEntier();
std::string CheminTampCGProvisoire();
void AbandonTampCG();

// The same under <company directory><code>TampCG<extension> (".Cou": the batch of letters), for
// a buffer written over several commits that a program stopped part way must not lose: no other
// writer empties a leftover of that name; its writer's resume ends it (AcheveTampCG).
bool OuvTampCGEntierSous(const std::string& extension);
std::string CheminTampCGSous(const std::string& extension);
// The same under <code>TampCG<extension> for a buffer that its writer writes in one go, between
// two commits of its own (the bank statement's ".Bqe"): written like OuvTampCGEntier's, straight
// to its file and synced at the close, never held back by the update (which would keep in memory
// where each of its records lies until the close). A leftover of that name is emptied; a buffer
// cut short before its close is its writer's to delete at its next start.
bool OuvTampCGEntierPrive(const std::string& extension);

// A buffer left under <code>TampCG<extension> by a program stopped while it wrote it, put in
// place of the company's buffer: its end record written when it has none, the file synced, then
// renamed in one step. False, with nothing changed, when the company's buffer still holds
// movements (it is integrated first) or when there is no such file.
bool AcheveTampCG(const std::string& extension);

// The buffer file at `chemin` holds its end record: it was written whole.
bool TampCGComplet(const std::string& chemin);

// Writes the end record and closes the file. The counter then holds the number of records of
// the file, end record included.
void CloTampCG();

// Records written since the last OuvTampCG.
std::int32_t CompteurTampCG();
// True between OuvTampCG and CloTampCG.
bool TampCGOuvert();

// Deletes a buffer: an empty name stands for CheminTampCG() and is given back. False when
// there was no file.
bool SupTampCG(std::string& NomFich);

// ---- Reader ---------------------------------------------------------------------------------

enum class TampGenre { Mouvement, Suite, Fin };

// The kinds of fault a line can have, which its readers tell apart.
enum class TampFaute {
  Autre,
  LigneTropLongue,
  Date,
  Echeance,
  DateLettrage,
  Sens,
  MontantTropGrand,
  Montant,  // zero, or not a number of at most 2 decimals
};

// A fault of a line, in the words of the integration errors.
struct TampDefaut {
  std::string message;
  std::string valeur;
  TampFaute faute = TampFaute::Autre;
  // The same fault told in the same words (the words name its kind).
  bool operator==(const TampDefaut& o) const { return message == o.message && valeur == o.valeur; }
};

struct TampLigne {
  std::int32_t numero = 0;  // line number in the file, from 1
  TampGenre genre = TampGenre::Fin;
  std::string texte;  // the line as read, without its line end

  // The zones, as read, except: the column trimmed and right-justified in 2; the date and the
  // due date with a 2-digit year widened ("01/02/45" -> "01/02/2045", "01/02/95" -> 1995).
  std::string journal, date, colonne, compte, nomCompte, nature, piece1, piece2, libelle, sens,
      montantTexte, analytique, titreAnalytique, echeance, dateLettrage, marquePartiel;
  double montant = 0;  // the amount when it reads as one, else 0

  std::vector<TampDefaut> defauts;  // empty: the line is sound
  bool Correcte() const { return defauts.empty(); }
};

// A text with its control bytes (below 32, and 127) blanked: the writer writes none, and the
// reader blanks those that another program left in a label or a name.
std::string BlanchitControles(std::string_view texte);

// One line of a buffer. Short lines are padded with blanks. Control bytes in the label, the
// account name and the analytic title are blanked, as the writer blanks them. A line longer than
// 253 bytes, a sense other than D, C or L ("L": continuation), an amount that is not a number of at
// most 2 decimals or is 0, a date, due date or lettering date that is not a date each give a fault.
TampLigne LireLigneTamp(std::string_view ligne, std::int32_t numero);

// A buffer file read line by line, up to its end line or the end of the file.
class LecteurTamp {
 public:
  LecteurTamp() = default;
  ~LecteurTamp();
  LecteurTamp(const LecteurTamp&) = delete;
  LecteurTamp& operator=(const LecteurTamp&) = delete;

  // False when the file cannot be read.
  bool Ouvre(const std::string& chemin);
  // The next line (the end line too, once); false after the end line or at the end of the file.
  bool Suivante(TampLigne& ligne);
  // The end line was met.
  bool FinVue() const { return finVue_; }
  // Lines read so far (the end line included).
  std::int32_t NbLignes() const { return numero_; }
  void Ferme();

 private:
  std::int16_t canal_ = 0;
  std::int32_t numero_ = 0;
  bool finVue_ = false;
};

}  // namespace ky
