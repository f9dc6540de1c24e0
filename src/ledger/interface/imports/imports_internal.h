// What the imports share inside their library: the reading of a foreign file, the fault of a line.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "ledger/interface/imports/imports.h"
#include "platform/base/block_reader.h"
#include "platform/base/temp_file.h"

namespace ky::imports {

// The whole file, when it is a plain file that can be read; false otherwise.
bool LitFichier(const std::string& chemin, std::string& contenu);

// A small text file written whole: under a name of its own, synced, then renamed over.
void EcritEntier(const std::string& chemin, const std::string& texte);

// A text file read whole, then read by `lit` and integrated through the buffer under `etiquette`;
// a file that cannot be read is said so and nothing is done.
ImportResultat ImporteTexte(
    CgData& d, const std::string& chemin,
    const std::function<LectureImport(std::string_view contenu,
                                      const std::function<void(const MouvementImport&)>&)>& lit,
    const std::string& etiquette, IntegSuivi& suivi, const IntegrationTamp& integre);

// Records a fault of line n (its text as read) in the reading: counted always, kept while fewer
// than kErreursGardees are.
void Erreur(LectureImport& r, std::int32_t n, std::string_view ligne, const std::string& message,
            const std::string& valeur);

// An amount of a foreign file: "," or "." as decimal point, at most 2 decimals, a leading "+"
// taken only when `plusAdmis`. Empty: 0. The fault's message ("Montant Incorrect", or the one of an
// amount too great), or "".
std::string LitMontantImport(const std::string& texte, std::int64_t& centimes, bool plusAdmis);

// The line of `contenu` that begins at `debut`: its bytes without their end, and where the next
// one begins. A line ends at LF or CR LF (the last one may have no end); with `finsCr`, also at
// CR alone and at CR CR LF, as some programs write their lines.
struct LigneImport {
  std::string_view brute;
  std::size_t suite = 0;
};
inline LigneImport LigneImportA(std::string_view contenu, std::size_t debut, bool finsCr = false) {
  std::size_t fin = std::string_view::npos;
  if (!finsCr) {
    fin = contenu.find('\n', debut);
  } else {
    // By windows of a few lines, so that a file of CR alone is not searched to its end for an
    // LF at each line.
    constexpr std::size_t kFenetre = 512;
    for (std::size_t a = debut; a < contenu.size() && fin == std::string_view::npos;
         a += kFenetre) {
      const std::string_view f = contenu.substr(a, kFenetre);
      const std::size_t lf = f.find('\n');
      const std::size_t cr = f.substr(0, lf).find('\r');
      if (cr != std::string_view::npos) {
        fin = a + cr;
      } else if (lf != std::string_view::npos) {
        fin = a + lf;
      }
    }
  }
  if (fin == std::string_view::npos) {
    return {contenu.substr(debut), contenu.size()};
  }
  std::size_t suite = fin + 1;
  std::string_view brute = contenu.substr(debut, fin - debut);
  if (contenu[fin] == '\n') {
    if (brute.ends_with('\r')) brute.remove_suffix(1);
  } else if (contenu.substr(fin + 1, 1) == "\n") {
    suite = fin + 2;  // CR LF
  } else if (contenu.substr(fin + 1, 2) == "\r\n") {
    suite = fin + 3;  // CR CR LF
  }
  return {brute, suite};
}

// Hands each line of `contenu` (its ends as LigneImportA reads them) to `ligne(brute, n)`,
// numbered from 1. `ligne` returns false to stop the reading, which stops too before a line
// number would overflow. The number of lines handed over.
template <class Ligne>
std::int32_t ChaqueLigneImport(std::string_view contenu, Ligne&& ligne, bool finsCr = false) {
  std::int32_t n = 0;
  for (std::size_t debut = 0; debut < contenu.size();) {
    const LigneImport l = LigneImportA(contenu, debut, finsCr);
    debut = l.suite;
    if (n == std::numeric_limits<std::int32_t>::max()) break;
    if (!ligne(l.brute, ++n)) break;
  }
  return n;
}

// The lines of a tax-audit entries file, read in order and again one by one from where each
// begins (its offset), as LigneImportA reads them with CR ends.
class LignesFec {
 public:
  virtual ~LignesFec() = default;
  // How its bytes are to be read (EncodageTexte of the whole text).
  virtual EncodageImport Encodage() = 0;
  // Hands each line to `ligne(brute, n, debut)`, numbered from 1, until it returns false or a
  // line number would overflow; the number of lines handed over.
  virtual std::int32_t Chaque(const std::function<bool(std::string_view brute, std::int32_t n,
                                                       std::uint64_t debut)>& ligne) = 0;
  // The line that begins at `debut`, valid until the next call.
  virtual std::string_view LigneA(std::uint64_t debut) = 0;
};

// A file taken for its readings: copied a block at a time (never through a link) into a private
// temporary file without a name, which every reading then reads, so that what is posted is what
// was checked, whatever becomes of the file meanwhile. No reading holds more than a block and the
// line in hand.
class FichierFec : public LignesFec {
 public:
  // True once copied; false when there is no such file or it cannot be read. A link or what is
  // no plain file is a KyError (kErrPathAccess) naming it, as LitFichier says.
  bool Prend(const std::string& chemin);
  EncodageImport Encodage() override { return encodage_; }
  std::int32_t Chaque(const std::function<bool(std::string_view brute, std::int32_t n,
                                               std::uint64_t debut)>& ligne) override;
  std::string_view LigneA(std::uint64_t debut) override;

 private:
  TempFile copie_;
  EncodageImport encodage_ = EncodageImport::Utf8;
  std::optional<BlockReader> fenetre_;  // the reader of the copy for LigneA
};

// LitFecTexte and LitFecEcritures over such lines. LitFecEcritures keeps what it sorts between
// its readings in runs of a bounded size, spilt to a private temporary file beyond it.
LectureImport LitFecTexte(LignesFec& lignes,
                          const std::function<void(const MouvementFec&)>& mouvement);
LectureImport LitFecEcritures(LignesFec& lignes,
                              const std::function<void(const MouvementFec&)>& mouvement);

// The bytes of one run of that sort held in memory before it is spilt (tests set it small; 0:
// the default).
void BorneTriFec(std::size_t octets);
// The most bytes the readings of a tax-audit entries file held at once since RemetPicFec: the
// block and line read, the run being sorted and the merge's blocks. Bounded whatever the file's
// size.
std::size_t PicOctetsFec();
void RemetPicFec();
// What a reading of lines holds now (its block and line), for PicOctetsFec.
void NoteLignesFec(std::size_t octets);

// The bytes read at once from a tax-audit entries file, and from each sort run being merged; at
// most kFusionFec runs are merged at once (more are first merged by groups into longer ones).
inline constexpr std::size_t kBlocFec = 64 * 1024;
inline constexpr std::size_t kBlocTriFec = 16 * 1024;
inline constexpr std::size_t kFusionFec = 16;

// How a reader tells the fault of the line in hand: its message and the value at fault.
using ErreurLigne = std::function<void(const std::string& message, const std::string& valeur)>;

// A text file of lines split by `separateur`, in UTF-8 when its bytes are, else in CP1252: each
// line decoded (a line that does not decode is a fault of its own; a TAB, when it is not the
// separator, read as a blank), a blank line passed over, any other counted as an entry and
// handed to `ligne` with its number and how to tell its faults,
// all of it told in `r` (which `ligne` may add to).
void LitLignesTexte(std::string_view contenu, char separateur, LectureImport& r,
                    const std::function<void(std::int32_t n, const std::string& texte,
                                             const ErreurLigne& erreur)>& ligne);

// Counts a movement of `centimes` (above 0) on the side `sens` ("D" or "C") in the reading's
// total of that side. A side's total stays below the bound of every amount (kLimiteCentimes): the
// journal and account totals the file makes are then shown in full by every listing, and the
// balance of its entries is checked to the cent. The movement that would take a total to the bound
// is a fault of its line, told once ("Total des Débits Trop Grand ..."), and refuses the file;
// false then, and from then on: the movement is not to be handed on.
bool CompteMouvement(LectureImport& r, const std::string& sens, std::int64_t centimes,
                     const ErreurLigne& erreur);

// An account number of a foreign file: present and of 10 characters at most.
void VerifieCompteImport(const std::string& compte, const ErreurLigne& erreur);

// The amount of a line from its debit and credit columns (each empty, 0 or an amount, "," or "."
// as decimal point): its cents (0 when the line moves nothing) and its sense; a negative amount
// goes to the other side (a credit note). A column that is no amount, or both filled, is a fault.
std::int64_t MontantDebitCredit(const std::string& debit, const std::string& credit,
                                std::string& sens, const ErreurLigne& erreur);

// "JJMMAA" as "JJ/MM/AAAA", the year below 50 in the 2000s, else in the 1900s; "" when it is no
// date.
std::string DateJJMMAA(std::string_view t);

// ImporteParTampon with a journal of the run: when `garde` is given, the text `contenuGarde` is
// written there (whole, synced) before the buffer is put in place, and removed before a buffer the
// integration refused is deleted. Left in place after a posting: the caller removes it.
// `parametres`, when given, adds what the import alone knows to the integration's parameters once
// the buffer is written (where its entries begin, the name of an account created unnamed).
ImportResultat ImporteParTampon(CgData& d, const std::string& chemin, const LectureMouvements& lit,
                                const std::string& etiquette, IntegSuivi& suivi,
                                const IntegrationTamp& integre, const std::string& garde,
                                const std::string& contenuGarde, bool sansCreation = false,
                                const std::function<void(IntegParams&)>& parametres = {});

// What every import asks of the integration: the company's switches, the indicators `indicateurO`.
IntegParams ParamsImport(std::vector<std::int32_t> indicateurO, bool sansCreation);

// The integration of the buffer `tampon` with `p`: through `integre`, else without a screen.
IntegResultat Integre(CgData& d, const std::string& tampon, const IntegParams& p, IntegSuivi& suivi,
                      const IntegrationTamp& integre);

// The file named `nomBas` (in lower case; found in any case) of the first import folder of `e` that
// holds one as a plain file; "" when none does.
std::string TrouveDansDossiers(const ContexteEntreprise& e, const std::string& nomBas);

// The menu programs' end: the result shown, the faults of the reading line by line.
void MontreImport(const ImportResultat& r, const std::string& chemin);

// The folder to look in: the company folder, or one of the import folders chosen in a list.
// "" when the user left the list.
std::string ChoixDossier(const ContexteEntreprise& e);
// The integration of the buffer an import has just written, on the screen.
IntegrationTamp IntegreEcran(CgData& d);

// A date of a foreign file from its day, month and year as written: day and month of one or two
// digits, the year of four, or of two (below 50 in the 2000s, else in the 1900s); "DD/MM/YYYY",
// or "" when it is no date. The second form takes the text "day/month/year".
std::string DateImport(const std::string& jour, const std::string& mois, const std::string& annee);
std::string DateImport(const std::string& texte);

}  // namespace ky::imports
