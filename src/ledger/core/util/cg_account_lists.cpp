// The two account choice lists: accounts whose number or name begins with a root, and accounts
// whose address holds a text. The rows are built from the chart and the addresses; the list is
// shown through the current display.
#include "layout/keyed_update.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/core/util/cg_display.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

constexpr int kNumeroCompte = 10;  // NCPC
constexpr int kNomCompte = 40;     // NOMPC
constexpr int kLigneAdresse = 30;  // CADR1 to CADR7
// Cuts the town text of the root list; that list's heading writes the same width as a literal 20,
// so the two change together.
constexpr std::size_t kVille = 20;

// The bounds list is copied because DansListeBornes consumes it as it searches; the caller's list
// must stay whole for the next account. With "[[401,409]]", account 4091 is admitted: its first
// three characters, 409, do not exceed the upper root.
bool Admis(const std::string& Bornes, const std::string& ncpc) {
  std::string l = TrimEnd(Bornes);
  bool r = false;
  DansListeBornes(l, TrimEnd(ncpc), r);
  return r;
}

// The first element of row n of the rows list, "" when n is 0.
std::string Choisi(const std::string& lignes, std::int32_t n) {
  // Zero stands for no row chosen, so callers get an empty account number without the list being
  // opened.
  if (n <= 0) return "";
  BracketListService listes;
  std::string x;
  listes.ElemListe(listes.ProList(lignes, n), 1, x);
  return x;
}

}  // namespace

// Any Mode other than "A" walks the number index. The Pc buffers are left on the last account
// examined, even one the bounds refused, so a caller needing the chosen account must read it
// again.
std::string LignesCptRacine(CgData& d, const std::string& Mode, const std::string& Racine,
                            const std::string& Bornes) {
  BracketListService listes;
  const std::string r = TrimEnd(Racine);
  const CgIndex index = Mode == "A" ? CgIndex::Pca : CgIndex::Pc;
  std::string lignes = "[]";
  for (std::int32_t e : layout::RecordsByPrefix(d.NBa(index), r)) {
    d.Lire(CgFile::Pc, e);
    if (!Admis(Bornes, d.buf.NCPC)) continue;
    std::string ville;
    // The account number is used as stored, with its padding, so the prefix cannot also match a
    // longer number.
    const std::vector<std::int32_t> adresses =
        layout::RecordsByPrefix(d.NBa(CgIndex::Adrpc), d.buf.NCPC);
    // An account without an address keeps its row, with an empty town.
    if (!adresses.empty()) {
      d.Lire(CgFile::Adrpc, adresses.front());
      ville = TrimEnd(d.buf.CADR4).substr(0, kVille);
    }
    const CgBuffers& b = d.buf;
    // The number must stay first, since Choisi returns the first element, and the other elements
    // follow the column order of the heading in ChoixCptRacine.
    listes.AdjQList(lignes, listes.Crelist({b.NCPC, b.NOMPC, ville, b.CPTIT, b.CPTLET, b.MVTPC,
                                            b.CPTANA, b.CPTBUD, b.DETCLOT, b.SENSCPT}));
  }
  return lignes;
}

// Walks the whole address index, as the text may stand anywhere in a line. An empty text matches
// each address at its first non-blank line.
std::string LignesCptAdr(CgData& d, const std::string& Texte, const std::string& Bornes) {
  BracketListService listes;
  const std::string s = TrimEnd(Texte);
  std::string lignes = "[]";
  KyBa ba;
  std::string cle;
  std::int32_t e = 0;
  std::int16_t status = 0;
  for (ba.Prem(d.NBa(CgIndex::Adrpc), cle, e, status); status == 0;
       ba.Suiv(d.NBa(CgIndex::Adrpc), cle, e, status)) {
    d.Lire(CgFile::Adrpc, e);
    if (!Admis(Bornes, d.buf.NCADR)) continue;
    std::string occurrence;
    bool trouve = false;
    for (const std::string* ligne : {&d.buf.CADR1, &d.buf.CADR2, &d.buf.CADR3, &d.buf.CADR4,
                                     &d.buf.CADR5, &d.buf.CADR6, &d.buf.CADR7}) {
      const std::string t = TrimEnd(*ligne);
      // An empty line holds nothing, not even the empty text.
      if (!t.empty() && t.find(s) != std::string::npos) {
        occurrence = t;
        trouve = true;
        // Stopping at the first matching line gives one row per address; an account with two
        // matching addresses still appears twice.
        break;
      }
    }
    if (!trouve) continue;
    std::int32_t pc = 0;
    std::int16_t st = 0;
    ba.Lect(d.NBa(CgIndex::Pc), d.buf.NCADR, pc, st);
    // An address whose account number is not in the chart index gives no row.
    if (st != 0) continue;
    d.Lire(CgFile::Pc, pc);
    listes.AdjQList(lignes, listes.Crelist({d.buf.NCPC, d.buf.NOMPC, occurrence}));
  }
  return lignes;
}

void ChoixCptRacine(CgData& d, const std::string& Mode, std::string& Racine,
                    const std::string& Bornes) {
  BracketListService listes;
  const std::string r = TrimEnd(Racine);
  const std::string lignes = LignesCptRacine(d, Mode, r, Bornes);
  const std::int32_t n = listes.NbListe(lignes);
  // A single row is taken without a screen; with none the choice stays 0 and Racine comes back
  // empty.
  std::int32_t choix = n == 1 ? 1 : 0;
  if (n >= 2) {
    const std::string entete =
        "[[G," + KyNbCh::ChaineNb(kNumeroCompte, 0) + ",No Compte],[G," +
        KyNbCh::ChaineNb(kNomCompte, 0) +
        ",Nom du Compte],[G,20,Code Postal et Ville],[C,1,Titre],[C,1,Let],[C,1,Mvt],"
        "[C,1,Ana],[C,1,Bud],[C,1,Det Clo],[C,1,Sens]]";
    // The two lists say which way they were asked for: by number root or by name.
    const std::string titre =
        Mode == "A" ? "CHOIX DU COMPTE PAR LE NOM «"_cp : "CHOIX DU COMPTE DE RACINE «"_cp;
    choix = CgEcran().ChoixList(titre + r + "»"_cp, entete, lignes);
  }
  Racine = Choisi(lignes, choix);
}

void ChoixCptAdr(CgData& d, std::string& Texte, const std::string& Bornes) {
  BracketListService listes;
  const std::string s = TrimEnd(Texte);
  const std::string lignes = LignesCptAdr(d, s, Bornes);
  std::int32_t choix = 0;
  // With no match no list is opened, and Texte comes back empty.
  if (listes.NbListe(lignes) > 0) {
    const std::string entete = "[[G," + KyNbCh::ChaineNb(kNumeroCompte, 0) + ",No Compte],[G," +
                               KyNbCh::ChaineNb(kNomCompte, 0) + ",Nom du Compte],[G," +
                               KyNbCh::ChaineNb(kLigneAdresse, 0) + ",Occurence dans Adresse]]";
    choix =
        CgEcran().ChoixList("CHOIX DU COMPTE - RECH ADRESSE DE «"_cp + s + "»"_cp, entete, lignes);
  }
  Texte = Choisi(lignes, choix);
}

// Takes the list by value because PremList removes what it reads, which is also what ends both
// loops. Each element is read in the fixed order start, end, order, codes: one holding 401, 409, C
// and two codes gives those bounds and two record numbers.
std::vector<BornageSelection> BornagesSelection(std::string ListeBornages) {
  BracketListService bl;
  std::vector<BornageSelection> r;
  while (bl.NbListe(ListeBornages) > 0) {
    std::string element, codes;
    BornageSelection b;
    bl.PremList(ListeBornages, element);
    bl.PremList(element, b.debut);
    bl.PremList(element, b.fin);
    bl.PremList(element, b.ordre);
    bl.PremList(element, codes);
    while (bl.NbListe(codes) > 0) b.comptes.push_back(KyNbCh::FRecNb(bl.PreList(codes)));
    r.push_back(std::move(b));
  }
  return r;
}

// The ranges are decoded in full before the first call. Nothing removes duplicates, so an account
// present in two ranges is passed twice.
void ParcourtSelection(CgData& d, std::string ListeBornages,
                       const std::function<void(std::int32_t E)>& compte) {
  RecordFileService rf;
  std::string rec;
  for (const BornageSelection& b : BornagesSelection(std::move(ListeBornages))) {
    for (const std::int32_t e : b.comptes) {
      rf.LireFichier(d.NF(CgFile::Pc), e, rec);
      // Tested just before each call, so an account deleted by an earlier call is skipped, and
      // before the buffers are filled, so they never take a deleted record here.
      if (EstSupprime(rec)) continue;
      d.FillFrom(CgFile::Pc, rec);
      compte(e);
    }
  }
}

}  // namespace ky
