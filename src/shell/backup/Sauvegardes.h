// The backups of a company and their restores; they browse with the file picker of
// ui/picker/file_picker.h.
//
//   <DirEnt><Cp>Fich.Zip           every file of DirFich (the common files), made before each
//   backup <DirEnt>Sauv/<Cp><name>.Zip    an internal backup: every file of DirEnt beginning with
//   Cp,
//                                  the common-files archive just made included
//   A:\<Cp>.Zip                    a diskette backup, restored like an internal one
//
// Each working day has its automatic backup name (year_month.day of KyDec.Dat); a second backup
// of the same day replaces the first only once it is complete. A restore leaves the company's
// files exactly those of the archive. Failures are told in a "Probleme" message; what was there
// before stays.
//
// A backup reads the files whole: an update cut short (its journal left by a run stopped or by a
// fault of the disk) is finished first, and when it cannot be the backup is refused. No archive
// carries a recovery file (IsRecoveryFileName) and a restore refuses an archive holding one. The
// backup folder "Sauv" is never reached through a link. An internal backup also carries the
// company's exercise and blocking dates (kExerciceSauvegarde), which its restore puts back into
// the company record; an archive without that file restores the files alone.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/picker/file_picker.h"

namespace ky {

// ---- What the main loop calls ------------------------------------------------------------------
// "SauvDisq": the common-files archive only; the bottom line tells what was saved.
void SauvDisq();
// "SauvInt": the common-files archive, then `init_appel_prog` (KyApplication::InitAppelProg), the
// backup-name screen and, unless it was left with up arrow, page up or an empty name, the
// internal backup.
void SauvInt(const std::function<void()>& init_appel_prog);
// "GestSauvInt": the picker on the company's internal backups; the chosen path or "".
std::string GestSauvInt();
// The menu's list of internal backups: the picker, then, on a choice, a message naming the backup
// chosen and saying that the list changes nothing (a restore is the menu's "RSI").
void GestionSauvInt();
// "RecSauvInt" is RecSauv(false); MV true restores the diskette backup.
void RecSauv(bool MV);
// The common files brought back from the company's common-files archive, when the application
// has some (KyDec.LFichCommun) and the user accepts.
void RecFichCom();

// ---- Pieces
// --------------------------------------------------------------------------------------- The
// automatic name of the working date: "2026_12.13" for 13/12/2026.
std::string NomAutomatique();
// The backup-name screen: Nom receives the name (without trailing blanks), TR the ending key. A
// name that cannot be a file name is asked again with a message on the bottom line.
void NomSauvInt(std::string& Nom, std::int16_t& TR);
// Why a typed backup name cannot be used ("/", "\", "..", control characters, leading "."), or
// empty when it can.
std::string ProblemeNomSauvegarde(const std::string& nom);
// Makes the common-files archive; false (after the "Probleme" message) when it failed.
bool SauvFichiersCommuns();

// The file of an internal backup that carries the company's exercise: "<Cp>ExerSauv.txt", made in
// the company folder for the time of the backup, and of the restore that reads it. Its text, one
// line each: "Debut=DD/MM/YYYY\n", "Fin=DD/MM/YYYY\n", "Blocage=DD/MM/YYYY\n" (the blocking date
// may be empty).
inline constexpr std::string_view kExerciceSauvegarde = "ExerSauv.txt";
struct ExerciceSauvegarde {
  std::string debut, fin, blocage;
  bool operator==(const ExerciceSauvegarde&) const = default;
};
std::string TexteExercice(const ExerciceSauvegarde& e);
// The dates of such a text; nothing when it is not exactly that form with real dates, the start
// not after the end.
std::optional<ExerciceSauvegarde> LitExercice(std::string_view texte);

// ---- Replacing the screens (tests, other front ends)
// -----------------------------------------------
using EcranNomSauvegarde = std::function<void(std::string& nom, std::int16_t& tr)>;
void SetEcranNomSauvegarde(EcranNomSauvegarde screen);  // empty: NomSauvInt

}  // namespace ky
