// The table of operations kept between two runs (the resume file) and the entry each operation
// becomes in the interface buffer.
#include <algorithm>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/interface/bank/bank.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "shared/context/KyDec.h"

namespace ky {
namespace {

// Keeps the sign and two decimals, so -5 cents gives "-0.05". Zero gives an empty text, which
// Cents reads back as 0.
std::string Tva(std::int64_t cents) {
  if (cents == 0) return "";
  const std::int64_t a = cents < 0 ? -cents : cents;
  std::string dec = std::to_string(a % 100);
  if (dec.size() < 2) dec = "0" + dec;
  return (cents < 0 ? "-" : "") + std::to_string(a / 100) + "." + dec;
}

// A blank amount counts as 0 and is not a fault; any other text must be accepted by LitCentimes in
// full.
bool Cents(const std::string& texte, std::int64_t& c) {
  if (Trim(texte).empty()) {
    c = 0;
    return true;
  }
  return LitCentimes(texte, c, FormeMontant::Saisie) == LectureMontant::Ok;
}

}  // namespace

// The ten columns stand in the order in which LigneGrilleBQ lists its values, so a column added or
// moved here must be added or moved there as well.
const std::string& EnteteGrilleBQ() {
  static const std::string e =
      "[[G,8,Date,,FX],[G,8,Date "
      "Val,,FX],[G,6,Doc],[G,50,Libellé,NF],[D,15,Débit,NF],[D,15,Crédit,NF],"
      "[G,10,No Compte],[G,40,Nom du Compte],[D,15,Tva,NF],[G,10,Cpt Tva]]"_cp;
  return e;
}

std::string TvaGrilleBQ(std::int64_t c) {
  if (c <= 0) return "";
  const std::string cents = std::to_string(c % 100);
  return std::to_string(c / 100) + "." + (cents.size() < 2 ? "0" : "") + cents;
}

std::string LibellesBQ(const LigneBQ& l, const char* sep) {
  std::string t;
  // The separator is added only once t holds something, so empty label lines at the start leave no
  // separator in front of the first real text.
  for (const std::string& s : l.libelles) t += (t.empty() ? "" : sep) + s;
  return t;
}

LibellesCoupesBQ CoupeLibellesBQ(std::vector<LigneBQ>& table) {
  LibellesCoupesBQ c;
  for (LigneBQ& L : table) {
    for (std::string& l : L.libelles) {
      if (l.size() <= kLargeurLibelleBQ) continue;
      // The first label too long is kept whole, before its cut, because the message shows it
      // beside its shortened form. Labels already cut fit the width, so a second pass counts none.
      if (c.nombre++ == 0) c.premier = l;
      l = TrimEnd(l.substr(0, kLargeurLibelleBQ));
    }
  }
  return c;
}

std::string TexteLibellesCoupesBQ(const LibellesCoupesBQ& c) {
  if (c.nombre == 0) return {};
  const std::string n = std::to_string(c.nombre);
  // Cuts in the same way as CoupeLibellesBQ, so that the message shows the text really kept. The
  // 40 in the wording is written out and does not follow the constant.
  const std::string cut = TrimEnd(c.premier.substr(0, kLargeurLibelleBQ));
  return (c.nombre == 1 ? "1 Libellé a plus de 40 Caractères : il est coupé à 40"_cp
                        : n + " Libellés ont plus de 40 Caractères : ils sont coupés à 40"_cp) +
         ", la largeur d'un Libellé en Comptabilité, et la Grille les montre tels qu'ils seront "
         "Intégrés. "_cp +
         (c.nombre == 1 ? "Il s'agit de" : "Le premier :") + " @" + c.premier + "@, intégré @"_cp +
         cut + "@."_cp;
}

std::string LigneGrilleBQ(const LigneBQ& l) {
  BracketListService bl;
  return ListElementText(
      bl.Crelist({l.date, l.dateVal, l.doc, LibellesBQ(l, " / "), MontantGrilleBQ(l.debit),
                  MontantGrilleBQ(l.credit), l.compte, l.nomCompte, TvaGrilleBQ(l.tva), l.cptTva}));
}

std::string ListeGrilleBQ(const std::vector<LigneBQ>& table) {
  // Joined as it goes: the lines are appended to the text, never looked up in it again (a list
  // of a million lines is built in one pass).
  std::string lignes = "[";
  for (const LigneBQ& l : table) {
    if (lignes.size() > 1) lignes += ',';
    lignes += LigneGrilleBQ(l);
  }
  return lignes + "]";
}

// ---- The table on disk ------------------------------------------------------------------------

TableBQ::Place TableBQ::Ecrit(const LigneBQ& l) {
  // The fields are written in the order in which TableBQ::Ligne reads them, with the number of
  // label lines before the labels; a change to one side must be made on the other. The caller must
  // store the returned place, or the record cannot be reached.
  ByteWriter w;
  w.Text(l.date);
  w.Text(l.dateVal);
  w.Text(l.doc);
  w.U32(static_cast<std::uint32_t>(l.libelles.size()));
  for (const std::string& t : l.libelles) w.Text(t);
  w.Raw(&l.debit, sizeof l.debit);
  w.Raw(&l.credit, sizeof l.credit);
  w.Text(l.compte);
  w.Text(l.nomCompte);
  w.Raw(&l.tva, sizeof l.tva);
  w.Text(l.cptTva);
  w.I32(l.ligneFichier);
  Place p;
  p.taille = w.Bytes().size();
  // tailleDonnees_ counts the bytes still waiting in memory as well as those on disk, so the place
  // is already right although the record may be appended later.
  p.debut = tailleDonnees_;
  donneesEnAttente_ += w.Bytes();
  tailleDonnees_ += p.taille;
  // The waiting data goes to disk in pieces of at least 256 KiB instead of one write for each
  // operation.
  if (donneesEnAttente_.size() >= (1u << 18)) EcritAttente();
  return p;
}

// Called by const readers too, since a line may still be in the waiting buffers when it is asked
// for. It changes where the bytes lie, not what the table contains.
void TableBQ::EcritAttente() const {
  if (!donneesEnAttente_.empty()) {
    donnees_.Append(donneesEnAttente_.data(), donneesEnAttente_.size());
    donneesEnAttente_.clear();
  }
  if (!placesEnAttente_.empty()) {
    places_.Append(placesEnAttente_.data(), placesEnAttente_.size());
    placesEnAttente_.clear();
  }
}

LigneBQ TableBQ::Ligne(std::int32_t n) const {
  LigneBQ l;
  // Lines are numbered from 1; a number outside the table gives a blank operation and no error.
  if (n < 1 || n > nombre_) return l;
  EcritAttente();
  Place p;
  places_.ReadAt(static_cast<std::uint64_t>(n - 1) * sizeof(Place), &p, sizeof p);
  std::string octets(p.taille, '\0');
  if (p.taille != 0) donnees_.ReadAt(p.debut, octets.data(), octets.size());
  ByteReader r(octets);
  l.date = r.Text();
  l.dateVal = r.Text();
  l.doc = r.Text();
  l.libelles.resize(r.U32());
  for (std::string& t : l.libelles) t = r.Text();
  r.Raw(&l.debit, sizeof l.debit);
  r.Raw(&l.credit, sizeof l.credit);
  l.compte = r.Text();
  l.nomCompte = r.Text();
  r.Raw(&l.tva, sizeof l.tva);
  l.cptTva = r.Text();
  l.ligneFichier = r.I32();
  return l;
}

void TableBQ::Remplace(std::int32_t n, const LigneBQ& l) {
  if (n < 1 || n > nombre_) return;
  // The new version is appended to the data and the line's place is redirected to it, as its
  // length may differ. The old bytes stay in the data file, unreferenced, until Efface.
  const Place p = Ecrit(l);
  // The place of line n may itself still be waiting in memory; it must be on disk before WriteAt
  // can overwrite it.
  EcritAttente();
  places_.WriteAt(static_cast<std::uint64_t>(n - 1) * sizeof(Place), &p, sizeof p);
}

void TableBQ::Ajoute(const LigneBQ& l) {
  const Place p = Ecrit(l);
  placesEnAttente_.append(reinterpret_cast<const char*>(&p), sizeof p);
  if (placesEnAttente_.size() >= (1u << 16)) EcritAttente();
  ++nombre_;
}

void TableBQ::Efface() {
  donnees_.Clear();
  places_.Clear();
  donneesEnAttente_.clear();
  placesEnAttente_.clear();
  tailleDonnees_ = 0;
  nombre_ = 0;
}

void TableBQ::Prend(const std::vector<LigneBQ>& t) {
  Efface();
  for (const LigneBQ& l : t) Ajoute(l);
}

// Passes the table through f in blocks, so that only one block and its copy are in memory. f may
// change lines but must keep their number and order: lines it adds are ignored, and lines missing
// from the end of the block stay stored as they were.
void TableBQ::ParBlocs(const std::function<void(std::vector<LigneBQ>&)>& f, std::size_t bloc) {
  // A block of 0 would make n 0 in the loop, and debut would never advance.
  bloc = std::max<std::size_t>(bloc, 1);
  std::vector<LigneBQ> lignes;
  for (std::int32_t debut = 1; debut <= nombre_;) {
    const auto n = static_cast<std::int32_t>(
        std::min<std::size_t>(bloc, static_cast<std::size_t>(nombre_ - debut + 1)));
    lignes.clear();
    for (std::int32_t k = 0; k < n; ++k) lignes.push_back(Ligne(debut + k));
    const std::vector<LigneBQ> avant = lignes;
    f(lignes);
    for (std::int32_t k = 0; k < n && static_cast<std::size_t>(k) < lignes.size(); ++k) {
      // Only changed lines are written back, because each Remplace makes the data file grow by a
      // full record.
      if (!(lignes[static_cast<std::size_t>(k)] == avant[static_cast<std::size_t>(k)])) {
        Remplace(debut + k, lignes[static_cast<std::size_t>(k)]);
      }
    }
    debut += n;
  }
}

LignesBQ LignesBQ::De(const std::vector<LigneBQ>& t) {
  // The table is held by reference and n is not checked: the vector must outlive the returned
  // object, and callers must stay within 1 to its size.
  return {static_cast<std::int32_t>(t.size()),
          [&t](std::int32_t n) { return t[static_cast<std::size_t>(n - 1)]; }};
}

LignesBQ LignesBQ::De(const TableBQ& t) {
  return {t.Nombre(), [&t](std::int32_t n) { return t.Ligne(n); }};
}

LibellesCoupesBQ CoupeLibellesBQ(TableBQ& table) {
  LibellesCoupesBQ tout;
  table.ParBlocs([&tout](std::vector<LigneBQ>& bloc) {
    const LibellesCoupesBQ c = CoupeLibellesBQ(bloc);
    // Until a cut has been counted, premier is taken again from each block, so it ends as the
    // first long label of the whole table.
    if (tout.nombre == 0) tout.premier = c.premier;
    tout.nombre += c.nombre;
  });
  return tout;
}

void MotsClesLignes(const BanqueContexte& c, TableBQ& table) {
  table.ParBlocs([&c](std::vector<LigneBQ>& bloc) { MotsClesLignes(c, bloc); });
}

std::string CheminMemNoCpt() {
  KyDec kd;
  return kd.DirEnt() + kd.Cp() + "MemNoCpt.Dat";
}

std::string TexteMemNoCpt(const std::vector<LigneBQ>& table) {
  std::string t;
  for (const LigneBQ& L : table) t += TexteLigneMemNoCpt(L);
  return t;
}

std::string TexteLigneMemNoCpt(const LigneBQ& L) {
  BracketListService bl;
  std::string t;
  {
    // Joined, not appended one by one: appending an empty first label to the empty list leaves
    // the empty list, and the label after it would be read back as the first.
    std::string libelles = "[";
    for (std::size_t i = 0; i < L.libelles.size(); ++i) {
      libelles += (i == 0 ? "" : ",") + ListElementText(L.libelles[i]);
    }
    libelles += ']';
    // The ten elements are written in the order in which LecteurMemNoCpt::Ligne numbers them, f[0]
    // to f[9]. FitLeft brings the texts to a fixed width, and the reader trims them again.
    std::string ligne = "[]";
    bl.AdjQList(ligne, FitLeft(L.date, 10));
    bl.AdjQList(ligne, FitLeft(L.dateVal, 10));
    bl.AdjQList(ligne, FitLeft(L.doc, 6));
    bl.AdjQList(ligne, libelles);
    bl.AdjQList(ligne, MontantGrilleBQ(L.debit));
    bl.AdjQList(ligne, MontantGrilleBQ(L.credit));
    bl.AdjQList(ligne, FitLeft(L.compte, 10));
    bl.AdjQList(ligne, FitLeft(L.nomCompte, 40));
    bl.AdjQList(ligne, FitLeft(Tva(L.tva), 15));
    bl.AdjQList(ligne, FitLeft(L.cptTva, 10));
    t += ligne;
    t += "\r\n";
  }
  return t;
}

bool LecteurMemNoCpt::Ligne(std::string ligne, std::string& defaut) {
  BracketListService bl;
  // Blank lines are counted before they are skipped, so the number in a fault message is the
  // line's true position in the text.
  ++no_;
  if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
  if (Trim(ligne).empty()) return true;
  auto faute = [&](const std::string& quoi) {
    defaut = "Ligne No " + std::to_string(no_) + " - " + quoi;
    return false;
  };
  if (!bl.EstListe(ligne) || bl.NbListe(ligne) != 10) return faute("Ligne Illisible");
  std::string f[10];
  for (int i = 0; i < 10; ++i) bl.ElemListe(ligne, i + 1, f[i]);
  LigneBQ L;
  L.date = Trim(f[0]);
  L.dateVal = Trim(f[1]);
  L.doc = Trim(f[2]);
  if (!EstDateTamp(L.date) || (!L.dateVal.empty() && !EstDateTamp(L.dateVal))) {
    return faute("Date Invalide");
  }
  if (bl.EstListe(f[3])) {
    const std::int32_t n = bl.NbListe(f[3]);
    for (std::int32_t k = 1; k <= n; ++k) {
      std::string l;
      bl.ElemListe(f[3], k, l);
      L.libelles.push_back(l);
    }
    if (L.libelles.empty()) L.libelles.emplace_back();  // a line has one label line at least
  } else {
    L.libelles.push_back(f[3]);
  }
  // Exactly one of debit and credit must be above 0: the equality refuses an operation where both
  // are 0 as well as one where both are filled. The VAT may be negative.
  if (!Cents(f[4], L.debit) || !Cents(f[5], L.credit) || !Cents(f[8], L.tva) || L.debit < 0 ||
      L.credit < 0 || (L.debit > 0) == (L.credit > 0)) {
    return faute("Montant Invalide");
  }
  L.compte = Trim(f[6]);
  L.nomCompte = TrimEnd(f[7]);
  L.cptTva = Trim(f[9]);
  lu.push_back(std::move(L));
  return true;
}

bool LitTexteMemNoCpt(std::string_view texte, std::vector<LigneBQ>& table, std::string& defaut) {
  LecteurMemNoCpt lecteur;
  std::size_t debut = 0;
  while (debut < texte.size()) {
    std::size_t fin = texte.find('\n', debut);
    if (fin == std::string_view::npos) fin = texte.size();
    if (!lecteur.Ligne(std::string(texte.substr(debut, fin - debut)), defaut)) return false;
    debut = fin + 1;
  }
  // The caller's table is replaced only after the last line has been read; on a fault it keeps its
  // former content.
  table = std::move(lecteur.lu);
  return true;
}

// Turns one operation into balanced movements. For a debit of 98.00 whose second label reads "BT
// 100,00 COM 2,00", without VAT, the operation's account gets 100.00 on C, the fees 2.00 on D and
// the bank 98.00 on D.
std::vector<MouvementBQ> MouvementsBQ(const ParamsBanque& p, const LigneBQ& L) {
  const std::string S = L.debit > 0 ? "D" : "C";
  const std::string Sp = S == "D" ? "C" : "D";
  const std::int64_t A = L.debit > 0 ? L.debit : L.credit;
  // A card remittance: its second label line reads "BT <gross> COM <fees>". It is taken as such
  // only when the gross is the operation's amount plus the fees, so that the entry balances.
  std::int64_t G = A, F = 0;
  if (L.libelles.size() >= 2) {
    std::vector<std::string> mots;
    std::string mot;
    // The added blank closes the last word, which is stored only when a blank is met. Commas
    // become points before the amounts are read.
    for (char ch : Trim(L.libelles[1]) + " ") {
      if (ch == ' ') {
        if (!mot.empty()) mots.push_back(mot);
        mot.clear();
      } else {
        mot += ch == ',' ? '.' : ch;
      }
    }
    std::int64_t g = 0, f = 0;
    if (mots.size() >= 4 && mots[0] == "BT" && mots[2] == "COM" &&
        LitCentimes(mots[1], g, FormeMontant::Fichier) == LectureMontant::Ok &&
        LitCentimes(mots[3], f, FormeMontant::Fichier) == LectureMontant::Ok && f > 0 &&
        g == A + f) {
      G = g, F = f;
    }
  }
  std::vector<MouvementBQ> m;
  auto ajoute = [&](const std::string& compte, const std::string& nom, const std::string& sens,
                    std::int64_t montant) {
    if (montant == 0) return;
    // A negative amount moves to the opposite side with its sign removed, so no movement carries a
    // negative amount; zero amounts make no movement.
    if (montant < 0) {
      m.push_back({compte, nom, sens == "D" ? "C" : "D", -montant});
    } else {
      m.push_back({compte, nom, sens, montant});
    }
  };
  // The VAT is taken out of the operation's own account and posted by itself below: 120.00 with
  // 20.00 of VAT gives 100.00 and 20.00 against 120.00 at the bank.
  ajoute(L.compte, L.nomCompte, Sp, G - L.tva);
  ajoute("627810", "Frais CB", S, F);
  ajoute(L.cptTva, "", Sp, L.tva);
  ajoute(p.NCBQ, "", S, A);
  return m;
}

}  // namespace ky
