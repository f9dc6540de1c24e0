// The copy of the current company's data files over another company: the duplication screen
// and the copy itself.
//
// The target company is never half overwritten. Its new folder is built aside, in the data
// folder, as "<target>.Copie/<target>": the target's own files first (data files copied, the
// others hard-linked), then the source's data and index files copied over them and given the
// target's code, then the application's rewrite of the company code in the copied parameter
// record, made on the files of that folder. Only once all of it is written and flushed to the
// disk do the two folders change places in one step (renameat2 with RENAME_EXCHANGE); the old
// folder is then deleted. A copy stopped before that step leaves the target as it was (what was
// built aside is removed by the next copy onto that company); a copy stopped after it leaves the
// target complete.
//
// A target in use on another workstation is refused, and the target's marker is held by this
// workstation while the copy runs. Both companies' files are made whole first: an update of
// either cut short (by a stop, or by a fault of the disk in this very session) is finished, and
// when it cannot be the copy is refused, saying why; torn files are never copied.
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>

#include "company/EcranEnt.h"
#include "company/KyEnt.h"
#include "company/ent_internal.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/safe_files.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/FlushJournal.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

const char* const kChamps = "[[CodeEntDup,CODE ENTREPRISE CIBLE,A,2]]";
// The same with the target's password, for a target that has one.
const char* const kChampsMotDePasse =
    "[[CodeEntDup,CODE ENTREPRISE CIBLE,A,2],[MPCible,MOT DE PASSE DE L'ENTREPRISE CIBLE,A,4]]";
const char* const kTitre = "Duplication des Fichiers";

std::function<void(std::string_view, const std::string&)>& Hook() {
  static std::function<void(std::string_view, const std::string&)> hook;
  return hook;
}

void Etape(std::string_view etape, const std::string& fichier = {}) {
  if (Hook()) Hook()(etape, fichier);
}

char Majuscule(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string EnMajuscules(std::string s) {
  for (char& c : s) c = Majuscule(c);
  return s;
}

// A data or index file: its extension is "Da" and one more character, in any case.
bool FichierDonnees(const fs::path& p) {
  const std::string ext = EnMajuscules(p.extension().string());
  return ext.size() == 4 && ext.compare(0, 3, ".DA") == 0;
}

[[noreturn]] void Echec(const std::string& quoi, const fs::path& p, const std::error_code& ec) {
  throw KyError(kErrPathAccess, quoi + " " + p.string() + " : " + ec.message(), "CopieEnt");
}

// Copies the folder `de` into the new folder `vers`: data and index files are copied (the
// application may write into them), other files hard-linked (nothing writes them here), or
// copied when the disk cannot link. `donnees`: the data folder, below which no folder is made
// through a link.
void Reproduit(const std::string& donnees, const fs::path& de, const fs::path& vers) {
  std::error_code ec;
  if (!MakeDataFolders(donnees, vers.string(), ec))
    Echec("Impossible de créer le dossier"_cp, vers, ec);
  for (fs::directory_iterator it(de, ec), end; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::path cible = vers / it->path().filename();
    const fs::file_status st = it->symlink_status(ec);
    if (ec) Echec("Impossible de lire", it->path(), ec);
    Etape("preparation", it->path().filename().string());
    if (fs::is_symlink(st)) {
      fs::copy_symlink(it->path(), cible, ec);
    } else if (fs::is_directory(st)) {
      Reproduit(donnees, it->path(), cible);
    } else if (fs::is_regular_file(st)) {
      if (!FichierDonnees(it->path())) {
        fs::create_hard_link(it->path(), cible, ec);
        if (!ec) continue;
        ec.clear();
      }
      fs::copy_file(it->path(), cible, ec);
    }
    if (ec) Echec("Impossible de copier", it->path(), ec);
  }
  if (ec) Echec("Impossible de lire le dossier", de, ec);
}

// Writes everything of the file system holding `p` to the disk.
void VersLeDisque(const fs::path& p) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  const int r = ::syncfs(fd);
  const int err = errno;
  ::close(fd);
  if (r != 0)
    Echec("Impossible d'écrire sur le disque"_cp, p, std::error_code(err, std::generic_category()));
}

// Puts the folder built aside in the place of the target folder in one step; the old target
// folder is then at `neuf`.
void Echange(const fs::path& neuf, const fs::path& cible) {
  if (::renameat2(AT_FDCWD, neuf.c_str(), AT_FDCWD, cible.c_str(), RENAME_EXCHANGE) == 0) return;
  const int err = errno;
  if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) {
    Echec("Impossible de mettre en place", cible, std::error_code(err, std::generic_category()));
  }
  // A file system that cannot exchange two names: two renames, the old folder first set aside.
  const fs::path ancien = neuf.parent_path() / "Ancien";
  std::error_code ec;
  fs::rename(cible, ancien, ec);
  if (ec) Echec("Impossible de mettre de côté"_cp, cible, ec);
  fs::rename(neuf, cible, ec);
  if (ec) {
    std::error_code ignore;
    fs::rename(ancien, cible, ignore);
    Echec("Impossible de mettre en place", cible, ec);
  }
  fs::rename(ancien, neuf, ec);
}

// The data folder seen by the record files while the copy's own files are changed: the folder
// built aside, so that the target company's files are those of the copy. Put back on leaving.
class DossierProvisoire {
 public:
  explicit DossierProvisoire(const fs::path& chantier, const std::string& code)
      : fich_(kd_.DirFich()), ent_(kd_.DirEnt()) {
    kd_.DirFich() = chantier.string() + "/";
    kd_.DirEnt() = (chantier / code).string() + "/";
  }
  ~DossierProvisoire() {
    kd_.DirFich() = fich_;
    kd_.DirEnt() = ent_;
  }
  DossierProvisoire(const DossierProvisoire&) = delete;
  DossierProvisoire& operator=(const DossierProvisoire&) = delete;

 private:
  KyDec kd_;
  std::string fich_, ent_;
};

// Makes the source company current again when the copy ends, however it ends.
class SourceCourante {
 public:
  SourceCourante(KyEnt& ent, std::string source) : ent_(ent), source_(std::move(source)) {}
  ~SourceCourante() noexcept(false) {
    if (std::uncaught_exceptions() == pending_) {
      ent_.DeclareEntreprise(source_);
      return;
    }
    try {
      ent_.DeclareEntreprise(source_);
    } catch (...) {
    }
  }
  SourceCourante(const SourceCourante&) = delete;
  SourceCourante& operator=(const SourceCourante&) = delete;

 private:
  KyEnt& ent_;
  std::string source_;
  int pending_ = std::uncaught_exceptions();
};

// Removes what a copy left aside; false when it could not.
bool Nettoie(const fs::path& chantier) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(chantier, ec))) return true;
  try {
    RecordFileService().SupRep(chantier.string());
  } catch (const KyError&) {
    return false;
  }
  return !fs::exists(fs::symlink_status(chantier, ec));
}

bool CompanyRecordExists(const std::string& code) {
  for (const CompanyRecord& r : SystemFileService().Entreprises()) {
    if (r.code == code) return true;
  }
  return false;
}

// The source's files made whole before they are copied: an update of them cut short is finished.
// False, after the message naming the fault, when it cannot be.
bool SourceEntiere(const std::string& S, const std::string& T) {
  try {
    // Only an update cut short (its journal left in the folder) has anything to finish: then no
    // channel keeps what the journal is about to write. Otherwise the files declared stay open.
    const std::string dossier = ent::DossierEnt(S);
    if (RecordFileService().ExisteFichier(dossier + "/" + std::string(kJournalMaj))) {
      RecordFileService().FermeTout();
      RepriseJournalMaj(dossier);
    }
  } catch (const KyError& e) {
    ent::Dire("Probleme", kTitre,
              "La copie des fichiers de l'entreprise @"_cp + S + "@ sur l'entreprise @" + T +
                  "@ n'a pas été faite ; l'entreprise @"_cp + T +
                  "@ est restée comme avant. Une mise à jour interrompue des fichiers de "
                  "l'entreprise @"_cp +
                  S + "@ n'a pas pu être terminée. Cause : "_cp + e.Description());
    return false;
  }
  // A journal dropped without effect is said in the anomaly file: a copy also runs inside a batch
  // (the company addition), where nobody answers a box.
  const std::string avis = AvisJournalMaj();
  if (!avis.empty()) SystemFileService().Anomalie(avis, "CopieEnt", true);
  return true;
}

// The password check value of company `code` ("" when it has none or no record).
std::string EmpreinteDe(const std::string& code) {
  for (const CompanyRecord& r : SystemFileService().Entreprises()) {
    if (r.code == code) return r.password_hash;
  }
  return {};
}

// Gives company `code` the password check value `empreinte` (kept as it is when it has it).
void DonneMotDePasse(const std::string& code, const std::string& empreinte) {
  SystemFileService sf;
  for (const CompanyRecord& r : sf.Entreprises()) {
    if (r.code != code) continue;
    if (r.password_hash != empreinte) {
      sf.EcrireEnt(r.code, r.name, r.further1, r.start, r.end, r.blocking, empreinte, r.further2,
                   r.further3);
      sf.ExisteEnt(KyEnt::CodeSansFin(KyDec().Cp()));  // the company in use, looked up last again
    }
    return;
  }
}

// The password of the target `code`, asked on the duplication screen when it has one: true once
// its own or the master password is typed (at once for a target without one), false when the
// user leaves the field. A wrong password is asked again.
bool MotDePasseCible(EcranEnt& e, const std::string& code) {
  KyDec kd;
  const std::string empreinte = EmpreinteDe(code);
  if (empreinte.empty()) return true;
  e.Mates(kChampsMotDePasse);
  e.ConsDon("CodeEntDup", code);
  bool accepte = false;
  for (;;) {
    std::string mp;
    std::int16_t tr = 0;
    e.SaisDon("MPCible", mp, tr, "I", "B");
    KyNbCh::MinMaj(mp);
    if (EstSortie(tr) || kd.AbandonSaisie()) break;
    if (KyEnt::MotDePasseAccepte(empreinte, mp)) {
      accepte = true;
      break;
    }
    e.MotifRefus("Mot de Passe de l'Entreprise " + code + " Incorrect");
  }
  e.ConsDon("MPCible", "");
  return accepte;
}

}  // namespace

namespace ent {

void SetCopieHook(std::function<void(std::string_view etape, const std::string& fichier)> hook) {
  Hook() = std::move(hook);
}

std::string ChantierCopie(const std::string& code) { return DossierEnt(code) + ".Copie"; }

}  // namespace ent

void KyEnt::DupEnt() { DupEnt(*NouvelEcranSaisie()); }

void KyEnt::DupEnt(EcranEnt& e) {
  KyDec kd;
  RecordFileService rf;
  e.EffaceEcran();
  e.Titre("DUPLICATION DES FICHIERS SUR UNE AUTRE ENTREPRISE");
  e.Mates(kChamps);
  e.MesSR("CodeEntDup", "Rouge", "Attention l'Entreprise Cible va être Ecrasée"_cp, false, false);
  std::string saisi;
  std::int16_t tr = 0;
  for (;;) {
    e.Sai("CodeEntDup", saisi, tr, "B");
    saisi = EnMajuscules(saisi);
    if (CodeSansFin(saisi).empty() || EstRetour(tr) || kd.AbandonSaisie()) {
      return;
    }
    const std::string code = CodeSaisi(saisi);
    // A company is never copied onto itself, and the target must have its folder: asked again,
    // saying why.
    if (code.empty()) {
      e.MotifRefus("Code Entreprise Cible Incorrect : 2 Lettres ou Chiffres");
      continue;
    }
    if (code == CodeSansFin(kd.Cp())) {
      e.MotifRefus("Entreprise Cible " + code +
                   " : c'est l'Entreprise en Cours, une Autre Entreprise Attendue");
      continue;
    }
    if (!rf.ExisteRep(ent::DossierEnt(code))) {
      e.MotifRefus("Entreprise Cible " + code +
                   " Inconnue : Aucun Dossier (Cr\xE9"
                   "ez-la par Raccourci EE)");
      continue;
    }
    // A target protected by a password is overwritten only with that password (or the master
    // password), as it is deleted.
    if (!MotDePasseCible(e, code)) continue;
    // The target's files are overwritten only once the user has said so (a target without a
    // record is refused by the copy, which says so).
    if (CompanyRecordExists(code)) {
      e.AfficheCentre(e.NbLigne() - 2, "I",
                      "Confirmez l'Ecrasement de l'Entreprise " + code + " par l'Entreprise " +
                          CodeSansFin(kd.Cp()),
                      true);
      bool oui = false;
      std::int16_t t = 0;
      e.SaiLON(oui, t, "B");
      e.AfficheCentre(e.NbLigne() - 2, "I", "", true);
      if (t != kd.CR() || !oui || kd.AbandonSaisie()) continue;
    }
    if (CopieEnt(code)) {
      ent::Dire("Information", kTitre,
                "Les Fichiers de l'Entreprise @" + CodeSansFin(kd.Cp()) +
                    "@ ont été Copiés sur l'Entreprise @"_cp + code + "@.");
      return;
    }
  }
}

bool KyEnt::CopieEnt(const std::string& CodeEntDup) {
  KyDec kd;
  const std::string S = CodeSansFin(kd.Cp());
  const std::string T = CodeSaisi(CodeEntDup);
  if (!CodeValide(S) || T.empty() || T == S) return false;
  if (!CompanyRecordExists(T)) {
    ent::Dire("Information", kTitre,
              "L'entreprise @" + T +
                  "@ n'existe pas : créez-la avant d'y copier les fichiers de l'entreprise @"_cp +
                  S + "@.");
    return false;
  }
  const fs::path cible(ent::DossierEnt(T));
  std::error_code ec;
  if (IsLink(cible.string())) {  // its files are elsewhere: they are not overwritten from here
    ent::Dire("Probleme", kTitre,
              "L'entreprise @" + T + "@ ne peut pas recevoir la copie : "_cp +
                  RefusedFolderText(cible.string(), ELOOP));
    return false;
  }
  if (!fs::is_directory(cible, ec)) return false;
  if (!SourceEntiere(S, T)) return false;
  // Another workstation working in the target would see its files change under it. A marker
  // left by a program of this computer that stopped (a copy killed on its way) is offered back.
  const bool tenu = ent::MarqueurTenu(T);
  if (!tenu && !ent::ReserveMarqueur(T)) return false;
  // The target's files are kept as they are below: an update of them cut short is finished
  // first.
  if (!ent::RepriseMiseAJour(T)) {
    if (!tenu) ent::LibereMarqueur(T);
    return false;
  }

  const fs::path chantier(ent::ChantierCopie(T));
  const fs::path neuf = chantier / T;
  const std::string empreinteSource = EmpreinteDe(S);
  const std::string empreinteCible = EmpreinteDe(T);
  bool fait = false;
  std::string erreur;
  try {
    if (!Nettoie(chantier)) {
      throw KyError(kErrPathAccess, "Impossible de supprimer " + chantier.string(), "CopieEnt");
    }
    if (!MakeDataFolders(kd.DirFich(), chantier.string(), ec))
      Echec("Impossible de créer le dossier"_cp, chantier, ec);

    // 1. The target's files, as they are.
    Reproduit(kd.DirFich(), cible, neuf);

    // 2. The source's data and index files over them.
    RecordFileService rf;
    Etape("copie");
    bool ok = false;
    rf.CopieFichier(ent::DossierEnt(S), S + "*.Da?", neuf.string() + "/", ok);
    if (!ok) {
      throw KyError(
          kErrPathAccess,
          "Impossible de copier les fichiers de " + ent::DossierEnt(S) + " dans " + neuf.string(),
          "CopieEnt");
    }

    // 3. The files beginning with the source's code take the target's, in capitals.
    BracketListService bl;
    std::string noms = rf.ListeFichiers(neuf.string() + "/*.Da?");
    // A file the target already has keeps its name as spelt there; another takes the source's
    // spelling after the code ("01Ecrit.Dat" gives "02Ecrit.Dat"). The source's table of account
    // renumbering is its own: the target keeps its table, if it has one.
    while (bl.NbListe(noms) > 0) {
      std::string nom;
      bl.PremList(noms, nom);
      const std::string U = EnMajuscules(nom);
      if (U.compare(0, S.size(), S) != 0) continue;
      if (U.substr(S.size()) == "MODNOP.DAT") {
        Etape("renommage", nom);
        rf.SupprimeFichier((neuf / nom).string());
        continue;
      }
      std::string nouveau = T + nom.substr(S.size());
      for (const auto& f : fs::directory_iterator(neuf)) {
        const std::string n = f.path().filename().string();
        if (n != nom && EnMajuscules(n) == EnMajuscules(nouveau)) nouveau = n;
      }
      Etape("renommage", nom);
      rf.SupprimeFichier((neuf / nouveau).string());
      rf.RenommeFichier((neuf / nom).string(), (neuf / nouveau).string());
    }

    // 4. The application rewrites the company code in the copy's parameter record, with the
    // target current and its files those of the copy.
    Etape("parametres", T);
    {
      SourceCourante source(*this, S);
      DeclareEntreprise(T);
      DossierProvisoire dossier(chantier, T);
      if (!kd.DllApl()) {
        throw KyError(438, "Aucune application pour ModifEntParam", "CopieEnt");
      }
      CallByNameV(kd.DllApl(), "ModifEntParam", {Value(T)});
      rf.FermeCanaux();  // what the application wrote goes to the copy's files now
    }
    // The source's books stay behind the source's password: the target takes it before it
    // holds them (a source without one leaves the target's own).
    if (!empreinteSource.empty()) DonneMotDePasse(T, empreinteSource);

    // 5. Everything on the disk, then the two folders change places.
    Etape("synchro");
    VersLeDisque(chantier);
    Etape("echange", T);
    Echange(neuf, cible);
    fait = true;
    VersLeDisque(cible.parent_path());
    Etape("nettoyage");
  } catch (const KyError& e) {
    erreur = e.Description();
  } catch (const fs::filesystem_error& e) {
    erreur = e.what();
  }
  // A copy not made leaves the target with its own files: and its own password.
  if (!fait) {
    try {
      DonneMotDePasse(T, empreinteCible);
    } catch (const KyError& e) {
      erreur += " ; " + e.Description();
    }
  }
  const bool propre = Nettoie(chantier);
  if (!tenu) ent::LibereMarqueur(T);
  if (!erreur.empty()) {
    ent::Dire("Probleme", kTitre,
              (fait ? "Les fichiers de l'entreprise @"_cp + S +
                          "@ ont été copiés sur l'entreprise @"_cp + T + ",@ mais : "
                    : "La copie des fichiers de l'entreprise @"_cp + S + "@ sur l'entreprise @" +
                          T + "@ n'a pas été faite ; l'entreprise @"_cp + T +
                          "@ est restée comme avant. Cause : "_cp) +
                  erreur);
  } else if (!propre) {
    ent::Dire("Information", kTitre,
              "La copie est faite, mais le dossier de travail " + chantier.string() +
                  " n'a pas pu être supprimé : supprimez-le."_cp);
  }
  return fait;
}

}  // namespace ky
