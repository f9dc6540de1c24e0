// The real PDF mail service: unique letter files in the company's PDF folder (made private to
// its owner), the check that a letter's file is complete, and the sending of a letter through
// one SMTP session per batch with the password taken from the password file.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/base/cp1252.h"
#include "platform/base/file_names.h"
#include "platform/base/safe_files.h"
#include "platform/mail/PdfMailService.h"
#include "platform/mail/secrets.h"

namespace ky {
namespace {

bool Existe(const std::string& chemin) {
  struct stat st {};
  return ::lstat(chemin.c_str(), &st) == 0;
}

mail::Resultat Refus(std::string message) {
  mail::Resultat r;
  r.issue = mail::Issue::kParametres;
  r.message = std::move(message);
  return r;
}

}  // namespace

PdfMailSmtp::PdfMailSmtp(Reglages r) : r_(std::move(r)) {}

PdfMailSmtp::~PdfMailSmtp() {
  if (!attendu_.empty() && r_.cible) r_.cible("");
}

bool PdfMailSmtp::NomSimple(const std::string& Nom) {
  if (Nom.empty() || Nom.size() > 200 || Nom == "." || Nom.find("..") != std::string::npos) {
    return false;
  }
  for (unsigned char c : Nom) {
    if (c < 32 || c == 127 || c == '/' || c == '\\') return false;
  }
  return true;
}

void PdfMailSmtp::OuvPdf() {
  sequence_ = 0;
  session_ = std::make_unique<mail::Session>();
}

std::string PdfMailSmtp::NomFichPdf(const std::string& Nom) {
  if (!attendu_.empty() && r_.cible) r_.cible("");
  attendu_.clear();
  if (!NomSimple(Nom) || !r_.dossier) return {};
  const std::string dossier = r_.dossier();
  // Never a folder reached through a link: the letters would go where it points.
  if (IsLink(WithoutTrailingSeparators(dossier)) ||
      !LinkBelowDataFolder(r_.dossierDonnees ? r_.dossierDonnees() : std::string(), dossier)
           .empty()) {
    return {};
  }
  if (::mkdir(dossier.c_str(), 0700) != 0 && errno != EEXIST) return {};
  const std::size_t point = Nom.rfind('.');
  const std::string base = point == std::string::npos ? Nom : Nom.substr(0, point);
  const std::string ext = point == std::string::npos ? std::string(".Pdf") : Nom.substr(point);
  for (int essais = 0; essais < 100000; ++essais) {
    char num[16];
    std::snprintf(num, sizeof num, "-%03d", ++sequence_);
    const std::string nom = base + num + ext;
    const std::string chemin = dossier + nom;
    if (Existe(chemin) || Existe(chemin + ".tmp")) continue;
    attendu_ = chemin;
    if (r_.cible) r_.cible(chemin);
    return nom;
  }
  return {};
}

bool PdfMailSmtp::CloPdf() {
  if (attendu_.empty()) {
    session_.reset();  // end of the batch: the server connection is closed
    return true;
  }
  struct stat st {};
  const bool complet = ::stat(attendu_.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
  if (r_.cible) r_.cible("");  // a document not printed must not take the name later
  attendu_.clear();
  return complet;
}

mail::Resultat PdfMailSmtp::EnvoiMailPdf(const std::string& Expediteur, const std::string& Serveur,
                                         const std::string& Utilisateur,
                                         const std::string& NomMotDePasse,
                                         const std::string& Destinataire,
                                         const std::string& RepondreA, const std::string& Sujet,
                                         const std::string& Corps, const std::string& FichierPdf) {
  if (!NomSimple(FichierPdf) || !r_.dossier) {
    return Refus("Nom de fichier PDF incorrect : "_cp + FichierPdf);
  }
  mail::Message m;
  m.expediteur = Expediteur;
  m.repondre_a = RepondreA;
  m.destinataire = Destinataire;
  m.sujet = Sujet;
  // The body is one line of the settings: "\n" in it starts a new line.
  for (std::size_t i = 0; i < Corps.size(); ++i) {
    if (Corps[i] == '\\' && i + 1 < Corps.size() && Corps[i + 1] == 'n') {
      m.corps += '\n';
      ++i;
    } else {
      m.corps += Corps[i];
    }
  }
  m.corps += '\n';
  m.piece_jointe = r_.dossier() + FichierPdf;
  m.nom_piece = FichierPdf;
  if (!mail::AdresseValide(Destinataire)) {
    std::string montre = Destinataire;
    for (char& c : montre) {
      if (static_cast<unsigned char>(c) < 32) c = ' ';
    }
    return Refus("\"" + montre +
                 "\" n'est pas une adresse E-Mail unique et correcte : courrier non envoyé"_cp);
  }
  mail::Compte compte;
  compte.serveur = Serveur;
  compte.utilisateur = Utilisateur;
  compte.autorite = r_.autorite;
  compte.delai_connexion_ms = r_.delai_connexion_ms;
  compte.delai_total_ms = r_.delai_total_ms;
  if (!Utilisateur.empty()) {
    std::string pourquoi;
    const std::string fichier = r_.secrets.empty() ? mail::FichierSecrets() : r_.secrets;
    if (!mail::LitSecret(fichier, NomMotDePasse, compte.mot_de_passe, pourquoi)) {
      return Refus(pourquoi);
    }
  }
  if (!session_) session_ = std::make_unique<mail::Session>();
  mail::Resultat r = session_->Envoie(compte, m);
  mail::Efface(compte.mot_de_passe);
  return r;
}

}  // namespace ky
