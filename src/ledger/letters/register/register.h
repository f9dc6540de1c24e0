// The documents-and-payments register: documents (invoices) kept apart from the ledger's
// movements, each with its amount and the amount paid on it, in the company file Reglt, keyed by
// the document number. Its entry screen creates, changes and deletes one document at a time; its
// listing prints the documents with their balance, all of them or only those not settled.
//
// A document's amounts are kept as the entry engine's number texts ("1500.50"); its balance is
// the amount less the payment, and it is settled when the balance is zero to the cent.
#pragma once

#include <string>

namespace ky {

class CgData;

// The numeric value of an amount text as stored (leading blanks skipped; "" and a text that is
// no number give 0).
double ValeurMontant(const std::string& texte);
// Amount less payment, rounded to the cent.
double SoldeDocument(const std::string& MTDOC, const std::string& MTREG);

// "ENTREE DES DOCUMENTS": NoDoc is the number proposed first, and on return the number of the
// last document saved (10 characters), unchanged when none was. The whole run is an update
// (start and end notices); each document saved or deleted is on the disk before the next one is
// asked. A document changed keeps its record (written in place), so a run stopped at any moment
// leaves it as it was or as it was saved.
void EntReglt(CgData& d, std::string& NoDoc);

// "EDITION DES REGLEMENTS": the option (settled documents too, or not), then the report of the
// documents in number order with their amount, payment and balance, and the totals of what was
// printed. An empty register returns at once.
void EdtReglt(CgData& d);

}  // namespace ky
