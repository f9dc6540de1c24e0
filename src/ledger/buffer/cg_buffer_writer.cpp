// The writer of the interface buffer: open, one movement with its extra label lines, end record
// and close. One buffer per process; its channel and record counter are module state. Every
// zone is placed at its fixed width (layout in cg_buffer_layout.cpp): a value that does not fit
// is refused, never allowed to push the zones after it.
#include <fcntl.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "ledger/buffer/cg_buffer.h"
#include "platform/base/FileLayer.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/object.h"
#include "platform/base/safe_files.h"
#include "platform/base/text_fit.h"
#include "platform/base/value.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/context/message_box.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

struct EtatTamp {
  std::int16_t canal = 0;
  std::int32_t compteur = 0;
  bool ouvert = false;
  std::string provisoire;  // the temporary name it is written under, put in place at the close
  // A buffer written whole (<code>TampCG.Tmp) is nobody else's until its close puts it in place:
  // its records go straight to its own descriptor, never through
  // what an update holds back (which would hold the whole buffer in memory, then write it twice,
  // through the update's journal).
  int fd = -1;
  // A buffer its writer deletes when cut short (OuvTampCGEntierPrive) takes its records a block
  // at a time: those not written yet, the first of them numbered `premier` (from 0).
  bool parBlocs = false;
  std::string bloc;
  std::int32_t premier = 0;
};

// The bytes of records a buffer written by blocks gathers before it writes them.
constexpr std::size_t kBlocTampPrive = std::size_t{64} << 10;

EtatTamp& Etat() {
  static EtatTamp etat;
  return etat;
}

ConfirmeRemplacementTamp& Confirmation() {
  static ConfirmeRemplacementTamp f;
  return f;
}

// The question asked through the shared message box; with no message box nobody can answer and
// the earlier buffer is kept.
bool DemandeRemplacement(const std::string& chemin) {
  return BoiteMessage("Avertissement", "Fichier d'Interface",
                      "Un fichier d'interface @non intégré@ existe : "_cp + chemin +
                          ". Ses écritures seront perdues. Cliquez sur @ Ok@ pour le remplacer, "
                          "sur @ Annuler@ pour le conserver et abandonner ce traitement."_cp,
                      "Annuler") == "Ok";
}

// t left-justified in the zone, cut to its width.
void Gauche(std::string& rec, TampZone z, std::string_view t) {
  const TampPlace p = Place(z);
  const std::string v = BlanchitControles(t.substr(0, static_cast<std::size_t>(p.width)));
  rec.replace(static_cast<std::size_t>(p.pos - 1), v.size(), v);
}

// t right-justified in the zone (t fits: checked by the caller).
void Droite(std::string& rec, TampZone z, std::string_view t) {
  const TampPlace p = Place(z);
  const std::string v = BlanchitControles(t);
  rec.replace(static_cast<std::size_t>(p.pos - 1 + p.width) - v.size(), v.size(), v);
}

std::size_t Largeur(TampZone z) { return static_cast<std::size_t>(Place(z).width); }

// The next record of a whole buffer written at its place, in a write of its own as the record
// service writes outside an update: a stop between two writes leaves whole records.
void EcritDirect(EtatTamp& e, const std::string& rec, std::int32_t numero) {
  const std::int64_t debut = static_cast<std::int64_t>(numero) * kTampLongEnr;
  for (std::size_t fait = 0; fait < rec.size();) {
    const ssize_t n = Files().WriteAt(e.fd, e.provisoire, rec.data() + fait, rec.size() - fait,
                                      debut + static_cast<std::int64_t>(fait));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int err = n < 0 ? errno : ENOSPC;
      throw KyError(kErrDeviceIo,
                    "Erreur d'écriture sur "_cp + e.provisoire + " (" +
                        Utf8ToCp1252(std::strerror(err)) + ")",
                    "EnrTampCG");
    }
    fait += static_cast<std::size_t>(n);
  }
}

// The records a buffer written by blocks gathered, written at their place.
void EcritBloc(EtatTamp& e) {
  if (e.bloc.empty()) return;
  EcritDirect(e, e.bloc, e.premier);
  e.bloc.clear();
}

void Ecrit(std::string rec) {
  EtatTamp& e = Etat();
  rec += "\r\n";
  if (e.fd >= 0) {
    rec.resize(static_cast<std::size_t>(kTampLongEnr), ' ');
    if (!e.parBlocs) {
      EcritDirect(e, rec, e.compteur);
    } else {
      if (e.bloc.empty()) e.premier = e.compteur;
      e.bloc += rec;
      if (e.bloc.size() >= kBlocTampPrive) EcritBloc(e);
    }
    ++e.compteur;
    return;
  }
  RecordFileService().EcrireFichier(e.canal, e.compteur + 1, rec);
  ++e.compteur;
}

// The descriptor of a whole buffer closed.
void FermeDirect(EtatTamp& e) {
  if (e.fd >= 0) Files().Close(e.fd);
  e.fd = -1;
}

EtatTamp& Ouvert(const char* op) {
  EtatTamp& e = Etat();
  if (!e.ouvert) {
    throw KyError(kErrBadArgument, std::string(op) + " : fichier d'interface non ouvert"_cp,
                  "KyCG");
  }
  return e;
}

TampEnrStatut Refus(std::string message, std::string valeur) {
  TampEnrStatut s;
  s.code = TampEnrStatut::Refuse;
  s.message = std::move(message);
  s.valeur = std::move(valeur);
  return s;
}

}  // namespace

void SetConfirmeRemplacementTamp(ConfirmeRemplacementTamp f) { Confirmation() = std::move(f); }

namespace {

// `extension` empty: the company's buffer written in place; else the temporary name
// <code>TampCG<extension>, put in place at the close, its records written `direct` (not through
// the record service: a buffer that no commit needs).
bool Ouvre(const std::string& extension, bool direct) {
  EtatTamp& e = Etat();
  RecordFileService rf;
  if (e.canal != 0 || e.fd >= 0) {  // a buffer left open by a program that stopped: its file
    if (e.canal != 0) rf.CloDonnee(e.canal);  // stays as it is
    FermeDirect(e);
    e = EtatTamp{};
  }
  e.parBlocs = false;
  e.bloc.clear();
  std::string chemin = CheminTampCG();
  if (EstCandidatTamp(chemin)) {
    const bool remplace = Confirmation() ? Confirmation()(chemin) : DemandeRemplacement(chemin);
    if (!remplace) return false;
  }
  KyDec kd;
  if (!extension.empty()) {
    // A leftover of a program stopped while writing goes; the file is then made new here, never
    // through a link or a file planted under its name meanwhile, with the mode of every data
    // file (owner and group only, whatever the umask): the buffer is renamed into place as it is.
    const std::string provisoire = CheminTampCGSous(extension);
    rf.SupprimeFichier(provisoire);
    const int fd = OpenRegular(provisoire, O_RDWR | O_CREAT | O_EXCL, kDataFileMode);
    if (fd < 0) {
      throw KyError(kErrDeviceIo,
                    "Impossible de créer le fichier "_cp + provisoire + " (" +
                        Utf8ToCp1252(std::strerror(errno)) + ")",
                    "OuvTampCG");
    }
    e.provisoire = provisoire;
    if (direct) {
      e.fd = fd;
    } else {
      Files().Close(fd);
      rf.Donnee(false, kd.Cp() + "TampCG", kTampLongEnr, e.canal, nullptr, {}, kd.DirEnt(),
                extension);
    }
  } else {
    SupTampCG(chemin);
    rf.Donnee(false, kd.Cp() + "TampCG", kTampLongEnr, e.canal, nullptr, {}, kd.DirEnt(), ".Dat");
    e.provisoire.clear();
  }
  e.compteur = 0;
  e.ouvert = true;
  return true;
}

}  // namespace

bool TampCGComplet(const std::string& chemin) {
  LecteurTamp l;
  if (!l.Ouvre(chemin)) return false;
  TampLigne t;
  while (l.Suivante(t)) {
  }
  const bool fin = l.FinVue();
  l.Ferme();
  return fin;
}

bool OuvTampCG() { return Ouvre({}, false); }

bool OuvTampCGEntier() { return Ouvre(".Tmp", true); }

bool OuvTampCGEntierSous(const std::string& extension) {
  // Written over several commits: through the record service, which puts it in them.
  return Ouvre(extension, extension == ".Tmp");
}

bool OuvTampCGEntierPrive(const std::string& extension) {
  if (!Ouvre(extension, true)) return false;
  Etat().parBlocs = true;
  return true;
}

std::string CheminTampCGSous(const std::string& extension) {
  KyDec kd;
  return kd.DirEnt() + kd.Cp() + "TampCG" + extension;
}

std::string CheminTampCGProvisoire() { return CheminTampCGSous(".Tmp"); }

void AbandonTampCG() {
  EtatTamp& e = Ouvert("AbandonTampCG");
  RecordFileService rf;
  if (e.canal != 0) rf.CloDonnee(e.canal);
  FermeDirect(e);
  if (!e.provisoire.empty()) rf.SupprimeFichier(e.provisoire);
  e = EtatTamp{};
}

bool AcheveTampCG(const std::string& extension) {
  RecordFileService rf;
  const std::string provisoire = CheminTampCGSous(extension);
  if (!rf.ExisteFichier(provisoire) || EstCandidatTamp(CheminTampCG())) return false;
  if (!TampCGComplet(provisoire)) {
    // Every record a commit left is whole: the end record goes after the last of them.
    std::int16_t c = 0;
    KyDec kd;
    rf.Donnee(false, kd.Cp() + "TampCG", kTampLongEnr, c, nullptr, {}, kd.DirEnt(), extension);
    rf.EcrireFichier(c, rf.NbEnr(c) + 1, std::string(kTampLongEnr - 2, '\0') + "\r\n");
    rf.SynchroDisque();
    rf.CloDonnee(c);
  }
  rf.RemplaceFichier(provisoire, CheminTampCG());
  return true;
}

TampEnrStatut EnrTampCG(const std::string& CJ, const std::string& C, const std::string& D,
                        const std::string& N, const std::string& NC, const std::string& CND,
                        const std::string& P1, const std::string& P2, std::string& LL,
                        const std::string& S, double M, const std::string& A, const std::string& NA,
                        const std::string& E, const std::string& DL, const std::string& MLP) {
  Ouvert("EnrTampCG");
  if (KyNbCh::Zero(M, 2)) return {};

  // Every value is checked before anything is written.
  std::string colonne = Trim(C);
  const std::string compte(KyNbCh::FRD(N));
  const std::string analytique(KyNbCh::FRD(A));
  const std::string echeance(KyNbCh::FRD(E).substr(0, 10));
  const std::string lettrage(KyNbCh::FRD(DL).substr(0, 10));
  if (colonne.size() > Largeur(TampZone::Colonne)) {
    return Refus("No de Colonne du Journal Incorrect", C);
  }
  if (compte.size() > Largeur(TampZone::Compte)) return Refus("No de Compte Trop Long", N);
  if (analytique.size() > Largeur(TampZone::Analytique)) {
    return Refus("Code Analytique Trop Long", A);
  }
  if (!EstDateTamp(D)) return Refus("Date Incorrecte", D);
  if (!echeance.empty() && !EstDateTamp(echeance)) {
    return Refus("Date Echéance/Valeur Incorrecte"_cp, E);
  }
  if (!lettrage.empty() && !EstDateTamp(lettrage)) return Refus("Date de Lettrage Incorrecte", DL);
  if (S != "D" && S != "C") return Refus("Code Mouvement Incorrect", S);
  const double montant = KyNbCh::FA(M, 2);
  if (!(std::fabs(montant) < 1e13)) return Refus("Montant Incorrect", KyNbCh::TexteNb(M));

  BracketListService bl;
  std::string libelle;
  bl.PremList(LL, libelle);

  std::string rec(static_cast<std::size_t>(kTampLongDonnee), ' ');
  Gauche(rec, TampZone::Journal, CJ);
  Gauche(rec, TampZone::Date, D);
  Droite(rec, TampZone::Colonne, colonne);
  Gauche(rec, TampZone::Compte, compte);
  Gauche(rec, TampZone::NomCompte, NC);
  Gauche(rec, TampZone::Nature, CND);
  Gauche(rec, TampZone::Piece1, P1);
  Gauche(rec, TampZone::Piece2, P2);
  Gauche(rec, TampZone::Libelle, libelle);
  Gauche(rec, TampZone::Sens, S);
  Droite(rec, TampZone::Montant,
         KyNbCh::FormatNum(montant, 2, static_cast<int>(Largeur(TampZone::Montant)), false));
  Gauche(rec, TampZone::Analytique, analytique);
  Gauche(rec, TampZone::TitreAnalytique, NA);
  Gauche(rec, TampZone::Echeance, echeance);
  Gauche(rec, TampZone::DateLettrage, lettrage);
  Gauche(rec, TampZone::MarquePartiel, MLP);
  Ecrit(rec);

  while (bl.NbListe(LL) > 0) {
    bl.PremList(LL, libelle);
    std::string suite(static_cast<std::size_t>(kTampLongDonnee), ' ');
    Gauche(suite, TampZone::Libelle, libelle);
    Gauche(suite, TampZone::Sens, "L");
    Ecrit(suite);
  }
  LL = "[]";
  TampEnrStatut s;
  s.code = TampEnrStatut::Ecrit;
  return s;
}

void CloTampCG() {
  EtatTamp& e = Ouvert("CloTampCG");
  RecordFileService rf;
  Ecrit(std::string(static_cast<std::size_t>(kTampLongEnr - 2), '\0'));
  if (e.fd >= 0) {
    EcritBloc(e);
    if (Files().Sync(e.fd, e.provisoire) != 0) {
      throw KyError(kErrDeviceIo,
                    "Erreur d'écriture sur "_cp + e.provisoire + " (" +
                        Utf8ToCp1252(std::strerror(errno)) + ")",
                    "CloTampCG");
    }
    FermeDirect(e);
  } else {
    if (!e.provisoire.empty()) rf.SynchroDisque();
    rf.CloDonnee(e.canal);
  }
  const std::string provisoire = e.provisoire;
  e.canal = 0;
  e.ouvert = false;
  e.parBlocs = false;
  e.provisoire.clear();
  // Whole, synced, then in place of the earlier buffer in one rename.
  if (!provisoire.empty()) rf.RemplaceFichier(provisoire, CheminTampCG());
}

std::int32_t CompteurTampCG() { return Etat().compteur; }

bool TampCGOuvert() { return Etat().ouvert; }

bool SupTampCG(std::string& NomFich) {
  if (NomFich.empty()) NomFich = CheminTampCG();
  RecordFileService rf;
  if (!rf.ExisteFichier(NomFich)) return false;
  return rf.SupprimeFichier(NomFich);
}

}  // namespace ky
