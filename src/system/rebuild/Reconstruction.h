// Rebuild of the indexes of data files from the records themselves, with the compaction of the
// data files (records marked deleted removed) and the re-linking of header/line chains, driven
// by the file dictionary.
//
// Nothing is changed in place: every new file (data file, line file, index) is written beside
// the one it replaces under the same name followed by ".Rcs", flushed to the disk, and only
// then are all of them put in place, one atomic rename each, under a journal: a run stopped at
// any moment leaves each file whole, old or new, and the next rebuild (or the next taking of
// the company) finishes the renames the journal holds, or drops the work files of a run that
// never reached its journal.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "system/dict/Dictionnaire.h"

namespace ky {

// One element of a key description [Var,Pd,Pf], resolved against the file's field lines.
struct ElementCle {
  std::string var;
  int deb = 0;  // position of the field in the record, from 1
  int pd = 1;   // first and last character taken from the field's value, from 1
  int pf = 0;
  bool liste = false;  // a list field: one key per element of its list
  int longListe = 0;   // the list field's stored width
};

// Resolves the key description `lcle` on the field lines of its file. An empty result means
// the description is sound; else it is the message that says why it is not. A primary key may
// hold no list field (one record, one key). At most 20 elements.
std::string DecritCle(const std::string& lcle, const std::vector<DictLigne>& lignes, bool primaire,
                      std::vector<ElementCle>& elements);

// The keys of one record: the pieces of the elements joined in order; a list field multiplies
// the keys by its elements (lists [a,b] then [x,y] give ax, bx, ay, by); an empty list gives
// no key. A key repeated for the same record is given once. `coupes` counts list elements
// longer than their Pf, which are cut.
void ClesEnregistrement(std::string_view rec, const std::vector<ElementCle>& elements,
                        std::vector<std::string>& cles, int* coupes = nullptr);

// Work files put in place together.
class Remplacements {
 public:
  // `journal`: the path of the journal file (one per company folder).
  explicit Remplacements(std::string journal) : journal_(std::move(journal)) {}
  // The new file `travail` will replace `cible`.
  void Ajoute(const std::string& travail, const std::string& cible);
  // Flushes every open file to the disk, writes the journal, renames every work file over its
  // target, removes the journal. Work files must be closed by then.
  void Valide();
  static std::string Travail(const std::string& cible) { return cible + ".Rcs"; }

 private:
  std::string journal_;
  std::vector<std::pair<std::string, std::string>> paires_;
};

// The journal of a company folder: "<folder>Recons.Jnl".
std::string JournalRecons(const std::string& dir_ent);
// Finishes the renames of a journal left by a run stopped after it was written, or removes
// the work files of a run stopped before; the work files listed in `orphelins` (left by such a
// run) are removed too. Returns the number of files put in place. A journal that is not a
// regular file, naming a file outside its own folder or through a link, or a work file that is
// not "<file>.Rcs" beside it, was not written by a rebuild: nothing is done, the anomaly says
// so and `refus` receives the reason.
int RepriseRecons(const std::string& journal, const std::vector<std::string>& orphelins = {},
                  std::string* refus = nullptr);

// What the rebuild writes on its screen, line by line, and its progress counter.
struct SuiviRecons {
  std::function<void(const std::string& couleur, const std::string& texte)> ligne;
  std::function<void(const std::string& texte)> progres;
  std::function<void(const std::string& texte)> morceau;  // on the current line
};

// The rebuild of the chosen data files (names as the record-file service lists them, e.g.
// "01ECRIT.DAT"). Every file is checked first; a file that cannot be rebuilt is left alone
// and its reason is in `refus`. A line file of a chaining is rebuilt with its header file.
// Returns the number of files rebuilt. `app` (may be empty) may compose the keys of trees
// that the dictionary cannot describe: it answers ArbreCompose(T) and ClesArbre(T, Rec, K).
struct ResultatRecons {
  int fichiers = 0;
  std::vector<std::string> refus;
};
ResultatRecons ReconstruitFichiers(const std::vector<std::string>& noms, const SuiviRecons& suivi,
                                   const ObjectRef& app);

// The program: the choice of files, the rebuild, the final notice. Inside the start and end
// notices of updating programs; the company's rebuild mark goes once every declared data file
// was rebuilt.
// Finishes or drops the work of a rebuild stopped in the current company (see RepriseRecons).
int RepriseReconsEntreprise();

void ReConsBA();

// The B-tree viewer: the text of a node's pointers and keys in lines of at most 150
// characters, each cut after the last "|" of its first 150 characters when it has one; the
// print of the declared index Nom into the report already open; the program that chooses the
// index and opens the report.
std::vector<std::string> CoupeTexteNoeud(std::string K);
void EdtBA(std::string& Nom);
void LectBAChoix();

}  // namespace ky
