// The menu programs of the imports: the file chosen or found in the import folders, read and
// checked, then integrated with its progress on the screen; its faults or the integration's
// shown at the end.
#include "ledger/core/CgData.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/interface/imports/imports.h"
#include "ledger/interface/imports/imports_internal.h"
#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"
#include "ui/picker/file_picker.h"

namespace ky {
namespace imports {

// The names a tax-audit entries file may have: a text file, TAB or "|" separated.
constexpr const char* kMasquesFec = "*.txt;*.csv;*.tsv";

// The folder to look in: the company folder, or one of the import folders chosen in a list.
// "" when the user left the list.
std::string ChoixDossier(const ContexteEntreprise& e) {
  const std::vector<std::string> dossiers = DossiersImport(e);
  if (dossiers.size() == 1) return dossiers.front();
  BracketListService bl;
  std::string lignes = "[]";
  for (const std::string& d : dossiers) {
    std::string ligne = "[]";
    bl.AdjQList(ligne, d);
    bl.AdjQList(lignes, ligne);
  }
  const std::int32_t n =
      CgEcran().ChoixList("Dossier du Fichier à Importer"_cp, "[[G,70,Dossier]]", lignes);
  if (n <= 0 || static_cast<std::size_t>(n) > dossiers.size()) return "";
  return dossiers[static_cast<std::size_t>(n) - 1];
}

// The integration of the buffer an import has just written, on the screen.
IntegrationTamp IntegreEcran(CgData& d) {
  return [&d](const std::string& tampon, const IntegParams& p) {
    return IntegreTampEcran(d, tampon, p);
  };
}

}  // namespace imports

using imports::ChoixDossier;
using imports::IntegreEcran;
using imports::kMasquesFec;

void IntegFec(CgData& d) {
  KyDec kd;
  kd.NCE() = "IMPORT D'UN FICHIER DES ECRITURES COMPTABLES";
  const ContexteEntreprise e = ContexteEntrepriseCourant();
  CgEcran().Message("Information", "Choix du Fichier",
                    "Vous allez indiquer l'emplacement du Fichier Fec");
  std::string chemin;
  if (const std::string dossier = ChoixDossier(e); !dossier.empty()) {
    // Only text files are offered: the company's data and index files are never candidates.
    chemin = ExplorateurFichier("Interface Compta|*.*", dossier, kMasquesFec, dossier);
  }
  // Only a plain file of the import folders is read.
  if (!chemin.empty() && !DansDossiersImport(e, chemin)) chemin.clear();
  IntegSuivi rien;
  const ImportResultat r = ImporteFec(d, chemin, rien, IntegreEcran(d));
  imports::MontreImport(r, chemin);
}

void IntegEcr(CgData& d) {
  KyDec kd;
  kd.NCE() = "INTEGRATION DANS LA COMPTA K-Y";
  const ContexteEntreprise e = ContexteEntrepriseCourant();
  const std::string chemin = CheminEcr(e);
  if (chemin.empty()) {
    CgEcran().Message("Information", "Echec de l'integration",
                      "Le Fichier @Ecr.txt@ est Introuvable dans les Dossiers d'Import");
    return;
  }
  const std::string oui = CgEcran().Message(
      "Avertissement", "CHOIX DU FICHIER D'INTEGRATION DANS COMPTA K-Y",
      "Le Fichier @"_cp + chemin + "@ va être Intégré dans l'Entreprise @"_cp + e.code +
          "@. Cliquez sur @ Ok@ pour l'Intégrer, sur @ Annuler@ pour y Renoncer."_cp);
  if (oui != "Ok") return;
  IntegSuivi rien;
  imports::MontreImport(ImporteEcr(d, chemin, rien, IntegreEcran(d)), chemin);
}

void IntegSorbex(CgData& d) {
  KyDec kd;
  kd.NCE() = "INTEGRATION DANS LA COMPTA K-Y";
  const ContexteEntreprise e = ContexteEntrepriseCourant();
  const std::string chemin = CheminFact(e);
  if (chemin.empty()) {
    // The first folder is the one looked in first, the last the one looked in at the end.
    const std::vector<std::string> dossiers = DossiersImport(e);
    auto dans = [](const std::string& d) { return d + (d.ends_with('/') ? "" : "/") + "Fact.txt"; };
    std::string texte = "Le Fichier @" + dans(dossiers.back());
    if (dossiers.size() > 1) texte += " ou " + dans(dossiers.front());
    CgEcran().Message("Information", "Echec de l'integration", texte + "@ est Introuvable");
    return;
  }
  IntegSuivi rien;
  imports::MontreImport(ImporteFact(d, chemin, rien, IntegreEcran(d)), chemin);
}

void Integca(CgData& d) {
  KyDec kd;
  KySaisie s;
  s.EffaceEcran(false);
  s.Titre("INTEGRATION DE TAMPONCG.DAT POUR COMPTA K-Y");
  std::string champs = "[[I,Confirmez l'Intégration,B]]"_cp;
  s.Mates(champs);
  s.ConsDon("I", "O");
  bool I = true;
  std::int16_t tr = 0;
  s.SaisL("I", I, tr, "B");
  // Declined: nothing is posted and the file stays where it is.
  if (EstSortie(tr) || !I || kd.AbandonSaisie()) return;
  // F6: no account nor analytic code created; the file is still read whole before anything is
  // posted, and a missing file still ends the run.
  const bool f6 = tr == kd.F6();
  const ContexteEntreprise e = ContexteEntrepriseCourant();
  const std::string chemin = CheminTamponCG(e);
  if (!RecordFileService().ExisteFichier(chemin)) {
    s.MesAD("I", "B", "Fichier " + chemin + " Inconnu");
    s.Attente();
    return;
  }
  IntegSuivi rien;
  imports::MontreImport(ImporteTamponCG(e, d, rien, IntegreEcran(d), f6), chemin);
}

namespace imports {

void MontreImport(const ImportResultat& r, const std::string& chemin) {
  switch (r.etat) {
    case ImportResultat::Integre: {
      // What the reading told without refusing the file is shown with the result.
      IntegResultat bilan = r.integration;
      bilan.remarques = r.lecture.remarques;
      BilanIntegEcran(bilan);
      return;
    }
    case ImportResultat::Refuse: {
      IntegResultat bilan = r.integration;
      bilan.etat = IntegResultat::Refuse;
      if (!r.lecture.Acceptee()) {
        // Faults of the reading: the buffer was not even written.
        bilan.verification.erreurs = r.lecture.erreurs;
        bilan.message = r.message;
        bilan.detail = "Rien n'a été intégré."_cp;
      } else if (!r.integration.verification.Acceptee()) {
        // Refused by the integration: its buffer is gone, the file stays.
        bilan.detail = "Rien n'a été intégré, le fichier est conservé : "_cp + chemin;
      } else if (r.integration.message.empty() && r.integration.detail.empty()) {
        bilan.message = r.message;  // a movement the buffer could not hold, a disk fault
      }
      BilanIntegEcran(bilan);
      return;
    }
    case ImportResultat::Vide:
    case ImportResultat::Impossible:
      CgEcran().Message("Information", r.titre, r.message);
      return;
  }
}

}  // namespace imports
}  // namespace ky
