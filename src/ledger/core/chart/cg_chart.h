// The chart-of-accounts entry screen "ENTREE DU PLAN COMPTABLE": one account at a time is looked
// up by its number, then created, changed or deleted, until the user leaves the account-number
// field. The rules it applies without a screen (the next free number under a root, the values
// proposed for a new account, the check of the cash-discount settings) are callable on their
// own. The analytic distribution key of an account is edited by a key grid that the analytics
// install; until then a stand-in keeps every account's key as it is stored.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ky {

class CgData;
class CgEcranSaisie;
struct CgBuffers;

// What the screen needs to know of the company: its analytics and budget switches (the
// parameter record's ANA and BUD). The lettering defaults are read from the Parcg buffers,
// which the parameter reading fills before every program.
struct EntPCSociete {
  bool GestionAna = false;
  bool GestionBud = false;
};

// The screen. NumCpt in: an account number to open at once (typed into the account-number field
// with the caret after it), or empty; out: the number of the last account saved during the call
// (10 characters, blank-padded), empty when none was saved. NomCpt: the name proposed for the
// first new account. RetourCreation: the screen ends right after a new ordinary (non-title)
// account is saved. The screen brackets its work with the start and end notices of an updating
// program; an abandoned entry (the window being closed) leaves it without writing.
void EntPC(CgData& d, std::string& NumCpt, const std::string& NomCpt, bool RetourCreation,
           const EntPCSociete& societe);

// The company's switches as the parameter reading before the program set them.
EntPCSociete SocieteCg();

// The menu program: the screen with empty arguments.
void EntPCMenu(CgData& d, const EntPCSociete& societe = SocieteCg());

// Makes the F5 key of the account-number entry (on the display `ecran`) open this screen, on
// the data layer `data`, with the company's switches read from `societe` at each opening.
void BrancheEntPC(CgEcranSaisie& ecran, std::function<CgData&()> data,
                  std::function<EntPCSociete()> societe = SocieteCg);
// The ledger's display on the entry engine with its F5 key so connected.
std::shared_ptr<CgEcranSaisie> EcranCgAvecEntPC(std::function<CgData&()> data);

// ---- Rules of the screen, without a screen --------------------------------------------------

// The next free number under a root: the successor of the last account whose number begins with
// Racine (trailing blanks removed). Status 0 with the number in Suivant; 1 when no account begins
// with the root ("Racine Inconnue"); 2 when the last one has no successor in its format ("Pas de
// Successeur dans ce format").
int ProchainCompte(CgData& d, const std::string& Racine, std::string& Suivant);

// The values proposed for a new account numbered Numero (trailing blanks removed), from its
// first characters, set into the working values held in d.buf (the Pc buffers): CPTIT, CodeTva,
// CPTLET, CPTANA, CPTBUD, DETCLOT, ALERTE and SENSCPT.
void DefautsNouveauCompte(CgBuffers& v, const std::string& Numero, const EntPCSociete& societe);

// The nearest title account above Numero: the longest proper prefix of it (down to one
// character) that is the number of a title account. True when found, its record then read into
// the Pc buffers.
bool TitreLePlusProche(CgData& d, const std::string& Numero);

// The check of the cash-discount settings as typed (without the outer brackets): true with the
// bracket list to store in Stocke; false with, in Position, the place of a notation fault (0 when
// the fault is not one of notation: wrong count, code, number or length).
bool VerifieCalEsc(const std::string& Saisie, std::string& Stocke, std::int32_t& Position);

// ---- Distribution-key grid ------------------------------------------------------------------

// The grid the screen runs for an account with analytic distribution, and the load and write
// of the key's lines (file Cleana, code = the account number, implicit sense = its sense).
class CgGrilleCleAna {
 public:
  virtual ~CgGrilleCleAna() = default;
  // Loads the lines of the key Code (they become the key being edited).
  virtual void ChargeCleAna(CgData& d, const std::string& Code) = 0;
  // Draws the empty grid of NbRangs rows at text line Ligne.
  virtual void CadreCleAna(std::int16_t Ligne, std::int16_t NbRangs) = 0;
  // Shows lines Premiere to Derniere of the key in the grid.
  virtual void AffCleAna(std::int16_t Premiere, std::int16_t Derniere) = 0;
  // Edits the key; TR the key that ended it: up arrow and page up leave from the first line.
  virtual void SaiCleAna(const std::string& SensImplicite, std::int16_t& TR) = 0;
  // Writes the key's lines under Code; the caller has removed the old ones.
  virtual void EnrCleAna(CgData& d, const std::string& Code, const std::string& SensImplicite) = 0;
  // The number of lines of the key (0 for a new key).
  virtual std::int16_t& NbCleAna() = 0;
  // Keeps the key being edited while a screen opened from a field of the chart screen (the
  // chart screen itself, by F5 on the counterpart account) uses the grid, then takes it back.
  virtual void MemCleAna() = 0;
  virtual void ResCleAna() = 0;
};

// The grid the screen uses (never null); nullptr installs the stand-in again.
CgGrilleCleAna& GrilleCleAna();
void SetGrilleCleAna(std::shared_ptr<CgGrilleCleAna> grille);

}  // namespace ky
