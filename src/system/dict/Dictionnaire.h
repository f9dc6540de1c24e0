// The file dictionary of the suite: five record files common to every company, in the system
// files directory, that describe the applications' data files (Fic), their field lines (Lfic,
// chained under their file), definition domains (Dom), B-tree indexes with their key lists (Ba)
// and header/line chainings (Chain). The field variables of the five files, the channels and
// tree numbers, their declaration (OuvS), the record codecs, the field-line table of the
// dictionary screens, and the descriptions the applications ship (DictAppli).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "layout/keyed_update.h"
#include "layout/record_layout.h"
#include "platform/base/object.h"
#include "platform/base/text_fit.h"

namespace ky {

// The field variables of the five files, each a text of its field's width.
struct ChampsDict {
  // Fic
  std::string NOMFIC, DFE, LONGENR, PremLfic, DernLfic;
  // Lfic
  std::string LfAr, LfAv, LF1, LF2, LF3, LF4, LF5, LF6, LF7, LfFmt, LfLong, LF10;
  // Dom
  std::string CODOM, NOMDOM, FDD;
  // Ba
  std::string NOMT, NOMD, NATT, LONGCLE, LCLE;
  // Chain
  std::string CHAINL, PNEA, PNES, CHAINE, PPE, PDE;
};

enum class DictFile {
#define KY_FILE(name, length, read, write) name,
#include "system/dict/dict_files.inc"
};
enum class DictIndex {
#define KY_INDEX(name, nature, length, parts) name,
#include "system/dict/dict_files.inc"
};

// The five files and their trees, from the one table of dict_files.inc (the record-layout
// engine's descriptions). A file's name is its file name and gives Lire<name> / Ecrire<name>.
using DictChamp = layout::Field<ChampsDict, std::string>;
using DictFileDesc = layout::FileDesc<DictFile, DictIndex, DictChamp>;
using DictIndexDesc = layout::IndexDesc<DictFile, DictIndex>;
using DictTable = layout::Table<DictFile, DictIndex, ChampsDict, std::string>;
const DictTable& DictLayoutTable();
std::span<const DictFileDesc> DictFiles();
const DictFileDesc& DictDesc(DictFile f);
const DictIndexDesc& DictDesc(DictIndex i);

// The place of every field of the dictionary's records, by the field's name.
struct DictPlace {
#define KY_FIELD(name, pos, width, enc) static constexpr layout::Place name{pos, width};
#include "system/dict/dict_files.inc"
};

// A file's description, as an application ships it. Widths are characters in the record.
struct DictLigne {
  std::string nom;       // LF1
  char type = 'A';       // LF2: A M N D E B L
  int total = 0;         // LF3
  int decimales = 0;     // LF4
  std::string variable;  // LF5
  char format = 'A';     // LfFmt: I S D for packed amounts, A otherwise
  int longueur = 0;      // LfLong
};
struct DictArbre {
  std::string nom;  // NOMT
  char nature = 'P';
  int longCle = 0;
  std::string lcle;  // [[Var,Pd,Pf],...]
};
struct DictFichier {
  std::string nom;  // NOMFIC
  bool parEntreprise = true;
  int longEnr = 0;
  std::vector<DictLigne> lignes;
  std::vector<DictArbre> arbres;
};
struct DictChainage {
  std::string ligne;  // CHAINL
  int pnea = 0, pnes = 0;
  std::string entete;  // CHAINE
  int ppe = 0, pde = 0;
};
struct DictAppli {
  std::vector<DictFichier> fichiers;
  std::vector<DictChainage> chainages;
};

// The ledger's files as its one layout table describes them.
const DictAppli& DictionnaireCg();
// The fixed-assets register's files as its one layout table describes them.
const DictAppli& DictionnaireImmo();

// The dictionary of the process: field variables, channels and tree numbers. The keyed updates
// of a file with a tree (all but Lfic), Cree, Supprime and Modifie, are the record-layout
// engine's: on creation the key's insertion writes the record through the file's write member,
// which leaves it the current record of its channel; a key already taken is shown without its
// trailing blanks.
class Dictionnaire : public layout::KeyedFiles<Dictionnaire, DictTable, &DictLayoutTable> {
 public:
  static constexpr layout::KeyedRules kKeyedRules{true, &TrimBlanksEnd};

  static Dictionnaire& Get();

  ChampsDict c;
  std::int16_t NFFic = 0, NFLfic = 0, NFDom = 0, NFBa = 0, NFChain = 0;
  std::int16_t NBaFic = 0, NBaDom = 0, NBaBa = 0, NBaChain = 0;

  // Declares and opens the five files, their four trees (created empty when missing) and the
  // chaining of Lfic under Fic; every field variable becomes blanks of its width. Appl answers
  // the codec members Lire<file>/Ecrire<file> (AddDictCodecMembers). Then the descriptions the
  // applications ship are written where the dictionary differs from them.
  void OuvS(const ObjectRef& appl);
  // For the company taken by an application (KyDec.NomApp, KyDec.Cp), the files described
  // here that no application ships: each data file (created empty when missing), its trees
  // and the chainings between two of them, as the application's own files are declared.
  // Run by OuvS.
  void DeclareFichiersDecrits();

  // Field variables of one file := blanks of their widths.
  void Blank(DictFile f);
  // The record text of the file's field variables (used length), and back.
  std::string RecordOf(DictFile f) const;
  void FillFrom(DictFile f, std::string_view record);
  // The codecs: record E of the file's channel to its field variables, and back.
  void Lire(DictFile f, std::int32_t E);
  void Ecrire(DictFile f, std::int32_t E);
  std::int16_t Canal(DictFile f) const;

  // The channel of a file, the tree number of an index and the keys of a record text in it.
  std::int16_t NF(DictFile f) const { return Canal(f); }
  std::int16_t NBa(DictIndex i) const;
  static std::vector<std::string> Keys(DictIndex i, std::string_view record);

  // ---- What the dictionary says of one file ---------------------------------------------
  // Finds the Fic record of NOMFIC `nom` (right-trimmed comparison of the stored name); the
  // record is read into the Fic field variables. False when missing.
  bool LitFic(const std::string& nom);
  // The field lines of the Fic record read last, in chain order. A broken chain (a loop or a
  // link out of the file) ends the walk: `ok` says whether it ended normally.
  std::vector<DictLigne> Lignes(bool* ok = nullptr);
  // The Ba records of data file `nomd` (NOMD compared as stored), in NOMT order.
  std::vector<DictArbre> Arbres(const std::string& nomd);
  // Every Chain record, in CHAINL order.
  std::vector<DictChainage> Chainages();

  // Writes the description of a file: its Fic record, its lines, its trees; an existing
  // description of the same file (Fic record, its lines and its Ba records) is replaced.
  void EcritFichier(const DictFichier& f);
  void EcritChainage(const DictChainage& ch);
  // Writes what an application ships where the dictionary differs from it. Returns the
  // number of files and chainings written.
  int Installe(const DictAppli& a);

 private:
  Dictionnaire();
  void SupprimeFichier(const std::string& nom);
  void AjouteLigne(std::int32_t fic, const DictLigne& l);
};

// Adds the codec members Lire<file>/Ecrire<file> of the five files to a member table.
void AddDictCodecMembers(MemberTable& table);

// The field-line table of the dictionary screens: lines 1 to NbLignes, ten columns each
// (column 0 and line 0 hold nothing); columns 3, 4 and 9 hold packed 2-byte integers.
class TableLignes {
 public:
  static constexpr int kMaxLignes = 500;
  static constexpr int kColonnes = 10;

  TableLignes();
  std::string& Cell(int line, int col) { return cells_[line][col]; }
  int NbLignes = 0;

  // The lines of the Fic record read last, in chain order. False when there were more than
  // the table holds: the first kMaxLignes are loaded.
  bool ChargeLignes();
  void LficVersLigne(int n);  // the Lfic field variables into line n
  void LigneVersLfic(int n);  // line n into the Lfic field variables
  std::int32_t CalFinLigne(int n) const;
  // Inserts a copy of line N after it and moves N onto it; Op := "Insertion". False (nothing
  // changed, Op := a message) when the table is full.
  bool InsLigne(int& N, std::string& Op);
  void ListeLignes(std::string& Entete, std::string& Donnees) const;

 private:
  std::vector<std::vector<std::string>> cells_;  // kMaxLignes + 2 lines (the line being added)
};

}  // namespace ky

namespace ky {

// Rules of the B-tree tables and chaining screens, on the field lines of a file.
// The key list proposed for a new tree: one [variable,_,_] per line of type D or A.
std::string ProposeCle(const std::vector<DictLigne>& lignes);
// Checks a key list as the B-tree tables screen does and gives its key length; "" when it is
// sound, else the message shown under the field ("[]" is refused without message: returns
// "[]"). "_" stands for the field's stored width, which also bounds Pd and Pf. A primary tree
// may not use a list field.
std::string VerifieCle(const std::string& lcle, const std::vector<DictLigne>& lignes, bool primaire,
                       int& longCle);
// A position Pd or Pf of a key list's element, as a key list writes it: one to five decimal
// digits into n. False (n unchanged) when the text is not that.
bool PositionCle(const std::string& s, int& n);
// The start positions of the first two fields of type E (the chain pointers), as decimal
// texts, when the chaining is new and both are empty; Ltot the length the fields use.
void PosChainDef(const std::vector<DictLigne>& lignes, bool existe, std::string& p1,
                 std::string& p2, int& ltot);
// Two 3-character pointers of a record of `ltot` characters: each inside the record, in
// order, and not overlapping.
bool PointeursValides(int premier, int second, int ltot);

// The entry screen of the B-tree tables of the data files ("SAISIE DES TABLES B-ARBRES "): one
// Ba record after another, by tree name; the data file of the Fic record read last is proposed.
// Returns when the user leaves the first field (TR: up or page up) or leaves it empty.
void EntBa(std::int16_t& TR);
// The entry screen of the chainings ("SAISIE DES CHAINAGES DE FICHIERS "): one Chain record
// after another, by line-file name, with the pointer positions proposed from the files' field
// lines. Returns as EntBa does.
void EntChain(std::int16_t& TR);

}  // namespace ky
