// The file description program of the dictionary: its screens (the file, then one screen per
// field line), the rules of a field line, the save of a file's description, the listings of the
// dictionary and the definition domains.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sysfile/SystemFileService.h"
#include "system/dict/Dictionnaire.h"

namespace ky {

// An update of the dictionary's files: inside the update notices, with the journal of its
// flushes in the dictionary's own folder, so that a save cut short (the program killed, the
// machine stopped) is finished or dropped by the next opening of the dictionary (OuvS), before
// anything reads it, whichever company is taken then. Inside another update the journal stays
// where that update put it.
class MajDictionnaire {
 public:
  MajDictionnaire();
  MajDictionnaire(const MajDictionnaire&) = delete;
  MajDictionnaire& operator=(const MajDictionnaire&) = delete;

 private:
  UpdateNotices notices_;
};

// ---- Rules of a field line ---------------------------------------------------------------------
// Place of a type letter in "[A,M,N,D,E,B,L]", 0 when it is none of them.
int RangType(const std::string& type);
std::string NomType(const std::string& type);  // the name shown beside the type
int TotalImpose(char type);                    // 3 for D and E, 1 for B, else 0 (asked)
bool TotalAccepte(char type, int decimales, int total);
// An amount of 5 digits without decimals: the user says whether it fits a 2-byte integer.
bool QuestionEntierCourt(char type, int decimales, int total);
struct FormatInterne {
  char format;  // I, S, D (packed amounts) or A
  int largeur;  // characters in the record
};
FormatInterne CalculeFormat(char type, int decimales, int total, bool entierCourt);
bool VariableValide(const std::string& v);
bool NomFichierValide(const std::string& n);
std::string ExempleDefaut(char type, int decimales, int total, char format, const std::string& nom);
std::string DomaineImplicite(char type, int decimales, char format);
char ModificationDefaut(char type);
std::string NomModification(const std::string& m);  // "" when not one of U R A S
// The record length proposed for a real length: a power of two, never below it.
std::int32_t LongueurProposee(std::int32_t reelle);

// A new line of the table: empty texts, packed zeros, type A with 2 decimals offered.
void InitLigne(TableLignes& t, int n);

// ---- Writing a description -----------------------------------------------------------------
// Replaces the Fic record found at F (0: a new file) and its field lines by the name, the
// per-company letter, the record length and the lines 1..NbLignes of the table, inside the
// update mark. Returns the new Fic record's number. Trees and chainings are left as they are.
std::int32_t EcritSpecification(const std::string& nom, const std::string& dfe,
                                const std::string& longenr, std::int32_t F, TableLignes& t);
// Removes the Fic record at F and its field lines, inside the update mark.
void SupprimeSpecification(std::int32_t F);

// ---- Screens -----------------------------------------------------------------------------------
// The field-line screen from line 1: false when the user went back to the file screen, true
// when he asked for the save. totalDefaut is the run's default total for new A and L lines.
bool EcranLignes(TableLignes& t, const std::string& nomFic, int& totalDefaut);
// The program "ENTREE DE SPECIFICATIONS DE TYPE FICHIER".
void EntFic();

// ---- Listings ----------------------------------------------------------------------------------
// The list of the described files (L: their names); Fermer false leaves the report open.
void EdtListeFic(bool Fermer, std::string& L);
// The description of the file whose Fic record is in the field variables.
void EdtFic(bool Ouvrir);
void EdtFicApp();

// ---- Definition domains ------------------------------------------------------------------------
void EntDomaine(std::string& Code, std::int16_t& TR);
void EdtDomaine();
// A definition file's name: letters, digits, "_" and "-" only; its path, in the system folder.
bool NomDefinitionValide(const std::string& fdd);
std::string CheminDefinition(const std::string& fdd);

}  // namespace ky
