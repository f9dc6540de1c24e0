// The older interface buffer TamponCG.Dat: its reader, and its import through the interface
// buffer, after which the file goes, once and only once its movements are posted.
//
// The journal <code>Integca.Jnl holds the content check of the TamponCG.Dat being imported, then
// "Marque=<the run's mark>". The run writes its mark in <code>Integca.Marque first; the journal
// is written before the buffer made from that file is put in place, and removed (then the mark)
// once the file is deleted after the posting (or before a refused buffer is deleted). A run cut
// off leaves it: the next run then knows where the earlier one stopped. A journal is read only
// when the mark beside it is its own: one planted, copied with the folder or written by an older
// build would have the file deleted as posted, and is refused before anything is touched.
//   the buffer still holds movements        the posting is not over: it goes on where it stopped
//                                           (the indicators of the lines computed again)
//   <code>TampCG.Tmp is there                the buffer was never put in place: start again
//   neither                                 the file was posted: it is deleted
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/interface/imports/imports.h"
#include "ledger/interface/imports/imports_internal.h"
#include "platform/base/cp1252.h"
#include "platform/base/run_mark.h"
#include "platform/base/safe_files.h"
#include "platform/base/text_fit.h"
#include "platform/records/RecordFileService.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kLongTamponCG = 147;

std::string Zone(std::string_view l, std::size_t pos, std::size_t largeur) {
  return std::string(l.substr(pos - 1, largeur));
}

bool EstFinTamponCG(std::string_view l) {
  if (l.empty()) return true;
  if (l.size() < kLongTamponCG) return false;
  return l.substr(0, kLongTamponCG).find_first_not_of('\0') == std::string_view::npos;
}

std::string CheminGarde(const ContexteEntreprise& e) { return e.dossier + e.code + "Integca.Jnl"; }

std::string CheminMarque(const ContexteEntreprise& e) {
  return e.dossier + e.code + "Integca.Marque";
}

constexpr char kPrefixeMarque[] = "Marque=";

// The journal and its mark, once the run is over.
void SupprimeGarde(const ContexteEntreprise& e) {
  RecordFileService rf;
  rf.SupprimeFichier(CheminGarde(e));
  rf.SupprimeFichier(CheminMarque(e));
}

// The content check the journal of a cut run holds ("" when there is no journal), or in `refus`
// why the journal is not taken.
std::string LitGarde(const ContexteEntreprise& e, std::string& refus) {
  refus.clear();
  std::string t;
  if (!ReadRegular(NomDisque(CheminGarde(e)), t, 64 * 1024)) {
    if (errno != ENOENT) {
      refus = UnreadableRecoveryCause(errno);
    }
    return "";
  }
  const std::vector<std::string> lignes = RecoveryFileLines(t);
  std::string marque;
  if (lignes.size() >= 2 && lignes[1].rfind(kPrefixeMarque, 0) == 0) {
    marque = lignes[1].substr(std::string_view(kPrefixeMarque).size());
  }
  if (!IsRunMark(marque)) {
    refus =
        "Journal Sans Marque de l'Import qui l'a Ecrit (Version Antérieure ou Fichier "
        "Déposé)"_cp;
    return "";
  }
  if (!RunMarkMatches(NomDisque(CheminMarque(e)), marque)) {
    refus = "La Marque "_cp + CheminMarque(e) + " n'est pas celle de cet Import"_cp;
    return "";
  }
  return TrimEnd(lignes[0]);
}

}  // namespace

namespace imports {

std::string DateJJMMAA(std::string_view t) {
  if (t.size() != 6 || t.find_first_not_of("0123456789") != std::string_view::npos) return "";
  const std::string aa(t.substr(4, 2));
  const std::string date = std::string(t.substr(0, 2)) + "/" + std::string(t.substr(2, 2)) + "/" +
                           (std::stoi(aa) < 50 ? "20" : "19") + aa;
  return EstDateTamp(date) ? date : "";
}

}  // namespace imports

LectureImport LitTamponCGTexte(std::string_view contenu, const std::string& Cp,
                               const std::function<void(const MouvementImport&)>& mouvement) {
  LectureImport r;
  r.encodage = EncodageImport::Cp1252;
  bool fin = false;
  MouvementImport m;  // the movement in hand, handed on once its further labels are read
  bool enCours = false;
  auto rend = [&] {
    if (enCours && mouvement) mouvement(m);
    enCours = false;
  };
  std::string texte, defaut, valeur;
  r.lignes = imports::ChaqueLigneImport(contenu, [&](std::string_view brute, std::int32_t n) {
    auto erreur = [&](const std::string& msg, const std::string& v) {
      imports::Erreur(r, n, brute, msg, v);
    };
    if (fin) {
      if (!EstFinTamponCG(brute)) erreur("Données après la Ligne de Fin"_cp, "");
      return true;
    }
    if (EstFinTamponCG(brute)) {
      fin = true;
      return true;
    }
    if (brute.size() > kLongTamponCG) {
      erreur("Ligne de Plus de 147 Caractères"_cp, std::to_string(brute.size()));
      return true;
    }
    if (!DecodeLigneImport(brute, r.encodage, texte, defaut, valeur)) {
      erreur(defaut, valeur);
      return true;
    }
    // A TAB is a blank of its zone: the columns stay where they are.
    std::replace(texte.begin(), texte.end(), '\t', ' ');
    texte.resize(kLongTamponCG, ' ');
    const std::string code = Zone(texte, 92, 1);
    const std::string libelle = TrimEnd(Zone(texte, 50, 35));
    if (code == "L") {
      if (n == 1 || r.entrees == 0) {
        erreur("Libellé Complémentaire en 1ère Ligne"_cp, "L");
      } else if (libelle.empty()) {
        erreur("Libellé Inexistant"_cp, libelle);
      } else if (enCours) {
        m.libelles.push_back(libelle);
      }
      return true;
    }
    rend();
    ++r.entrees;
    const std::int32_t avant = r.nbErreurs;
    MouvementImport x;
    x.ligne = n;
    const std::string entreprise = Zone(texte, 1, 2);
    if (entreprise != Cp) erreur("Code Entreprise Incorrect ou Non Selectionné"_cp, entreprise);
    x.journal = TrimEnd(Zone(texte, 3, 4));
    x.date = imports::DateJJMMAA(Zone(texte, 7, 6));
    if (x.date.empty()) erreur("Date Incorrecte", Zone(texte, 7, 6));
    const std::string echeance = Zone(texte, 137, 6);
    if (!Trim(echeance).empty()) {
      x.echeance = imports::DateJJMMAA(echeance);
      if (x.echeance.empty()) erreur("Date Echéance/Valeur Incorrecte"_cp, echeance);
    }
    x.colonne = Trim(Zone(texte, 13, 2));
    x.compte = TrimEnd(Zone(texte, 15, 10));
    x.nomCompte = TrimEnd(Zone(texte, 25, 25));
    if (libelle.empty()) erreur("Libellé Inexistant"_cp, libelle);
    x.libelles = {libelle};
    x.piece1 = TrimEnd(Zone(texte, 85, 7));
    const std::string montantTexte = Zone(texte, 93, 17);
    std::int64_t valeurMt = 0;
    if (LitCentimes(Trim(montantTexte), valeurMt, FormeMontant::Fichier) != LectureMontant::Ok ||
        valeurMt == 0) {
      erreur("Montant Nul ou Incorrect", montantTexte);
    }
    // Whatever the code, the value is the movement's signed amount on the debit (a credit of minus
    // the value is a debit of the value): the entries balance on the values as written.
    if (code != "0" && code != "1" && code != "2") erreur("Code Mouvement Incorrect", code);
    x.sens = valeurMt > 0 ? "D" : "C";
    x.indicateur = code == "2" ? "O" : "N";
    x.analytique = TrimEnd(Zone(texte, 110, 2));
    x.titreAnalytique = TrimEnd(Zone(texte, 112, 25));
    if (r.nbErreurs != avant) return true;
    x.centimes = valeurMt < 0 ? -valeurMt : valeurMt;
    if (!imports::CompteMouvement(r, x.sens, x.centimes, erreur)) return true;
    m = std::move(x);
    enCours = true;
    return true;
  });
  rend();
  return r;
}

std::string CheminTamponCG(const ContexteEntreprise& e) {
  std::error_code ec;
  for (const auto& f : fs::directory_iterator(NomDisque(e.dossier), ec)) {
    std::string bas;
    for (char c : f.path().filename().string()) {
      bas += static_cast<char>(Cp1252Lower(static_cast<unsigned char>(c)));
    }
    if (bas == "tamponcg.dat") return e.dossier + NomSysteme(f.path().filename().string());
  }
  return e.dossier + "TamponCG.Dat";
}

std::vector<std::int32_t> LignesIndicateurO(const LectureMouvements& lit) {
  std::vector<std::int32_t> r;
  std::int32_t n = 0;
  lit([&](const MouvementImport& m) {
    if (m.indicateur == "O") r.push_back(n + 1);
    n += static_cast<std::int32_t>(std::max<std::size_t>(m.libelles.size(), 1));
  });
  return r;
}

namespace {

// The buffer made from the file is still there, its posting not over: it goes on where the trace
// says it stopped (from its first line when it never began), with the indicators of the file's
// lines; once posted the file goes.
ImportResultat Reprend(const ContexteEntreprise& e, CgData& d, const std::string& chemin,
                       IntegSuivi& suivi, const IntegrationTamp& integre, bool sansCreation) {
  ImportResultat r;
  r.titre = "Echec de l'integration";
  std::string contenu;
  if (!imports::LitFichier(chemin, contenu)) {
    r.message = "Fichier " + chemin + " Inconnu";
    return r;
  }
  const LectureMouvements lit = [&](const std::function<void(const MouvementImport&)>& m) {
    return LitTamponCGTexte(contenu, e.code, m);
  };
  r.lecture = lit({});
  IntegParams p = imports::ParamsImport(LignesIndicateurO(lit), sansCreation);
  std::string tampon = CheminTampCG();
  if (const IntegInterrompue i = LitTraceInteg();
      i.interrompue && i.empreinte == EmpreinteTamp(tampon)) {
    if (i.reprise == 0) {
      r.etat = ImportResultat::Refuse;
      r.message = "L'Import Précédent de @"_cp + chemin + "@ ne peut Reprendre : "_cp +
                  i.Message() + " Le Fichier @"_cp + chemin + "@ est Conservé"_cp;
      return r;
    }
    p.reprise = i.reprise;
  }
  r.integration = imports::Integre(d, tampon, p, suivi, integre);
  r.message = r.integration.message;
  RecordFileService rf;
  if (r.integration.etat != IntegResultat::Integre) {
    r.etat = ImportResultat::Refuse;
    // Refused by its verification before any line of it was posted: the buffer goes, the file
    // stays. Once some are posted it stays for the posting to go on.
    if (p.reprise <= 1 && !r.integration.verification.Acceptee() && rf.ExisteFichier(tampon)) {
      SupprimeGarde(e);
      SupTampCG(tampon);
    }
    r.message += " Le Fichier @"_cp + chemin + "@ est Conservé"_cp;
    return r;
  }
  rf.SupprimeFichier(chemin);
  SupprimeGarde(e);
  r.etat = ImportResultat::Integre;
  r.titre = "Import";
  r.message += " Le Fichier @"_cp + chemin + "@ est Supprimé"_cp;
  return r;
}

}  // namespace

ImportResultat ImporteTamponCG(const ContexteEntreprise& e, CgData& d, IntegSuivi& suivi,
                               const IntegrationTamp& integre, bool sansCreation) {
  const std::string chemin = CheminTamponCG(e);
  RecordFileService rf;
  ImportResultat r;
  r.titre = "Echec de l'integration";
  // A run cut off: where did it stop?
  std::string refus;
  if (const std::string garde = LitGarde(e, refus); !garde.empty()) {
    const bool meme = rf.ExisteFichier(chemin) && EmpreinteTamp(NomDisque(chemin)) == garde;
    if (meme && EstCandidatTamp(CheminTampCG()))
      return Reprend(e, d, chemin, suivi, integre, sansCreation);
    if (meme && !rf.ExisteFichier(CheminTampCGProvisoire())) {
      rf.SupprimeFichier(chemin);
      SupprimeGarde(e);
      r.titre = "Import de TamponCG.Dat";
      r.message = "Le Fichier @"_cp + chemin + "@ a déjà été Intégré : il est Supprimé"_cp;
      return r;
    }
    SupprimeGarde(e);  // not posted, or a file of its own since
  } else if (!refus.empty()) {
    r.etat = ImportResultat::Impossible;  // not done: said in one box
    r.titre = "Import de TamponCG.Dat";
    r.message = "Journal de l'Import Refusé : "_cp + CheminGarde(e) + " - " + refus +
                ". Aucun fichier n'a été modifié."_cp;
    return r;
  } else {
    rf.SupprimeFichier(CheminMarque(e));  // a run stopped before its journal
  }
  std::string contenu;
  if (!imports::LitFichier(chemin, contenu)) {
    r.message = "Fichier " + chemin + " Inconnu";
    return r;
  }
  const std::string empreinte = EmpreinteTamp(NomDisque(chemin));
  // The run's mark, before the journal that holds it.
  const std::string marque = NewRunMark();
  if (const int err = WriteRunMark(NomDisque(CheminMarque(e)), marque); err != 0) {
    r.etat = ImportResultat::Refuse;
    r.message = "Impossible d'Ecrire "_cp + CheminMarque(e) + " : " +
                std::error_code(err, std::generic_category()).message();
    return r;
  }
  r = imports::ImporteParTampon(
      d, chemin,
      [&](const std::function<void(const MouvementImport&)>& m) {
        return LitTamponCGTexte(contenu, e.code, m);
      },
      "IntegCA", suivi, integre, CheminGarde(e), empreinte + "\r\n" + kPrefixeMarque + marque,
      sansCreation);
  if (r.etat == ImportResultat::Integre) {
    // Posted: the file goes, then the journal that names it and its mark.
    rf.SupprimeFichier(chemin);
    SupprimeGarde(e);
    r.message += " Le Fichier @"_cp + chemin + "@ est Supprimé"_cp;
  }
  return r;
}

}  // namespace ky
