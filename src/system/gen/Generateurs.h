// The program generators: from the dictionary's description of a data file, program text in
// the applications' own language, written through the generated-text engine (GenCode.h).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ky {

// The declarations of one file: the opening procedure (file, trees, chainings), the record
// codecs and the public variables. A file the dictionary does not describe, or a chaining
// whose other file it does not describe, stops the generation (ArretGeneration).
void DeclarationFichier(const std::string& NomFic);
void DeclarationOuvFich_BArbre(const std::string& NomFic);
void DeclarationChainage(const std::string& NomFic, bool& Premier);
void DeclarationLectEcrFich(const std::string& NomFic);
void DeclarationVarFich(const std::string& NomFic);

// ---- What the entry-program and listing generators read of the dictionary ----------------------
// One element of a list of fields: a field whole (first and last character "_"), or the part of
// it that a key uses.
struct ElemChamp {
  std::string v;                   // the field's variable
  std::string pd = "_", pf = "_";  // first and last character used; "_": the start, the end
  std::int32_t e = 0;              // the field line's record number in Lfic
  bool operator==(const ElemChamp&) const = default;
};
// A field line as the generators use it.
struct LigneGen {
  std::string lf1;   // label, without trailing blanks
  char lf2 = 'A';    // type: A M N D E B L
  int lf3 = 0;       // characters
  int lf4 = 0;       // decimals
  std::string lf5;   // variable
  char lf7 = 'U';    // modification type: U R A S
  char fmt = 'A';    // internal format: I S D for packed amounts
  int longueur = 0;  // characters in the record
};
// A file analysed for a generated program. The screens hold at most 35 fields each: the key
// parts first, then the other fields in file order.
struct AnalyseFichier {
  std::string nfic;                         // the file's name, without trailing blanks
  std::vector<ElemChamp> allF;              // every field, in chain order
  std::map<std::int32_t, LigneGen> lignes;  // the field lines, by record number
  std::string prim;                         // the primary tree
  std::vector<std::string> listSec;         // the secondary trees, in name order
  std::string dVar, tVar;                   // channel variables of the file and primary tree
  std::vector<ElemChamp> keyTrip;           // the primary key's parts
  std::vector<ElemChamp> nonCle;            // the fields that are no whole key part
  std::vector<std::vector<ElemChamp>> ecrans;
  std::vector<ElemChamp> ecr1NC;  // the non-key fields of the first screen
  bool tropDeCles = false;        // 35 key parts or more: one more field on screen 1
  const LigneGen& Ligne(std::int32_t e) const;
};
// Reads the description of `nfic`: its fields and trees, and with `cles` its primary key and
// its screens. A file the dictionary does not describe, without a primary tree or with two, or
// whose key names a variable that is no field of it, stops the generation (ArretGeneration).
AnalyseFichier AnalyseGen(const std::string& nfic, bool cles = true);
// The key parts of tree `nomArbre` over the fields of `a`, each variable once.
std::vector<ElemChamp> LisTrip(const std::string& nomArbre, const AnalyseFichier& a);

// ---- The entry-program generator -----------------------------------------------------------
struct ParamsPs {
  std::string nfic;    // the file
  std::string nprog;   // the procedure's name
  std::string tprog;   // the title the program shows
  std::string codlab;  // the suffix of its labels
};
// The parameters proposed for a file: "Ent" & file, "Entrée Du Fichier " & file, and its first
// and last letters.
ParamsPs ParamsPsDefaut(const std::string& nfic);
// The whole text of the entry program and its consultation procedure, after InitGenCode.
void GenProgrammeSaisie(const ParamsPs& p, const AnalyseFichier& a);
// The menu program: the parameter screen, then the text in the viewer.
void GenPs();

// ---- The listing and CSV export program generator -------------------------------------------
struct ParamsPe {
  std::string nfic;   // the file
  std::string nprog;  // the procedure's name
  bool csv = false;   // a CSV file rather than a printed listing
};
// A label without its ";", for the CSV header.
std::string LibCsv(const std::string& libelle);
// The frame line of the listing (written when the file has a column), the bracket list of the
// numeric columns' variables and the widest of them.
void GenCadre(const AnalyseFichier& a, std::string& totaux, std::string& plusLarge);
// The whole text of the listing or CSV program, after InitGenCode.
void GenProgrammeEdition(const ParamsPe& p, const AnalyseFichier& a);
// The menu program: the parameter screen, then the text in the viewer.
void GenPe();

}  // namespace ky
