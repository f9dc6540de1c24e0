// PdfMailService: the PDF letters of a batch and their sending by e-mail. The letters name the
// file of each letter before printing it (NomFichPdf), the printing device writes that file
// when the report closes, CloPdf says whether it is complete, and EnvoiMailPdf sends it with
// the mail settings of the letter type. A batch is bracketed by OuvPdf and a CloPdf with no
// letter pending; its messages share one server connection.
//
// The letters see only this interface, so that they run in a test against a fake; PdfMailSmtp
// is the real service, sending through SMTP (platform/mail/smtp.h).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/mail/smtp.h"

namespace ky {

class PdfMailService {
 public:
  virtual ~PdfMailService() = default;

  // Start of a batch of letters sent by e-mail.
  virtual void OuvPdf() = 0;
  // The next document printed on the PDF printer becomes the letter's file, in the PDF folder,
  // under Nom with a sequence number added before the extension so that no two letters ever
  // share a file ("Pdf2024 03 15 - 14 30 05 - 411DUP - 1.Pdf" becomes "… - 1-001.Pdf").
  // Returns the bare name used, "" when Nom is not a plain file name (a folder separator, "..",
  // a control character) or the folder cannot be made.
  virtual std::string NomFichPdf(const std::string& Nom) = 0;
  // After a letter's report is closed: true when the file named last is complete on disk (the
  // device writes it under a temporary name and renames it only once finished). With no letter
  // pending, ends the batch.
  virtual bool CloPdf() = 0;
  // Sends the letter's file FichierPdf (a bare name of the PDF folder) to Destinataire. The
  // other arguments are the settings of the letter type's mail file: sender (From, and
  // Reply-To in RepondreA), server ("smtp://host:port" or "smtps://host:port"), user name
  // (empty: no authentication), the name of the password's entry in the password file (never
  // the password), subject, and body (one line; "\n" starts a new line). Nothing is sent to an
  // address that is not one plain address.
  virtual mail::Resultat EnvoiMailPdf(const std::string& Expediteur, const std::string& Serveur,
                                      const std::string& Utilisateur,
                                      const std::string& NomMotDePasse,
                                      const std::string& Destinataire, const std::string& RepondreA,
                                      const std::string& Sujet, const std::string& Corps,
                                      const std::string& FichierPdf) = 0;
};

class PdfMailSmtp : public PdfMailService {
 public:
  struct Reglages {
    // The PDF folder of the current company, asked at each letter (ends with "/").
    std::function<std::string()> dossier;
    // The data folder it lies in: no folder below it may be reached through a link.
    std::function<std::string()> dossierDonnees;
    // Tells the printing device where the next PDF document goes ("" : nowhere in particular).
    std::function<void(const std::string& chemin)> cible;
    std::string secrets;   // the password file; "" : mail::FichierSecrets()
    std::string autorite;  // CA file of a private server; "" : the system's
    long delai_connexion_ms = 10000;
    long delai_total_ms = 60000;
  };
  explicit PdfMailSmtp(Reglages r);
  ~PdfMailSmtp() override;

  void OuvPdf() override;
  std::string NomFichPdf(const std::string& Nom) override;
  bool CloPdf() override;
  mail::Resultat EnvoiMailPdf(const std::string& Expediteur, const std::string& Serveur,
                              const std::string& Utilisateur, const std::string& NomMotDePasse,
                              const std::string& Destinataire, const std::string& RepondreA,
                              const std::string& Sujet, const std::string& Corps,
                              const std::string& FichierPdf) override;

  // Whether Nom can be a file of the PDF folder: no separator, "..", or control character.
  static bool NomSimple(const std::string& Nom);

 private:
  Reglages r_;
  std::string attendu_;  // full path of the letter pending, "" when none
  int sequence_ = 0;
  std::unique_ptr<mail::Session> session_;
};

}  // namespace ky
