// The program generators: from the dictionary's description of a data file, program text in
// the applications' own language, written through the generated-text engine (GenCode.h).
#pragma once

#include <string>

namespace ky {

// The declarations of one file: the opening procedure (file, trees, chainings), the record
// codecs and the public variables. A file the dictionary does not describe, or a chaining
// whose other file it does not describe, stops the generation (ArretGeneration).
void DeclarationFichier(const std::string& NomFic);
void DeclarationOuvFich_BArbre(const std::string& NomFic);
void DeclarationChainage(const std::string& NomFic, bool& Premier);
void DeclarationLectEcrFich(const std::string& NomFic);
void DeclarationVarFich(const std::string& NomFic);

}  // namespace ky
