// KyBa: the disk B-tree indexes of every data file (".Dab" files of 1024-byte blocks) and the
// allocation of data-record numbers. A tree is named by its tree number, the channel that the
// record-file service gave its ".Dab" file (1 to 400). The table of open trees and their
// cursors is shared by every KyBa object of the process.
//
// Status values (StatutBa): 0 found or done, 1 (generic search only) positioned on the next
// greater key, 51 not found, past the end or before the start. Keys come back cut or padded with
// blanks to the tree's key length. Bad arguments (anomalies 1 to 10), tree errors (1 to 36) and
// damaged files end the run on the anomaly road; a tree error or a damaged file first sets
// KyDec.MarqueRecons to "O", since the indexes then have to be rebuilt.
#pragma once

#include <cstdint>
#include <string>

namespace ky {

// Status of a search or a step, as the out parameter Erreurs (and BA's ErBa) carries it.
struct StatutBa {
  enum : std::int16_t {
    Trouve = 0,    // found, or done
    Suivante = 1,  // generic search only: positioned on the next greater key
    Absent = 51,   // not found, past the end or before the start
  };
};

// The engine's tree errors: a structure that breaks the tree or an operation that cannot be on
// it. Each ends the run on the anomaly road with the rebuild mark set (numbers 2, 3 and 8 are
// not used).
enum class ErreurBa : std::int16_t {
  CleExistante = 1,              // insertion: this user key with this record number is there
  PereSansCle = 4,               // sibling choice: the father has no key
  CleInsereeIntrouvable = 5,     // insertion: the new key is not found again for the cursor
  NumeroHorsLimites = 6,         // a 3-character number below 0 or above 16,777,216
  NumeroTropGrand = 7,           // the number 16,777,216, which does not fit 3 characters
  CleDifferente = 9,             // binary search: the key found differs from the one sought
  NombreClesNegatif = 10,        // binary search: a node with a negative key count
  NatureInvalide = 11,           // a node nature other than R, N, U, F
  AllocationSecondaire = 12,     // a record number allocated in a secondary tree
  LiberationSecondaire = 13,     // a record number freed in a secondary tree
  CleTropLongue = 14,            // creation: order below 4 (key length above 332)
  OperationInconnue = 15,        // BA: an operation letter not in its table
  NumeroNul = 16,                // insertion into a secondary tree with record number 0
  PereIntrouvable = 17,          // father search: a leaf reached without meeting the child
  FeuilleNonLue = 18,            // insertion: the block last read is not the leaf found
  FeuilleNonLueGenerique = 19,   // generic search: the same check after a failed search
  SuccesseurDansFeuille = 20,    // successor in a node asked of a leaf
  CurseurSuivant = 21,           // next key: cursor at position 0 outside the root
  CurseurPrecedent = 22,         // previous key: the same
  PredecesseurDansFeuille = 23,  // predecessor in a node asked of a leaf
  SuppressionNumeroNul = 24,     // deletion with record number 0
  SuppressionAbsente = 25,       // deletion: this key with this record number is not there
  SuppressionCurseur = 26,       // deletion: the key under the cursor is another one
  SuppressionCleUnique = 27,     // deletion: one key in the tree, at a position other than 1
  SuppressionHorsFeuille = 28,   // deletion: the key to remove is not in a leaf
  SuppressionRacine = 29,        // deletion: a root of one key, position other than 1
  NouvelleRacine = 30,           // root removal: the new root is neither inner node nor leaf
  RacineTropPleine = 31,         // rebalancing reached a root of more than one key
  FusionFrere = 32,              // merge: the sibling does not hold the minimum of keys
  CleFilsDansPere = 33,          // father search: the child's key found in a father
  LiberationNumero = 34,         // freeing record number 0, or one beyond 3 characters
  FusionPereFeuille = 35,        // merge: the father is a leaf
  NonOuvert = 36,                // the tree is not open
};

// Anomalies of the interface's argument checks, raised before any tree is touched.
enum class AnomalieBa : std::int16_t {
  Creation = 1,     // nature not "P"/"S", tree 0, key length below 1 or empty path
  Ouverture = 2,    // tree 0 or empty path
  Insertion = 3,    // tree 0, empty key or record number below 1
  Lecture = 4,      // exact search on tree 0
  Generique = 5,    // generic search on tree 0
  Suppression = 6,  // tree 0 or empty key
  Premiere = 7,     // first key on tree 0
  Derniere = 8,     // last key on tree 0
  Suivante = 9,     // next key on tree 0
  Precedente = 10,  // previous key on tree 0
};

class KyBa {
 public:
  // ---- Opening ------------------------------------------------------------------------------
  // Declares index F of a data file and opens it, creating it (key length Lc, nature "P" or
  // "S") when missing; NF receives its tree number. An empty PrefEnt receives KyDec.Cp. The
  // file is PrefEnt + F + ".Dab" (F + ".Dab" when E is false) in KyDec.DirFichSyst (S true) or
  // KyDec.DirFich, inside the folder PrefEnt when E is true. An existing file keeps its own
  // key length and nature; it is read (and a damaged one reported) by the tree's first
  // operation, not here. Tuer on a tree so declared needs no sound file: a damaged one is made
  // anew, empty, with Lc and N. This is how an index is rebuilt without reading the old one.
  // NFd, when given, is the channel of the data file the index describes: a missing index of a
  // data file that holds records is no new index but a lost one, and is not made empty (its next
  // insertion would take the number of a record in use): the tree is declared, its first
  // operation other than Tuer reports the damage, and Tuer makes it anew.
  void B_Arbre(bool E, std::string F, std::int16_t Lc, const std::string& N, std::int16_t& NF,
               std::string& PrefEnt, bool S, std::int16_t NFd = 0);
  // True when the index file F of B_Arbre(E, F, ..., PrefEnt, S) is missing while the data file
  // on channel NFd holds records: the indexes are to be rebuilt.
  static bool IndexPerdu(bool E, const std::string& F, const std::string& PrefEnt, bool S,
                         std::int16_t NFd);
  void OuvT(std::int16_t NBa, const std::string& N);  // anomaly 2: tree 0 or empty path
  // Creates an empty tree file; anomaly 1: nature not "P"/"S", tree 0, key length < 1 or
  // empty path; tree error 14: key length above 332.
  void Cre(std::int16_t NBa, std::int16_t Lc, const std::string& NATURE,
           const std::string& NOMTABLE);
  void Tuer(std::int16_t NBa);  // empties the tree; numbering starts again at 1
  // While set, B_Arbre declares an index (its tree number and path) without opening it: the
  // index rebuild declares every index of an application this way, so that a damaged file is
  // never read, and opens each one once it has been written anew.
  static void DeclarationSeule(bool oui);
  static bool DeclarationSeule();

  // ---- Bare tree operations (no data record touched) ------------------------------------------
  // Inserts Cle for NoEnr (a primary tree allocates NoEnr and returns it). Cle is not changed.
  void Ins(std::int16_t NBa, const std::string& Cle, std::int32_t& NoEnr);
  // Inserts Cle for record E in any tree, a primary one included, allocating nothing: the
  // rebuild refills an emptied primary tree with records 1 to n in order, one key each, which
  // leaves the next number at n + 1 and no free number.
  void InsNo(std::int16_t NBa, const std::string& Cle, std::int32_t E);
  // Exact search: NoEnr = the smallest record number of the user key Cle.
  void Lect(std::int16_t NBa, const std::string& Cle, std::int32_t& NoEnr, std::int16_t& Erreurs);
  // Generic search of the prefix Cle: Cle returns the key reached.
  void RGen(std::int16_t NBa, std::string& Cle, std::int32_t& NoEnr, std::int16_t& Erreurs);
  void Prem(std::int16_t NBa, std::string& Cle, std::int32_t& NoEnr, std::int16_t& Erreurs);
  void Dern(std::int16_t NBa, std::string& Cle, std::int32_t& NoEnr, std::int16_t& Erreurs);
  void Suiv(std::int16_t NBa, std::string& Cle, std::int32_t& NoEnr, std::int16_t& Erreurs);
  void Prec(std::int16_t NBa, std::string& Cle, std::int32_t& NoEnr, std::int16_t& Erreurs);
  // Removes the entry (Cle, E); a primary tree frees E. Tree error 25 when it is not there.
  void Sup(std::int16_t NBa, const std::string& Cle, std::int32_t E);

  // ---- Keyed operations with the data file (NFd 0: the data file is not touched) --------------
  // Primary tree: allocates E, then writes the application's record E (EcrireEnr).
  void InsP(std::int16_t NBa, const std::string& Cle, std::int16_t NFd, std::int32_t& E);
  void InsS(std::int16_t NBa, const std::string& Cle, std::int32_t E);
  // Primary tree: frees E, then overwrites record E with "*SUP*" padded with blanks.
  void SupP(std::int16_t NBa, const std::string& Cle, std::int32_t E, std::int16_t NFd);
  void SupS(std::int16_t NBa, const std::string& Cle, std::int32_t E);
  // A modification that never leaves the record marked deleted: the key changes in the tree
  // (when it changes), then the application's record E is written once. The number is kept,
  // except when the tree held this one entry: emptying a tree starts its numbering again, so
  // E receives the new number, the record is written there and only then is the old one
  // marked "*SUP*".
  void ModifP(std::int16_t NBa, const std::string& AncCle, const std::string& NouvCle,
              std::int16_t NFd, std::int32_t& E);
  void ModifS(std::int16_t NBa, const std::string& AncCle, const std::string& NouvCle,
              std::int32_t E);
  void LectCle(std::int16_t NBa, const std::string& Cle, std::int16_t NFd, bool& Trouv);
  void PremCle(std::int16_t NBa, std::int16_t NFd, bool& Trouv, std::string& Cle);
  void DernCle(std::int16_t NBa, std::int16_t NFd, bool& Trouv, std::string& Cle);
  void SuivCle(std::int16_t NBa, std::int16_t NFd, bool& Trouv, std::string& Cle);
  void PreCle(std::int16_t NBa, std::int16_t NFd, bool& Trouv, std::string& Cle);
  // Trouv: the key reached begins with Cle; Supr: positioned on the next greater key.
  void RGenCle(std::int16_t NBa, std::string& Cle, std::int16_t NFd, bool& Trouv, bool& Supr);
  // The last entry whose key, on Cle's length, is not greater than Cle.
  void RGenDCle(std::int16_t NBa, std::string& Cle, std::int16_t NFd, bool& Exist, bool& Infr);
  // LEnr = bracket list of the record numbers of the entries whose key begins with Cle, in
  // key order: decimal texts, or reduced-number codes when Red is true.
  void ListeHomonymeCle(std::int16_t NBa, const std::string& Cle, std::string& LEnr, bool Red);
  void ListeHomonymeCleR(std::int16_t NBa, const std::string& Cle, std::string& LEnr);

  // ---- The dispatcher ---------------------------------------------------------------------------
  // One operation letter on one tree: "C" create, "O" open, "I" insert, "S" exact search,
  // "G" generic search (eL = prefix length), "F" first, "L" last, "N" next, "P" previous,
  // "D" delete, "T" empty, "J" insert with the given number; any other letter is tree error 15.
  void BA(const std::string& Fonct, std::int16_t eNF, std::string& eC, std::int32_t& eNEC,
          std::int16_t eL, const std::string& eNAT, const std::string& eNOMT, std::int16_t& ErBa);
  // Reports tree error E on the anomaly road.
  [[noreturn]] void Erreur(std::int16_t E);

  // ---- The viewer's dump ------------------------------------------------------------------------
  // LDG: [1024, key length, 3, nature, order, levels, keys, nodes, root]; LNL: the free-node
  // chain; LDL: one element per free-record block. Leaves the cursor on the first key.
  void LectBAGlob(std::int16_t NFB, std::string& LDG, std::string& LNL, std::string& LDL);
  // LN: every node, level by level from the root, each level from left to right.
  void LectNoeudsBA(std::int16_t NFB, std::string& LN);

  // ---- Measures -------------------------------------------------------------------------------
  // Block reads and writes the engine asked of the record-file service since the start.
  static std::uint64_t LecturesBlocs();
  static std::uint64_t EcrituresBlocs();
};

}  // namespace ky
