// The generated-text engine of the program generators: the text is written one line at a
// time, and the indentation of each line follows from the lines written before it (a comment
// heads the instructions under it, 4 columns further right; the body of an If block stands 3
// columns right of it; Else, End If, Wend, Next and End Sub align with their opener; labels
// stand at column 0). The text is the source of the applications' own language, kept as a
// list of lines; the viewer shows it on the terminal and can save it to a file.
//
//   TexteGenere& g = TexteGenere::Get();
//   g.InitGenCode();
//   g.GenInst("Sub EntClient");          // column 0
//   g.GenRem("Marquage", -1, "");        // column 4: "    Rem Marquage"
//   g.GenInst("Call Marquer");           // column 8
//   g.GenRem("Initialisation", -1, "");  // column 4 again
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ky {

// A generation stopped: the dictionary does not describe what the generator needs, or the
// lines asked for contradict the layout rules (an Else without an If). The message is shown
// and the program goes back to the menu; the text written so far stays in the viewer.
class ArretGeneration : public std::runtime_error {
 public:
  ArretGeneration(const std::string& message, const std::string& origine)
      : std::runtime_error(message), origine(origine) {}
  std::string origine;
};

class TexteGenere {
 public:
  static TexteGenere& Get();

  // Empties the text and the line table.
  void InitGenCode();
  // The type of a line: "Etiquette", "IF", "REM", "ELSE", "END IF", "SUB", "FOR", "NEXT",
  // "WHILE", "WEND", "EXIT SUB", "END SUB" or "Inst".
  static std::string TypeInst(const std::string& ligne);
  std::string TypeInstPrec() const;
  int DecalPrec() const;
  // Indentation of the most recent recorded line of that type / identification; ArretGeneration
  // when there is none.
  int RechDecalPrecedent(const std::string& type) const;
  int RechDecalId(const std::string& ident) const;

  void AjoutLigne(const std::string& ligne, const std::string& ident);
  void GenInst(const std::string& ligne);
  void GenRem(const std::string& texte, int decal, const std::string& ident);
  void GenLigneVide();
  void GenTrait(const std::string& c);
  void GenBandeau(const std::string& titre, const std::string& c, const std::string& bas);
  void GenEntete(const std::string& titre, std::string lignes);

  // The text line by line; the first line is empty, as the text starts with a line break.
  const std::vector<std::string>& Lignes() const { return lignes_; }
  // The text as one piece: every line preceded by CR LF.
  std::string Texte() const;
  std::size_t Enregistrees() const { return table_.size() - 1; }

 private:
  TexteGenere();
  struct Entree {
    int decal = 0;
    std::string type, ident;
  };
  int Derivee(bool commentaire) const;
  std::vector<Entree> table_;
  std::vector<std::string> lignes_;
};

// The viewer "Génération de Code": the whole text on the terminal, scrolled with the arrows,
// page keys, Home and End; F2 saves it into the system files folder (GenCode.txt, written to
// a temporary name then renamed) and says where; Esc or F10 closes it.
void VoirTexteGenere(const std::string& titre);
// Saves the text, CP1252 with CR LF line ends, as `chemin`; false when the file could not be
// written (the old file, if any, is then left as it was).
bool EnregistreTexteGenere(const std::string& chemin);
// Shows why a generation stopped.
void MessageArret(const ArretGeneration& e);
// Runs a generation, then shows its text; a generation stopped shows its message first.
// False when it was stopped.
bool Genere(const std::string& titre, const std::function<void()>& generation);

}  // namespace ky
