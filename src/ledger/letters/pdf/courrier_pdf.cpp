// The letters' PDF mail service and the names of their PDF files.
#include "ledger/letters/pdf/courrier_pdf.h"

#include "platform/dates/DateService.h"
#include "print/output/KyEdition.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {
namespace {

// The one service held for the whole program: empty until ServicePdfMail fills it, and returned by
// reference so that RemplaceServicePdfMail can swap or empty it.
std::shared_ptr<PdfMailService>& Service() {
  static std::shared_ptr<PdfMailService> s;
  return s;
}

std::shared_ptr<PdfMailService> Reel() {
  PdfMailSmtp::Reglages r;
  // The folders are given as functions, so the company's directory is read when they are called,
  // not when the service is built.
  r.dossier = [] {
    std::string dir = KyDec().DirEnt();
    // The slash is added only where it is missing: "X" and "X/" both give "X/Pdf/", and an empty
    // directory gives the relative "Pdf/".
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + "Pdf/";
  };
  r.dossierDonnees = [] { return KyDec().DirFich(); };
  r.cible = [](const std::string& chemin) { KyEdition::DocumentSuivant(chemin); };
  return std::make_shared<PdfMailSmtp>(r);
}

}  // namespace

PdfMailService& ServicePdfMail() {
  // Built on first use, and again after a replacement by nullptr. A reference obtained earlier
  // must not be kept across a replacement, which may destroy the service it names.
  if (!Service()) Service() = Reel();
  return *Service();
}

void RemplaceServicePdfMail(std::shared_ptr<PdfMailService> service) {
  Service() = std::move(service);
}

std::string NomPdfCourrier(const std::string& Date, const std::string& Heure,
                           const std::string& Compte, int Copie) {
  std::string jour, mois, annee;
  DateService().EclateDate(Date, jour, mois, annee);
  std::string heure = Heure;
  // A colon is not allowed in a Windows file name.
  KyNbCh::SubCarChn(heure, ":", " ");
  std::string compte(KyNbCh::FRD(std::string_view(Compte)));
  // Works byte by byte, one "_" for each refused byte, so the length is kept: "411 D.P" becomes
  // "411_D_P". Different accounts can therefore give the same text.
  for (char& c : compte) {
    const auto b = static_cast<unsigned char>(c);
    const bool simple = (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') ||
                        (b >= 'a' && b <= 'z') || c == '-' || c == '_';
    if (!simple) c = '_';
  }
  return "Pdf" + annee + " " + mois + " " + jour + " - " + heure + " - " + compte + " - " +
         std::to_string(Copie) + ".Pdf";
}

}  // namespace ky
