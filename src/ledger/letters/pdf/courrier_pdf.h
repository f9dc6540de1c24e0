// The PDF mail service as the letters reach it: the real one works in the current company's
// "Pdf/" folder and names the printing device's next PDF document; a test puts its own in
// place. And the name of a letter's PDF file.
#pragma once

#include <memory>
#include <string>

#include "platform/mail/PdfMailService.h"

namespace ky {

PdfMailService& ServicePdfMail();
// Replaces the service (tests); nullptr puts the real one back.
void RemplaceServicePdfMail(std::shared_ptr<PdfMailService> service);

// The name of a letter's PDF file from the date "DD/MM/YYYY" and time "HH:MM:SS" at which it
// starts, the account and the copy: "Pdf2024 03 15 - 14 30 05 - 411DUP - 1.Pdf". The account's
// trailing blanks are dropped and any character that is not a letter, a digit, "-" or "_"
// becomes "_". The service adds the sequence that makes it unique.
std::string NomPdfCourrier(const std::string& Date, const std::string& Heure,
                           const std::string& Compte, int Copie);

}  // namespace ky
