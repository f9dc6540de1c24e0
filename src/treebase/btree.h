// Inside of the B-tree engine: the geometry of a tree, node texts decoded for editing, the
// table of open trees and the engine that runs one operation at a time on one of them.
// The byte layout of a ".Dab" file is described once, at the top of btree_format.cpp.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "treebase/KyBa.h"

namespace ky {
class RecordFileService;
}

namespace ky::treebase {

inline constexpr int kBloc = 1024;                // one block of a ".Dab" file
inline constexpr int kLcMax = 332;                // longest key: order 4
inline constexpr std::int32_t kNoMax = 16777215;  // largest 3-character number
inline constexpr int kMaxArbres = 400;            // tree numbers 1 .. 400

// Order of a tree of key length lc: the largest even number of pointers whose node fits one
// block with its descriptor; below 4 the key is too long.
int OrdreArbre(int lc);

// Positions inside a node of a tree (0-based offsets of the 1024-byte block).
struct Geometrie {
  int lc = 0;  // key length
  int m = 0;   // order
  int k = 0;   // width of one stored key with its right pointer: lc + 6
  int l = 0;   // length of the key-and-pointer area: k * (m - 1) + 3
  void Fixe(int key_length, int order) {
    lc = key_length;
    m = order;
    k = lc + 6;
    l = k * (m - 1) + 3;
  }
  int Cle(int i) const { return k * (i - 1) + 3; }  // key i, from 1
  int Ptr(int i) const { return k * i; }            // pointer i, from 0
  int Sk() const { return lc + 3; }                 // width of a stored key
  int MinCles() const { return m / 2 - 1; }         // fewest keys outside the root
  int CapEnr() const { return l / 3; }              // numbers in a free-record block
};

using Tampon = std::array<char, kBloc>;

inline std::uint32_t Lit3(const char* p) {
  auto b = reinterpret_cast<const unsigned char*>(p);
  return (std::uint32_t{b[0]} << 16) | (std::uint32_t{b[1]} << 8) | b[2];
}
inline void Ecrit3(char* p, std::uint32_t x) {
  p[0] = static_cast<char>((x >> 16) & 0xFF);
  p[1] = static_cast<char>((x >> 8) & 0xFF);
  p[2] = static_cast<char>(x & 0xFF);
}

// The key order of the suite (unsigned codes, a prefix first), on texts of equal length.
inline int Compare(std::string_view a, std::string_view b) { return a.compare(b); }

// The same order on two texts of n bytes each, eight bytes at a time (read as numbers whose
// first byte weighs most) where the machine allows it: a search compares keys that share long
// prefixes (an account number, a date), at every node of its road. Texts of eight bytes or
// more end on their last eight, which overlap bytes already found equal.
inline int CompareN(const char* a, const char* b, std::size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    if (n >= 8) {
      const char* const fa = a + (n - 8);
      const char* const fb = b + (n - 8);
      std::uint64_t x, y;
      for (; n >= 8; a += 8, b += 8, n -= 8) {
        std::memcpy(&x, a, 8);
        std::memcpy(&y, b, 8);
        if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
      }
      if (n == 0) return 0;
      std::memcpy(&x, fa, 8);
      std::memcpy(&y, fb, 8);
      if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
      return 0;
    }
  }
  for (; n > 0; ++a, ++b, --n) {
    if (*a != *b) return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b) ? -1 : 1;
  }
  return 0;
}

// Room for the stored keys of an overfull node (M keys) of any key length: at most 1340
// bytes (key length 332, order 4), and for its M + 1 pointers (order 144 at key length 1).
inline constexpr int kCapCles = 1408;
inline constexpr int kCapPtrs = 148;

// The stored keys of a node, end to end in one buffer: a decoded node costs no allocation.
// Every key of a node has the width of the first one given.
class Cles {
 public:
  int size() const { return n_; }
  bool empty() const { return n_ == 0; }
  std::string_view operator[](int i) const {
    return {buf_.data() + static_cast<std::ptrdiff_t>(i) * sk_, static_cast<size_t>(sk_)};
  }
  std::string_view front() const { return (*this)[0]; }
  // Replaces key i (from 0).
  void Pose(int i, std::string_view k);
  void push_back(std::string_view k) { Insere(n_, k); }
  // Puts k before key i (from 0); the keys from i move one place.
  void Insere(int i, std::string_view k);
  void Retire(int i);
  // Appends keys [from, to) of src.
  void Ajoute(const Cles& src, int from, int to);
  // The n keys of width sk found every `pas` bytes from p, in place of what it held.
  void Remplit(const char* p, int pas, int n, int sk);

 private:
  void Largeur(std::size_t sk);
  int n_ = 0;
  int sk_ = 0;
  std::array<char, kCapCles> buf_;
};

// The pointers of a node, in place.
class Pointeurs {
 public:
  Pointeurs() = default;
  Pointeurs(std::initializer_list<std::uint32_t> l) { *this = l; }
  Pointeurs& operator=(std::initializer_list<std::uint32_t> l);
  int size() const { return n_; }
  std::uint32_t& operator[](int i) { return v_[static_cast<size_t>(i)]; }
  std::uint32_t operator[](int i) const { return v_[static_cast<size_t>(i)]; }
  std::uint32_t front() const { return v_[0]; }
  void clear() { n_ = 0; }
  void push_back(std::uint32_t p) {
    if (n_ < kCapPtrs)
      v_[static_cast<size_t>(n_++)] = p;
    else
      Insere(n_, p);  // refused there
  }
  void Insere(int i, std::uint32_t p);
  void Retire(int i);
  void Ajoute(const Pointeurs& src, int from, int to);

 private:
  int n_ = 0;
  std::array<std::uint32_t, kCapPtrs> v_;
};

// A node decoded for editing. cles holds stored keys (key + 3-character record number);
// ptrs holds one more pointer than keys. An overfull copy holds M keys; it is never written.
struct Noeud {
  std::uint32_t nea = 0;
  char nat = ' ';
  Cles cles;
  Pointeurs ptrs{0};
  int Nc() const { return cles.size(); }
  bool EstFeuille() const { return nat == 'U' || nat == 'F'; }
  bool EstRacine() const { return nat == 'U' || nat == 'R'; }
  // Inserts stored key c at position i (from 1) with right pointer p.
  void Insere(int i, std::string_view c, std::uint32_t p);
  // Removes key i and the pointer to its right.
  void Supprime(int i);
};

// An empty node of that nature, without even its first pointer: filled by Tranche.
Noeud Neuf(char nat);
// Appends to out the slice of keys [from, to) of n with the pointers [from, to] around them.
void Tranche(const Noeud& n, int from, int to, Noeud& out);

// What a node's nature byte says: a node at all, a root, a leaf ("R" root with children, "N"
// inner node, "U" root that is a leaf, "F" leaf).
inline constexpr unsigned kNoeud = 1, kRacine = 2, kFeuille = 4;
inline constexpr std::array<std::uint8_t, 256> kNatures = [] {
  std::array<std::uint8_t, 256> t{};
  t['R'] = kNoeud | kRacine;
  t['N'] = kNoeud;
  t['U'] = kNoeud | kRacine | kFeuille;
  t['F'] = kNoeud | kFeuille;
  return t;
}();

// A node read in place, for searching without copying its keys. Checked when read.
struct Vue {
  const char* p = nullptr;
  const Geometrie* g = nullptr;
  int nc = 0;
  char nat = 0;
  std::string_view Cle(int i) const { return {p + g->Cle(i), static_cast<size_t>(g->Sk())}; }
  std::uint32_t Ptr(int i) const { return Lit3(p + g->Ptr(i)); }
  std::int32_t Enr(int i) const { return static_cast<std::int32_t>(Lit3(p + g->Cle(i) + g->lc)); }
  bool Feuille() const { return nat == 'U' || nat == 'F'; }
  bool Racine() const { return nat == 'U' || nat == 'R'; }
};

// Decodes the node part of a block (descriptor, keys, pointers); the caller has checked it.
Noeud DecodeNoeud(const Vue& v);
// Node text: keys and pointers, NUL up to the descriptor, the descriptor, spaces.
void EncodeNoeud(const Geometrie& g, const Noeud& n, Tampon& out);
void EncodeNoeud(const Geometrie& g, const Noeud& n, char* out);
// In the node text at p (nc keys, room for one more): stored key sk becomes key i, with ptr
// its right pointer; the keys and pointers from i move one place right.
void DecaleEtPose(const Geometrie& g, char* p, int nc, int i, std::string_view sk,
                  std::uint32_t ptr);
// A free block: NUL up to the descriptor, the chain link, nature NUL, count 0, spaces.
void EncodeLibre(const Geometrie& g, std::uint32_t nea, Tampon& out);

// Header values (block 1).
struct Entete {
  std::int32_t lc = 0;
  char nature = ' ';
  std::int32_t ordre = 0;
  std::int32_t niveaux = 0;
  std::int32_t cles = 0;
  std::int32_t noeuds = 0;
  std::int32_t racine = 0;
  std::int32_t tete_noeuds = 0;
  std::int32_t tete_enr = 0;
};
void EncodeEntete(const Entete& e, Tampon& out);
// The 4-byte packed real (MKS) of a whole number below 2^24, exactly as KyNbCh::MKS gives it.
void PackEntierS(std::uint32_t v, char* out);
// out holds the header of `old`: only the fields that differ in `now` are packed again.
void EncodeEnteteDiff(const Entete& old, const Entete& now, Tampon& out);
// The same on the header block where it lies.
void EncodeEnteteDiff(const Entete& old, const Entete& now, char* out);
// Reads positions 5 to 37; returns an empty text when the header is sound for a file of
// nb_blocs blocks, else what is wrong with it.
std::string DecodeEntete(const Tampon& b, std::int32_t nb_blocs, Entete& e);

// Per-tree values kept between calls (the table of open trees).
struct EtatArbre {
  std::int32_t long_bloc = 0;  // 1024 while open
  Entete h;
  std::uint32_t cur_bloc = 0;  // cursor: block and position of the current key
  std::int32_t cur_pos = 0;
  std::int32_t nb_blocs = 0;  // blocks in the file, as far as the engine knows
};

// A tree error (1 .. 36) or a damaged file met by the engine; caught by the dispatcher,
// which sends it down the anomaly road.
struct ErreurArbre {
  int numero = 0;         // tree error, or 0 for damage
  std::string message;    // damage: what was found
  std::int32_t bloc = 0;  // damage: where
};

// The answers of the exact searches of one tree inside an update (btree_answers.cpp): keys of
// up to kPlusLongue bytes with the record found (0: none) and the cursor on it, found by open
// addressing, one look in the table (the key lies in its entry). An entry holds an answer only
// while it bears the table's current mark: emptying the table takes a new mark, not a pass over
// its entries, since a tree that posting writes at every movement loses its answers as often.
class Reponses {
 public:
  static constexpr std::size_t kPlusLongue = 40;
  static constexpr std::size_t kMax = 100000;   // beyond, the table starts again
  static constexpr std::size_t kPetite = 1024;  // the smallest table
  static constexpr std::size_t kGarde = 8192;   // the largest kept when emptied, however empty
  struct Entree {
    std::uint32_t marque = 0;   // the table's mark when put; any other: free
    std::uint8_t longueur = 0;  // key length + 1
    char cle[kPlusLongue] = {};
    std::int32_t e = 0;
    std::uint32_t bloc = 0;
    std::int32_t pos = 0;
  };
  std::size_t Taille() const { return nombre_; }
  void Vide();
  const Entree* Cherche(std::string_view key) const;
  void Pose(std::string_view key, std::int32_t e, std::uint32_t bloc, std::int32_t pos);
  std::uint64_t generation = 0;  // the record-file service's, when the answers were put

 private:
  static std::size_t Hash(std::string_view key);
  void Agrandit();
  std::vector<Entree> entrees_;
  std::size_t nombre_ = 0;
  std::uint32_t marque_ = 1;  // never 0, the mark of an entry never put
};

class Moteur {
 public:
  static Moteur& Instance();

  // A walk's step of tree nf that stays inside the checked leaf the memo holds: the next (or
  // previous) key of that leaf, as NBa (PBA) would give it, without loading the tree's state.
  // False when the step needs the whole road (the cursor elsewhere, at the leaf's end, the
  // memo not this leaf or taken before the files may have changed).
  bool PasDansFeuille(std::int16_t nf, bool suivant, std::string& cle, std::int32_t& e,
                      std::int16_t& erba);

  // Inside an update, an exact search of tree nf answered from what the engine kept since it
  // last wrote the tree: e and erba as the search gives them, the tree's cursor on the key
  // found, and `rendue` (when given) the key as the search leaves it. False when the engine
  // must search.
  bool ReponseConnue(std::int16_t nf, const std::string& cle, std::int32_t& e, std::int16_t& erba,
                     std::string* rendue = nullptr);

  // The dispatcher: one operation on one tree (see KyBa::BA).
  void BA(const std::string& fonct, std::int16_t nf, std::string& cle, std::int32_t& nec,
          std::int16_t l, const std::string& nat, const std::string& chemin, std::int16_t& erba);

  // The same for an operation whose caller keeps its key ('I', 'J', 'S', 'D'): nothing is
  // given back in it, and it is not copied first.
  void BA(char f, std::int16_t nf, const std::string& cle, std::int32_t& nec, std::int16_t& erba);

  // A tree declared for a program without reading its file: it is opened by its first
  // operation. Emptying it (function "T") then needs no sound file: when the file cannot be
  // opened, it is made anew with the key length and nature given here. A program that rebuilds
  // indexes declares them so and empties them, never reading a damaged file.
  // `absent`: the file is missing while its data file holds records; every operation but
  // emptying reports the damage, without making the file.
  void Declare(std::int16_t nf, const std::string& chemin, std::int16_t lc, char nature,
               bool absent = false);

  // Read-only views used by the viewer's dump and the checker. The tree must be open (a tree
  // only declared is opened here).
  const EtatArbre& Etat(std::int16_t nf);
  Geometrie Geo(std::int16_t nf);
  void LireBlocBrut(std::int16_t nf, std::uint32_t b, Tampon& t);

  // Counts of block reads and writes asked of the record-file service by the engine.
  std::uint64_t lectures = 0, ecritures = 0;

  RecordFileService& Fic();

 private:
  Moteur();
  // The dispatcher's work once the answers kept and the walk's step inside a leaf have been
  // tried; the key is given back in `rendue` when one is given.
  void Opere(char f, std::int16_t nf, std::string_view cle, std::string* rendue, std::int32_t& nec,
             std::int16_t l, const std::string& nat, const std::string& chemin, std::int16_t& erba);
  // ---- working state of the operation under way ----
  std::int16_t nf_ = 0;
  EtatArbre w_;
  Geometrie g_;
  std::string cle_;
  std::int32_t enr_ = 0;
  std::uint32_t bloc_tampon_ = 0;  // block last read
  // The last block read or written, as it is on disk: a walk reads the same leaf again and
  // again. Every write of the engine goes through Ecrire, which keeps it exact; opening or
  // creating a tree forgets it.
  std::int16_t memo_nf_ = 0;
  bool dg_valide_ = false;  // the last header packed, to pack only the fields that change
  // Per tree, the header this engine last wrote whole or changed in place, while its block
  // holds it: taken again at the service's next Generation or when the tree is opened, made or
  // declared anew.
  struct EnteteEcrite {
    bool valide = false;
    std::uint64_t gen = 0;
    Entete h;
  };
  std::array<EnteteEcrite, kMaxArbres + 1> dg_ecrits_{};
  Entete dg_h_;
  Tampon dg_t_;
  std::uint32_t memo_bloc_ = 0;
  std::uint64_t memo_gen_ = 0;  // the record-file service's Generation when the memo was taken
  Tampon memo_;
  // True when the memo holds block b of the tree under way, taken since the files last may
  // have changed behind the engine (a channel closed, reopened or emptied, an update begun or
  // ended): a file replaced meanwhile is read again.
  bool MemoDe(std::uint32_t b) const;
  // The memo holds a node that passed the full check (key order, distinct pointers): a walk
  // that stays on one leaf checks it once, not at every step.
  bool memo_sain_ = false;
  // Inside an update the company's files are this process's alone, so a node that passed the
  // full check keeps its keys in order until the engine writes it again: the check is not
  // repeated at every read. Slots hold (tree << 32 | block) + 1, one per hash position (a
  // collision only means checking again); the table is emptied when the update ends or when
  // the record-file service reports that blocks may have changed behind it (Generation).
  static constexpr std::size_t kSains = 8192;
  std::array<std::uint64_t, kSains> sains_{};
  std::size_t nb_sains_ = 0;
  std::uint64_t sains_gen_ = 0;
  bool Sain(std::uint32_t b);
  // Notes block b as checked; `du_service`: the bytes checked are the record-file service's
  // copy (just read from it or written through it), which then keeps the mark too.
  void MarqueSain(std::uint32_t b, bool du_service);
  void OublieSain(std::uint32_t b);
  void OublieSains();
  std::array<EtatArbre, kMaxArbres + 1> table_;
  // ---- answers of exact searches (btree_answers.cpp) ----
  std::array<Reponses, kMaxArbres + 1> reponses_;
  void RetientReponse(std::int16_t nf, const std::string& cle, std::int32_t e);
  void OublieReponses(std::int16_t nf);
  std::array<std::string, kMaxArbres + 1> chemins_;  // path of each tree's file
  struct Differe {
    bool actif = false;  // declared, not opened yet
    std::int16_t lc = 0;
    char nature = ' ';
    bool absent = false;  // the file is lost: only emptying it makes it anew
  };
  std::array<Differe, kMaxArbres + 1> differes_;

  // ---- blocks (btree_format.cpp) ----
  // True when t was read from the record-file service, false when it is the engine's memo.
  bool Lire(std::uint32_t b, Tampon& t);
  void Ecrire(std::uint32_t b, const Tampon& t);
  // Inside an update, block b held back where the record-file service keeps it, for a change
  // made at once in place (counted as a write); nullptr when it must go through Ecrire.
  char* EcrireEnPlace(std::uint32_t b);
  // Reads block b as a tree node and checks it; depth is its level from the root (1), or 0
  // when not known. A node that breaks the format is reported as damage.
  Vue LireVue(std::uint32_t b, Tampon& t, int depth = 0);
  // Damage when b cannot be a node of the tree at that depth.
  void VerifieAdresse(std::uint32_t b, int depth) {
    if (b < 2 || b > static_cast<std::uint32_t>(w_.nb_blocs) || depth > w_.h.niveaux) [[unlikely]]
      AdresseInvalide(b);
  }
  [[noreturn]] void AdresseInvalide(std::uint32_t b);
  Noeud LireNoeud(std::uint32_t b, int depth = 0);
  // The same, over the engine's copy of the last block read: valid until the next read or
  // write. The walk's steps, which read the same leaf again and again, use it.
  Vue LireVueMemo(std::uint32_t b);
  // The same for a search that goes down the tree and keeps nothing of a node once it has
  // chosen the child: a block the record-file service holds in memory is read where it lies
  // (valid until the next call of the service), else into t.
  Vue LireVueDescente(std::uint32_t b, Tampon& t, int depth);
  // `verifie`: the record-file service knows the bytes at p as checked; `du_service`: they are
  // the service's copy, which keeps the mark of a check made here. The descriptor and the
  // node's level are checked at every read (cheap, and the level depends on the road taken);
  // the keys and pointers only when the bytes are not known as checked since they last changed.
  Vue Verifie(std::uint32_t b, const char* p, int depth, bool verifie = false,
              bool du_service = false) {
    Vue v;
    v.p = p;
    v.g = &g_;
    v.nat = p[g_.l + 3];
    const std::uint32_t nc = Lit3(p + g_.l + 4);
    v.nc = static_cast<int>(nc);
    const unsigned nature = kNatures[static_cast<unsigned char>(v.nat)];
    const unsigned attendue =
        kNoeud | (depth == 1 ? kRacine : 0u) | (depth == w_.h.niveaux ? kFeuille : 0u);
    if ((depth > 0 ? nature != attendue : (nature & kNoeud) == 0) ||
        nc - 1 >= static_cast<std::uint32_t>(g_.m - 1)) [[unlikely]] {
      DescripteurInvalide(b, v);
    }
    if (!verifie && !(memo_sain_ && MemoDe(b)) && !Sain(b)) VerifieCles(b, v, du_service);
    return v;
  }
  // The damage found in the descriptor of node b (its nature, its count of keys, else its
  // level).
  [[noreturn]] void DescripteurInvalide(std::uint32_t b, const Vue& v);
  // The full check of a node's keys and pointers, then its mark.
  void VerifieCles(std::uint32_t b, const Vue& v, bool du_service);
  // A walk's step: the stored key reached (user key cle, record e) must come strictly after
  // (suivant) or before the stored key avant that the cursor was on, else the tree is damaged.
  void VerifiePas(const std::string& avant, const std::string& cle, std::int32_t e, bool suivant,
                  std::uint32_t b);
  // A walk's step down from inner node `via` to leaf `feuille`: the search for the key reached
  // must pass through `via` and end on that leaf, else the leaf hangs under two fathers and the
  // walk would skip the keys between them.
  void VerifieChemin(const std::string& cle, std::int32_t e, std::uint32_t via,
                     std::uint32_t feuille);
  void EcrireNoeud(std::uint32_t b, const Noeud& n);
  void EcritDG();
  [[noreturn]] void Erreur(ErreurBa n);
  [[noreturn]] void Endommage(const std::string& quoi, std::uint32_t b);
  std::string CleStockee(const std::string& user, std::int32_t e);
  // The same into out, whose room is kept from call to call.
  void CleStockee(std::string_view user, std::int32_t e, std::string& out);
  // Texts of the insertion kept from one call to the next, so that a key costs no allocation:
  // the stored key, and the key its search works on.
  std::string ins_cle_, ins_cherche_;
  void VerifieNo(std::int64_t x);

  // ---- table (btree_table.cpp) ----
  void Ouvre();
  // Opens the declared tree nf_ before its first operation; `vider`: the operation empties it.
  void OuvreDiffere(bool vider);
  void CreeBA();

  // ---- allocation (btree_alloc.cpp) ----
  std::int32_t AllocEnr();
  std::int32_t ProchainEnr();  // the number AllocEnr would give, nothing changed
  void SupEnr(std::int32_t e);
  std::uint32_t AllocNoeud();
  void SupNoeud(std::uint32_t e);

  // ---- search and walk (btree_search.cpp) ----
  struct Resultat {
    std::int32_t e = 0;   // record number, 0 none
    std::uint32_t b = 0;  // not found: leaf where the key would go
    int pos = 0;          // not found: position in that leaf
    // Not found: leaf b as the search read and checked it, where the record-file service holds
    // it (valid until the service is next called); p is null when it was read into a copy.
    Vue feuille;
  };
  Resultat SBA(std::string& cle, int lc);
  bool GBA(std::string& cle, int lc, std::int32_t& e);
  void Extremite(bool premiere, std::string& cle, std::int32_t& e);
  void FBA(std::string& cle, std::int32_t& e);
  void LBA(std::string& cle, std::int32_t& e);
  void NBa(std::string& cle, std::int32_t& e);
  void PBA(std::string& cle, std::int32_t& e);
  struct Pere {
    std::uint32_t bloc = 0;
    int ppere = 0;
    Noeud n;              // decoded when asked for
    bool decode = false;  // n holds the father (t may not)
    Tampon t;             // the father's block as read
    int nc = 0;
    char nat = 0;
    int Nc() const { return decode ? n.Nc() : nc; }
    std::uint32_t Ptr(const Geometrie& g, int i) const {
      return decode ? n.ptrs[i] : Lit3(t.data() + g.Ptr(i));
    }
    std::string_view Cle(const Geometrie& g, int i) const {  // key i, from 1
      return decode ? n.cles[i - 1] : std::string_view(t.data() + g.Cle(i), g.Sk());
    }
    Vue V(const Geometrie& g) const {
      Vue v;
      v.p = t.data();
      v.g = &g;
      v.nc = nc;
      v.nat = nat;
      return v;
    }
  };
  // The father of node fils, found by descending with kf, a whole stored key of fils.
  Pere ClePere(std::string_view kf, std::uint32_t fils, bool decode = true);
  // The road of the last search SBA made to a leaf: per level (1 the root) the block read and
  // the place of the pointer followed (pointer pos - 1; at the leaf, where the key goes). An
  // insertion takes a full node's father from it rather than from a new descent.
  struct Etape {
    std::uint32_t bloc = 0;
    int pos = 0;
  };
  std::array<Etape, 66> chemin_{};
  int chemin_n_ = 0;  // levels on the road; 0: none
  // The father of node fils at level niveau, read where the road of the last search says, when
  // it still names fils there with kf between its keys around that pointer; else as ClePere
  // finds it. Not decoded.
  Pere PereDe(std::string_view kf, std::uint32_t fils, int niveau);
  // Inside an update, per tree, the leaf the last descent reached, with the keys that bound it:
  // every key of the tree strictly between them lies in that leaf, and a search whose key lies
  // strictly between them on its length would come down the same road, so it starts there.
  // What a bound is: the separator around the road nearest the leaf (copied), the tree's end
  // (no separator on that side), or the leaf's own outer key (read with the leaf when used,
  // when the nearest separator is not kept). A hint holds while no node of the tree moves a key
  // between nodes: it goes with a split, a rotation, a merge, any deletion, an emptying, an
  // opening, a read from the disk of its leaf, an error, and the update's end (Generation).
  // The leaf is read again as any node is, where the record-file service holds it, and checked.
  enum class Borne : std::uint8_t { Feuille, Separateur, Fin };
  struct Indice {
    std::uint32_t feuille = 0;  // 0: none
    std::uint64_t gen = 0;      // the record-file service's Generation when taken
    std::int32_t niveaux = 0;   // the tree's levels then
    Borne bas = Borne::Feuille, haut = Borne::Feuille;
    bool haut_pere = false;          // max holds the father's separator on the right
    std::array<Etape, 16> chemin{};  // the road down to the leaf, levels 1 .. niveaux - 1
    std::array<char, kLcMax + 3 + 8> min{}, max{};  // the separators, stored keys
  };
  std::array<Indice, kMaxArbres + 1> indices_{};
  void OublieIndice(std::int16_t nf) {
    if (nf >= 1 && nf <= kMaxArbres) indices_[static_cast<std::size_t>(nf)].feuille = 0;
  }
  // Inside an update, per tree, a copy of its root as last read and checked while the root is an
  // inner node: every descent starts there, and the root changes only when a child splits,
  // takes a rotation or merges. Dropped at every write of that block by the engine, at a read of
  // it from the service, when the tree is opened, made, emptied or declared anew, on an error,
  // and at the update's end (Generation).
  struct Racine {
    std::uint32_t bloc = 0;  // 0: none
    std::uint64_t gen = 0;
    std::int32_t niveaux = 0;
    Tampon t;
  };
  std::array<Racine, kMaxArbres + 1> racines_{};
  void OublieRacine(std::int16_t nf) {
    if (nf >= 1 && nf <= kMaxArbres) racines_[static_cast<std::size_t>(nf)].bloc = 0;
  }
  void OublieRacineSi(std::uint32_t b) {
    Racine& r = racines_[static_cast<std::size_t>(nf_)];
    if (r.bloc == b) r.bloc = 0;
  }
  // False when a separator kept by hint x leaves k outside the leaf, on k's length.
  static bool DansBornes(const Indice& x, std::string_view k) {
    const std::size_t n = k.size();
    return (x.bas != Borne::Separateur || CompareN(x.min.data(), k.data(), n) < 0) &&
           (x.haut != Borne::Separateur || CompareN(x.max.data(), k.data(), n) > 0);
  }
  // The search of k in the hinted leaf of the tree under way, read and checked, when k lies
  // strictly inside its bounds on k's length: r as the descent would give it, the road to the
  // leaf the descent's. False when the descent must be made.
  bool DepuisIndice(std::string_view k, Resultat& r);
  // The leaf just reached by a descent of depth levels becomes the tree's hint; gauche (droite):
  // the road left the first (last) pointer of a node above the father.
  void RetientIndice(std::uint32_t feuille, int depth, bool gauche, bool droite);
  // The answer of a search that reached leaf b, read as v, at depth: the entry found, or the
  // place the key would take (with the leaf's view when v lies in a block kept by the service,
  // vueGardee, not in the caller's buffer).
  void RepondFeuille(std::uint32_t b, const Vue& v, std::string_view k, int depth, bool vueGardee,
                     Resultat& r);
  // Successor of the last key of a leaf / predecessor of its first key: false when none;
  // else the key found, its record, its block and position.
  bool SucFinFeuille(std::string k, std::uint32_t e, std::string& cle, std::int32_t& ex,
                     std::uint32_t& bloc, int& pos);
  bool PreDebFeuille(std::string k, std::uint32_t e, std::string& cle, std::int32_t& ex,
                     std::uint32_t& bloc, int& pos);
  // The first (last) key of the subtree under inner-node pointer b: the successor of the key
  // on its left (predecessor of the key on its right).
  void SuCleNoeud(std::uint32_t b, std::string& cle, std::int32_t& ex, std::uint32_t& bloc, int& p);
  void PredCleNoeud(std::uint32_t b, std::string& cle, std::int32_t& ex, std::uint32_t& bloc,
                    int& p);
  std::int32_t EnrDe(const std::string& stored) const;

  // ---- insertion (btree_insert.cpp) ----
  struct Frere {
    std::uint32_t bloc = 0;
    Noeud n;          // decoded when asked for
    Tampon t;         // the sibling's block as read
    int nc = 0;       // its keys
    char nat = 0;     // its nature
    char cote = 'D';  // 'G' left (pointer a - 2), 'D' right (pointer a)
  };
  void IBA(std::string& cle, std::int32_t& e, bool numero_donne = false);
  Frere RechFrere(const Pere& p, char rempli, bool feuille, bool decode = true);
  // A run of bytes of a node's key-and-pointer area.
  struct Morceau {
    const char* p;
    int n;
  };
  // Node b written as the runs end to end (a pointer first and last), with its descriptor;
  // where the update holds the block back, in place.
  void EcrireMorceaux(std::uint32_t b, char nat, std::initializer_list<Morceau> runs);
  // Key i (from 1) of father p becomes k; where the update holds the block back, in place.
  void PoseClePere(const Pere& p, int i, std::string_view k);
  // Father p, not full, takes k as key i with right pointer ptr.
  void InserePere(const Pere& p, int i, std::string_view k, std::uint32_t ptr);
  std::uint32_t CreeNoeud();
  // The steps of IBA. The first key of an empty tree: a root that is a leaf.
  void PremiereCle(const std::string& sk, bool primaire);
  // Leaf b (nc keys, tb its copy when it was read into one) has room: sk goes at q.
  void InsereDansFeuille(std::uint32_t b, int q, int nc, const std::string& sk, Tampon& tb);
  // Leaf b, read as v, is full: sk going at q overflows it, and the nodes above it as long as
  // their middle keys go up into full fathers.
  struct Debord;
  void Deborde(std::uint32_t b, int q, const Vue& v, const std::string& sk);
  // The overfull root split in two under a new root.
  void CoupeRacine(Debord& d);
  // The overfull node's surplus given to sibling f, which has room, through father p.
  void TourneVersFrere(Debord& d, const Pere& p, const Frere& f);
  // The overfull node split in two, its middle key going up into father p: true when p is full
  // and becomes the overfull node.
  bool Coupe(Debord& d, const Pere& p);

  // ---- deletion (btree_delete.cpp) ----
  void DBA(std::string& cle, std::int32_t& e);
  // The steps of DBA. Key q of inner node b (whose pointer q is `droite`) takes its successor's
  // place; b and q become the leaf that held the successor and its first key, n that leaf decoded;
  // the leaf's father is returned.
  Pere RemplaceParSuccesseur(std::uint32_t& b, int& q, std::uint32_t droite, Noeud& n);
  // Key q of leaf b (tb as read, nc keys) removed in the block itself, when the leaf keeps
  // enough keys: the place of the last key before q whose user key is below sk (0 when none).
  int RetireDeFeuille(std::uint32_t b, int q, int nc, const std::string& sk, Tampon& tb);
  // Key q removed from node b (n decoded), which then falls below the minimum: it borrows from
  // a sibling, or merges with one and the father loses a key, level after level. `connu`: the
  // father of b, when already found. True when the tree is left without keys.
  bool Reequilibre(std::uint32_t b, Noeud n, int q, const Pere* connu);
  // The root's last key removed: true when the tree empties, else its only child becomes the
  // root.
  bool RetireDeRacine(std::uint32_t b, const Noeud& n, int q);
  // Node b, as c once its key is removed, takes keys from its sibling f through father p.
  void EmprunteAuFrere(std::uint32_t b, const Noeud& c, Pere& p, const Frere& f);
  // Node b (n before, c after its key's removal), the separator and sibling f become one node;
  // the place of the separator that the father p then loses.
  int FusionneAvecFrere(std::uint32_t b, const Noeud& n, const Noeud& c, const Pere& p,
                        const Frere& f);
  // The cursor set after the deletion of stored key sk; `avant` and b, tb as
  // RetireDeFeuille left them.
  void PlaceApresSuppression(std::string& cle, std::int32_t& e, const std::string& sk,
                             std::uint32_t b, int avant, const Tampon& tb);

  friend class Verificateur;
};

}  // namespace ky::treebase
