// The trace of the posting pass, <company folder><code>IntegCKy.txt, a text file (CP1252, CR LF):
//
//   Intégration du Fichier d'Interface : <the buffer: its path relative to the trace's folder,
//                                         or the full path of a buffer outside it>
//   Marque : <32 hex digits, the mark of the run, also in <code>IntegCKy.Marque beside it>
//   Empreinte : <16 hex digits, the content check of the buffer when the run started>
//   Lignes : <lines of the buffer before its end line>
//   Paramètres : Répartition <Aucune | Part <16 hex> | Complément <16 hex>> ; Journaux <LJal>
//     ; Colonnes <LCol>            the distribution (with the content check of Rep.Txt's table)
//                                  and the translations the run posts with
//   Non supprimé : <16 hex> <name>   a buffer integrated by an earlier run and not deleted, still
//                                    there with those bytes (one line each): never posted twice
//   Commencée le DD/MM/YYYY à HH:MM:SS
//   Reprise à la ligne <n> : lignes 1 à <n - 1> intégrées auparavant   a run resumed
//   Créé : Compte <number> <name>                 an account or analytic code created
//   Ligne <n> en cours                            outside an update, before line n is posted
//   Ligne <n> intégrée : <journal date account sense amount - entry and movement>
//   Ligne <n> intégrée : libellé complémentaire   a further label line of the movement above
//   Ligne <n> sans montant : rien à intégrer
//   En cours : Différence de Balance du Journal <code>          outside an update
//   Intégrée : Différence de Balance du Journal <code> : <detail>
//   Terminée le DD/MM/YYYY à HH:MM:SS : <n> mouvement(s) intégré(s), fichier d'interface
//     supprimé (or: conservé, when another one was written under its name meanwhile; or:
//     intégré, mais n'a pas pu être supprimé : <reason>, when its folder or the file refused:
//     the buffer of that fingerprint is then integrated, and is not integrated again unless the
//     user says so)
//
// A trace is acted on only when its mark is the one in the mark file beside it: a trace planted,
// restored from a backup or copied from another company is refused with one message. A trace of
// an older version (no mark, a full path) is read where that file name names, in the company
// folder, a buffer of the same fingerprint.
//
// Inside an update the lines that name what was posted go to the disk in the same commit as the
// movements they name (the record service's journal takes both), at the end of an entry that
// closes a group of entries (SetPointsInteg): after
// a cut, the lines named "intégrée" are exactly those whose movements are in the data files, and
// no entry is ever on the disk in part. Outside an update every write goes to the disk at once:
// the lines "en cours" are written first, and a line started and not named "intégrée" may be
// partly written.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ky {

class TraceInteg {
 public:
  // The trace of the run on buffer `tamp`, read with fingerprint `empreinte`, of `lignes` lines;
  // `parametres` is TexteParamsInteg of the run; `reprise` (from 1) is the first line this run
  // posts, the lines before it posted by a run cut short.
  TraceInteg(const std::string& tamp, const std::string& empreinte, std::int32_t lignes,
             const std::string& parametres, std::int32_t reprise = 1);
  void Cree(const std::string& quoi);
  // Outside an update, before each movement: a cut may leave it in part.
  void EnCours(const std::vector<std::int32_t>& lignes, const std::string& quoi);
  void Integre(const std::vector<std::int32_t>& lignes, const std::string& quoi,
               const std::string& detail);
  void Rien(const std::vector<std::int32_t>& lignes);
  // An entry is whole: a point once enough lines wait, enough time passed or enough is held back
  // (SetPointsInteg).
  void FinEcriture();
  // What was posted goes to the disk, and the lines that name it with it.
  void Point();
  // The run ended; `supprime`: the buffer read was deleted; `nonSupprime` (not empty): why it
  // could not be.
  void Fin(std::int32_t mouvements, bool supprime, const std::string& nonSupprime = {});

 private:
  void Ecrit(const std::string& ligne);
  void Attente(std::string_view ligne);
  std::string chemin_;
  std::int64_t taille_ = 0;  // bytes of the trace, those the next commit writes included
  // The lines waiting for the next commit, each with its CR LF: inside an update at most
  // PointsInteg::attente bytes, the others handed to the writes of that commit.
  std::string attente_;
  std::int32_t depuisPoint_ = 0;  // lines posted since the last point
  std::chrono::steady_clock::time_point point_ = std::chrono::steady_clock::now();
};

}  // namespace ky
