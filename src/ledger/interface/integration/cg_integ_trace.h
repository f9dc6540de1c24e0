// The trace of the posting pass, <company folder><code>IntegCKy.txt, a text file (CP1252, CR LF):
//
//   Intégration du Fichier d'Interface : <path of the buffer>
//   Empreinte : <16 hex digits, the content check of the buffer when the run started>
//   Lignes : <lines of the buffer before its end line>
//   Commencée le DD/MM/YYYY à HH:MM:SS
//   Créé : Compte <number> <name>                 an account or analytic code created
//   Ligne <n> en cours                            written before the posting of line n starts
//   Ligne <n> intégrée : <journal date account sense amount - entry and movement>
//   Ligne <n> intégrée : libellé complémentaire   a further label line of the movement above
//   Ligne <n> sans montant : rien à intégrer
//   En cours : Différence de Balance du Journal <code>
//   Intégrée : Différence de Balance du Journal <code> : <detail>
//   Terminée le DD/MM/YYYY à HH:MM:SS : <n> mouvement(s) intégré(s), fichier d'interface
//     supprimé (or: conservé, when another one was written under its name meanwhile)
//
// "intégrée" lines are written only once what the movement wrote has been handed to the disk
// (the update's held-back writes flushed), so after a cut every line named "intégrée" is in the
// data files; a line "en cours" without its "intégrée" may be partly written.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace ky {

class TraceInteg {
 public:
  // The trace of the run on buffer `tamp`, read with fingerprint `empreinte`, of `lignes` lines.
  TraceInteg(const std::string& tamp, const std::string& empreinte, std::int32_t lignes);
  void Cree(const std::string& quoi);
  void EnCours(const std::vector<std::int32_t>& lignes, const std::string& quoi);
  void Integre(const std::vector<std::int32_t>& lignes, const std::string& quoi,
               const std::string& detail);
  void Rien(const std::vector<std::int32_t>& lignes);
  // What was posted goes to the disk, then its lines to the trace.
  void Point();
  // The run ended; `supprime`: the buffer read was deleted.
  void Fin(std::int32_t mouvements, bool supprime);

 private:
  void Ecrit(const std::string& ligne);
  void Attente(std::string ligne);
  std::ofstream out_;
  std::vector<std::string> attente_;
  std::int32_t depuisPoint_ = 0;
};

}  // namespace ky
