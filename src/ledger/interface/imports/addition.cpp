// The company addition AddCpt·: the current company becomes a copy of the first company named in
// its AC.Txt, then every movement of each other company named is written into an interface
// buffer of the current company and integrated, its journals and columns translated as its
// section of AC.Txt says.
//
// Everything is checked before any file is touched: every code (a company, named once, not the
// current one), every section (of a company added), and no company named, nor the current one,
// may hold a buffer not yet integrated (it would be lost or posted twice). The current company's
// folder is first kept aside as it was, by hard links, in a dated folder beside it. Then:
//   <code>Addition.Marque           the run's mark, in the folder kept aside
//   <code>AddCpt.Jnl written        the run has started (it names the companies, the folder
//                                    kept aside and the run's mark)
//   the copy                         the company library's CopieEnt, whole or not at all
//   for each company added           its movements into <code>TampCG.Tmp, put in place whole,
//                                    then integrated (all or nothing) inside an update
//   <code>AddCpt.Jnl removed         the run is over
// A run cut off leaves the journal: the next run starts again from the copy, which replaces what
// the cut run had added, so that nothing is added twice; the buffer that run left is its own and
// may be replaced. A journal is taken as a cut run's only when the folder it names is this
// company's kept-aside folder and holds the journal's mark: any other (planted, copied with the
// folder, written by an older build) is refused before anything is touched, since starting again
// would replace the company's buffer without the check of its pending movements.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <optional>

#include "ledger/buffer/buffer_copy.h"
#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/interface/imports/imports.h"
#include "ledger/interface/imports/imports_internal.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/file_names.h"
#include "platform/base/object.h"
#include "platform/base/run_mark.h"
#include "platform/base/safe_files.h"
#include "platform/base/text_fit.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/context/contexte_entreprise.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

// The folder and buffer of the company `code`, beside the target's under its data folder.
std::string DossierEnt(const ContexteEntreprise& cible, const std::string& code) {
  return cible.dossierDonnees + code + "/";
}
std::string TampDe(const ContexteEntreprise& cible, const std::string& code) {
  return DossierEnt(cible, code) + code + "TampCG.Dat";
}
std::string JournalAddition(const ContexteEntreprise& cible) {
  return DossierEnt(cible, cible.code) + cible.code + "AddCpt.Jnl";
}
std::string NomMarque(const std::string& cible) { return cible + "Addition.Marque"; }

// The refusal of a journal: its name, the cause, and that nothing was changed.
std::string JournalRefuse(const ContexteEntreprise& cible, const std::string& pourquoi) {
  return "Journal de l'Addition Refusé : "_cp + JournalAddition(cible) + " - " + pourquoi +
         ". Aucun fichier n'a été modifié."_cp;
}

// The journal of a cut run of the addition on `cible`: "" when it is one (the folder kept aside
// in `dossier`), or why it is refused. No journal: "" and `dossier` empty.
std::string LitJournalAddition(const ContexteEntreprise& cible, std::string& dossier) {
  dossier.clear();
  std::string texte;
  if (!ReadRegular(NomDisque(JournalAddition(cible)), texte, 64 * 1024)) {
    if (errno == ENOENT) return "";
    return JournalRefuse(cible, UnreadableRecoveryCause(errno));
  }
  std::string nom, marque;
  for (const std::string& l : RecoveryFileLines(texte)) {
    if (l.rfind("Dossier=", 0) == 0) nom = l.substr(8);
    if (l.rfind("Marque=", 0) == 0) marque = l.substr(7);
  }
  if (!IsRunMark(marque)) {
    return JournalRefuse(cible,
                         "Journal Sans Marque de l'Addition qui l'a Ecrit (Version "
                         "Antérieure ou Fichier Déposé)"_cp);
  }
  const std::optional<std::string> chemin = FolderBesideCompany(
      NomDisque(DossierEnt(cible, cible.code)), nom, cible.code + ".Avant-Addition-");
  if (!chemin) return JournalRefuse(cible, "Dossier Hors de la Place des Additions : "_cp + nom);
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(*chemin, ec))) {
    return JournalRefuse(cible, "Dossier de l'Addition Absent : "_cp + nom);
  }
  if (!RunMarkMatches(JoinPath(*chemin, NomMarque(cible.code)), marque)) {
    return JournalRefuse(cible, "Le Dossier "_cp + nom + " n'a pas été créé par cette Addition"_cp);
  }
  dossier = *chemin;
  return "";
}

// A pair line of AC.Txt: two texts around one comma, no bracket.
bool Paire(const std::string& l) {
  return l.find_first_of("[]") == std::string::npos && std::count(l.begin(), l.end(), ',') == 1 &&
         l.front() != ',' && l.back() != ',';
}

// The company library's member `nom` with one text argument.
void AppelEnt(const ObjectRef& ent, const char* nom, const std::string& arg,
              Value* resultat = nullptr) {
  std::vector<Value> w;
  const Value v = CallByNameV(ent, nom, {Value(arg)}, &w);
  if (resultat != nullptr) *resultat = v;
}

// Makes the companies current in turn through the company library, the target being current at
// the start, and the target current again when the scope is left, however it is left.
class Bascule {
 public:
  Bascule(const ObjectRef& ent, CgData& d, std::string cible)
      : ent_(ent), d_(d), cible_(std::move(cible)), courant_(cible_) {}
  ~Bascule() {
    if (courant_ == cible_) return;
    try {
      Prend(cible_);
    } catch (...) {
    }
  }
  Bascule(const Bascule&) = delete;
  Bascule& operator=(const Bascule&) = delete;

  // Makes the company `code` current, its ledger files declared. Between two programs the files
  // of the company left are closed first; not while a buffer is being written (it stays open).
  void Prend(const std::string& code, bool fermeTout = true) {
    courant_.clear();  // none known until it is declared whole
    if (fermeTout) RecordFileService().ReinitFichiers();
    SystemFileService().ReinitSysteme();
    AppelEnt(ent_, "DeclareEntreprise", code);
    d_.DeclareFichiersCg();
    courant_ = code;
  }

 private:
  ObjectRef ent_;
  CgData& d_;
  std::string cible_;
  std::string courant_;
};

// The password of each company read (its own, or the master password), asked by the company
// library as the company choice asks it: "" once every one is given, else why nothing is done.
std::string MotsDePasse(const ObjectRef& ent, const ParamsAddition& p) {
  for (const std::string& c : p.codes) {
    if (!ent || !ent->HasMember("MotDePasseAutre")) {
      return "Les Mots de Passe des Entreprises ne Peuvent être Vérifiés : Rien n'est Modifié"_cp;
    }
    std::vector<Value> w;
    if (!AsBool(CallByNameV(ent, "MotDePasseAutre", {Value(c)}, &w))) {
      return "Mot de Passe de l'Entreprise "_cp + c + " Non Donné : Rien n'est Modifié"_cp;
    }
  }
  return "";
}

}  // namespace

std::string LitParamsAddition(std::string_view texte, ParamsAddition& p) {
  p = ParamsAddition{};
  std::vector<std::string> lignes;
  for (std::size_t debut = 0; debut < texte.size();) {
    std::size_t f = texte.find('\n', debut);
    if (f == std::string_view::npos) f = texte.size();
    std::string_view l = texte.substr(debut, f - debut);
    if (l.ends_with('\r')) l.remove_suffix(1);
    lignes.push_back(Trim(l));
    debut = f + 1;
  }
  auto faute = [](std::size_t n, const std::string& quoi) {
    return "Ligne " + std::to_string(n + 1) + " de AC.Txt : " + quoi;
  };
  if (lignes.empty() || lignes[0].empty()) return faute(0, "Aucun Code Entreprise");
  for (std::size_t at = 0;;) {
    const std::size_t v = lignes[0].find(',', at);
    std::string code = Trim(std::string_view(lignes[0]).substr(at, v - at));
    for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    p.codes.push_back(code);
    if (v == std::string::npos) break;
    at = v + 1;
  }
  std::size_t n = 1;
  while (n < lignes.size() && lignes[n] != "...") {
    if (lignes[n].empty()) {  // blank lines between sections
      ++n;
      continue;
    }
    SectionAddition s;
    s.code = lignes[n];
    for (char& c : s.code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::size_t debutSection = n++;
    std::string jal, col;
    bool fermee = false;
    while (n < lignes.size()) {
      if (lignes[n] == "..") {
        fermee = true;
        ++n;
        break;
      }
      if (!Paire(lignes[n])) return faute(n, "Traduction de Journal Incorrecte : " + lignes[n]);
      jal += (jal.empty() ? "" : ",") + ("[" + lignes[n] + "]");
      std::string cols;
      bool point = false;
      for (++n; n < lignes.size(); ++n) {
        if (lignes[n] == ".") {
          point = true;
          ++n;
          break;
        }
        if (!Paire(lignes[n])) return faute(n, "Traduction de Colonne Incorrecte : " + lignes[n]);
        cols += (cols.empty() ? "" : ",") + ("[" + lignes[n] + "]");
      }
      if (!point) return faute(n - 1, "Ligne \".\" Manquante après les Colonnes"_cp);
      col += (col.empty() ? "" : ",") + ("[" + cols + "]");
    }
    if (!fermee) return faute(debutSection, "Section " + s.code + " Non Terminée par \"..\""_cp);
    s.LJal = "[" + jal + "]";
    s.LCol = "[" + col + "]";
    p.sections.push_back(std::move(s));
  }
  return "";
}

std::string VerifieAddition(const ParamsAddition& p, const ContexteEntreprise& cible) {
  SystemFileService sf;
  std::vector<std::string> vus;
  for (const std::string& c : p.codes) {
    if (!CodeEmetteurValide(c) || !sf.ExisteEnt(c)) {
      return "Code Entreprise " + c + " Inexistant : Rien n'est Modifié"_cp;
    }
    if (c == cible.code) {
      return "L'Entreprise " + c + " est l'Entreprise Courante : elle ne peut être Additionnée"_cp;
    }
    if (std::find(vus.begin(), vus.end(), c) != vus.end()) {
      return "Code Entreprise " + c + " Nommé Deux Fois : Rien n'est Modifié"_cp;
    }
    vus.push_back(c);
  }
  std::vector<std::string> sections;
  for (const SectionAddition& s : p.sections) {
    if (std::find(p.codes.begin() + 1, p.codes.end(), s.code) == p.codes.end()) {
      return "La Section " + s.code +
             " de AC.Txt ne Nomme pas une Entreprise Additionnée : Rien n'est Modifié"_cp;
    }
    if (std::find(sections.begin(), sections.end(), s.code) != sections.end()) {
      return "Deux Sections pour l'Entreprise " + s.code + " : Rien n'est Modifié"_cp;
    }
    sections.push_back(s.code);
  }
  // A cut run is started again only from its own journal.
  std::string dossier;
  if (std::string refus = LitJournalAddition(cible, dossier); !refus.empty()) return refus;
  // A buffer not yet integrated would be lost, or its movements posted twice.
  const bool repriseCible = !dossier.empty();
  std::vector<std::string> tous = p.codes;
  if (!repriseCible) tous.push_back(cible.code);
  for (const std::string& c : tous) {
    if (EstCandidatTamp(TampDe(cible, c))) {
      return "Le Tampon d'Interface de l'Entreprise "_cp + c +
             " contient des Mouvements non Intégrés : Intégrez-le d'abord (ITI). Rien n'est "
             "Modifié"_cp;
    }
  }
  return "";
}

AdditionResultat AdditionneEntreprises(const ContexteEntreprise& e, const ObjectRef& ent, CgData& d,
                                       const ParamsAddition& p, IntegSuivi& suivi) {
  AdditionResultat r;
  const std::string& cible = e.code;
  if (const std::string faute = VerifieAddition(p, e); !faute.empty()) {
    r.message = faute;
    return r;
  }
  RecordFileService rf;
  const std::string journal = JournalAddition(e);
  try {
    // The target as it was, kept aside once (not again when a cut run is started again: the
    // journal was checked with the rest).
    std::string dossier;
    if (std::string refus = LitJournalAddition(e, dossier); !refus.empty()) {
      r.message = refus;
      return r;
    }
    if (dossier.empty()) {
      const std::time_t t = std::time(nullptr);
      std::tm tm{};
      gmtime_r(&t, &tm);
      char date[32];
      std::strftime(date, sizeof date, "%Y%m%d-%H%M%S", &tm);
      r.dossierAvant = e.dossierDonnees + cible + ".Avant-Addition-" + date;
      for (int i = 2; fs::exists(NomDisque(r.dossierAvant)); ++i) {
        r.dossierAvant =
            e.dossierDonnees + cible + ".Avant-Addition-" + date + "-" + std::to_string(i);
      }
      rf.FermeTout();
      std::error_code ec;
      fs::copy(NomDisque(DossierEnt(e, cible)), NomDisque(r.dossierAvant),
               fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
      if (ec) {
        r.message = "Copie de Sauvegarde de l'Entreprise "_cp + cible +
                    " Impossible : " + ec.message() + ". Rien n'est Modifié"_cp;
        return r;
      }
      // The run's mark in the folder kept aside, then the journal that names both.
      const std::string marque = NewRunMark();
      if (const int err =
              WriteRunMark(JoinPath(NomDisque(r.dossierAvant), NomMarque(cible)), marque);
          err != 0) {
        r.message = "Copie de Sauvegarde de l'Entreprise "_cp + cible +
                    " Impossible : " + std::error_code(err, std::generic_category()).message() +
                    ". Rien n'est Modifié"_cp;
        return r;
      }
      std::string codes;
      for (const std::string& c : p.codes) codes += (codes.empty() ? "" : ",") + c;
      imports::EcritEntier(journal,
                           codes + "\r\nDossier=" + fs::path(r.dossierAvant).filename().string() +
                               "\r\nMarque=" + marque + "\r\n");
    } else {
      r.dossierAvant = dossier;
      // The buffer the cut run left in the target is its own.
      std::string tampon = TampDe(e, cible);
      SupTampCG(tampon);
      rf.SupprimeFichier(DossierEnt(e, cible) + cible + "TampCG.Tmp");
    }
    Bascule bascule(ent, d, cible);
    // The copy of the first company over the target, whole or not at all.
    bascule.Prend(p.codes[0]);
    Value copie;
    AppelEnt(ent, "CopieEnt", cible, &copie);
    bascule.Prend(cible);
    if (!AsBool(copie)) {
      // Nothing of the run is left: the target is as it was.
      rf.SupprimeFichier(journal);
      rf.SupprimeFichier(JoinPath(NomDisque(r.dossierAvant), NomMarque(cible)));
      r.message = "Copie de l'Entreprise "_cp + p.codes[0] + " sur l'Entreprise " + cible +
                  " Impossible : l'Entreprise "_cp + cible + " est Inchangée"_cp;
      return r;
    }
    for (std::size_t i = 1; i < p.codes.size(); ++i) {
      const std::string& c = p.codes[i];
      IntegParams ip = imports::ParamsImport({}, false);
      for (const SectionAddition& s : p.sections) {
        if (s.code == c) {
          ip.LJal = s.LJal;
          ip.LCol = s.LCol;
        }
      }
      // Its movements into the target's buffer, written under a name of its own and put in place
      // whole: the company added is only read.
      if (!OuvTampCGEntier()) {
        r.message = "Le Tampon d'Interface de l'Entreprise "_cp + cible + " est Conservé"_cp;
        return r;
      }
      bascule.Prend(c, false);
      const CopieResultat cr = EcrVersTamp(d, "", true);
      bascule.Prend(cible, false);
      if (!cr.refus.empty()) {
        AbandonTampCG();
        const LigneRefusee& l = cr.refus.front();
        r.message = "Entreprise " + c + " : Mouvement du " + l.date + " sur " + l.compte + " : " +
                    TexteErreurEcran(0, l.message, l.valeur) + ". L'Addition est Arrêtée"_cp;
        return r;
      }
      CloTampCG();
      IntegResultat ir;
      {
        UpdateNotices notices;
        ir = IntegreTamp(d, CheminTampCG(), ip, suivi);
      }
      r.integrations.push_back({c, ir});
      if (ir.etat != IntegResultat::Integre) {
        r.message = "Entreprise " + c + " Non Intégrée : "_cp + ir.message +
                    " L'Addition est Arrêtée ; relancez-la une fois la faute réparée"_cp;
        return r;
      }
    }
    // The journal, then the mark: no journal can start the run again from that folder.
    rf.SupprimeFichier(journal);
    rf.SupprimeFichier(JoinPath(NomDisque(r.dossierAvant), NomMarque(cible)));
    r.faite = true;
    r.message = "Addition Terminée : l'Entreprise "_cp + cible + " est la Copie de " + p.codes[0];
    for (std::size_t i = 1; i < p.codes.size(); ++i) {
      r.message += (i == 1 ? " Plus " : ", ") + p.codes[i];
    }
    r.message += ".";
  } catch (const KyError& e) {
    r.message = e.Description() + " : L'Addition est Arrêtée ; relancez-la"_cp;
  }
  return r;
}

std::string CheminParamsAddition(const ContexteEntreprise& e) { return e.dossier + "AC.Txt"; }

void AddCpt(CgData& d) {
  KyDec kd;
  KySaisie s;
  kd.NCE() = "Addition Comptable d'Entreprises";
  s.EffaceEcran(false);
  s.Titre(kd.NCE());
  s.DimensionFeuille(10, 80);
  const ContexteEntreprise e = ContexteEntrepriseCourant();
  const ObjectRef ent = kd.DllEnt();
  const std::string chemin = CheminParamsAddition(e);
  std::string texte;
  if (!RecordFileService().ExisteFichier(chemin) || !imports::LitFichier(chemin, texte)) {
    CgEcran().Message(
        "Information", "Fichier de Parametre Absent",
        "Fichier @" + chemin +
            "@ Parametre d'addition comptable est Inconnu. Ce fichier contient normalement la "
            "liste des codes des entreprises, séparés par une virgule, concernés par l'addition "
            "comptable."_cp);
    return;
  }
  ParamsAddition p;
  std::string faute = LitParamsAddition(texte, p);
  if (faute.empty()) faute = VerifieAddition(p, e);
  // Every company named is read (the first copied whole): each with its password.
  if (faute.empty()) faute = MotsDePasse(ent, p);
  kd.AbandonSaisie() = false;
  if (!faute.empty()) {
    CgEcran().Message("Probleme", "Addition Comptable", faute);
    return;
  }
  const std::string ligne1 = texte.substr(0, texte.find_first_of("\r\n"));
  if (CgEcran().Message(
          "Probleme", "Addition Comptable",
          "Les Codes Entreprise " + ligne1 + " Vont être additionnés sur l'Entreprise "_cp +
              e.code + "@ Tous les Fichiers vont être détruits sur l'Entreprise "_cp + e.code) !=
      "Ok") {
    return;
  }
  IntegSuivi rien;
  const AdditionResultat r = AdditionneEntreprises(e, ent, d, p, rien);
  std::string message = r.message;
  if (!r.dossierAvant.empty()) {
    message += "@ L'Entreprise "_cp + e.code + " d'avant l'Addition est Conservée dans "_cp +
               r.dossierAvant;
  }
  CgEcran().Message(r.faite ? "Information" : "Probleme", "Addition Comptable", message);
}

}  // namespace ky
