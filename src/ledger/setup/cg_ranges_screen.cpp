// The range screen (BornePc) and the bounded deletion program (SupBPc) on the entry engine.
// The screen is a table of 13 rows, each edited cell by cell: start root, end root (checked
// against the rows above), order mode; rows are kept sorted by start root. The selection then
// runs on the rows in use (see cg_ranges.h).
#include <vector>

#include "ledger/core/CgData.h"
#include "ledger/core/chart/cg_ranges.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/setup/cg_display_screen.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// Sizes the table in memory and on the screen; completing the row of this number ends the entry
// without asking for an empty start root.
constexpr std::size_t kRangs = 13;

// k counts from 1, as the screen rows do, so row 1 is tab[0]. The description is drawn only for a
// row that has a mode.
void AfficheRang(KySaisie& ks, const std::vector<LigneBornage>& tab, std::size_t k) {
  const LigneBornage& r = tab[k - 1];
  const std::int16_t l = ks.LTab(static_cast<std::int32_t>(k));
  ks.Affiche(l, ks.CTab("S"), "N", " " + std::to_string(k) + (k == 1 ? "ère"_cp : "ème"_cp));
  ks.Affiche(l, ks.CTab("RD"), "B", FitLeft(r.rd, CgLargeur::NCPC));
  ks.Affiche(l, ks.CTab("RF"), "B", FitLeft(r.rf, CgLargeur::NCPC));
  ks.Affiche(l, ks.CTab("M"), "B", FitLeft(r.mode, 1));
  if (!r.mode.empty()) ks.Affiche(l, ks.CTab("D"), "N", DescriptionMode(r.mode));
}

// One cell edited in place; the value loses its trailing blanks.
void Cellule(KySaisie& ks, std::size_t k, const std::string& colonne, int largeur,
             std::string& valeur, std::int16_t& TR) {
  const std::int16_t c = ks.CTab(colonne);
  std::string v = FitLeft(valeur, largeur);
  std::int32_t ordre = 0;
  ks.ModD(v, "A", ks.LTab(static_cast<std::int32_t>(k)), c, ks.WinCol(c),
          static_cast<std::int16_t>(largeur), TR, 0, 0, "F", &ordre, "[]", "B");
  valeur = std::string(KyNbCh::FRD(v));
}

std::string Racine(const std::string& cle) { return std::string(KyNbCh::FRD(cle)); }

}  // namespace

// Each row goes through start root, end root and mode, and a return key goes back a step. The rows
// kept feed SelectionBornes, and its result goes into ListeBornages. TR keeps the last key
// pressed, which the caller needs to tell a finished table from a screen that was left.
void BornePc(CgData& d, const std::string& TitrePgm, std::string& Options,
             std::string& ListeBornages, std::int16_t& TR) {
  KyDec kd;
  KySaisie ks;
  // A copy of the caller's help topic, put back after the loop; every way out of the loop is a
  // break, so the restoring line is always reached.
  const std::string aide = kd.FAide();
  kd.FAide() = "BORNEPC";
  const OptionsBornes options = LitOptionsBornes(Options);

  std::vector<LigneBornage> tab(kRangs);
  {
    // Row 1 is proposed with the first and last keys of the chart, so accepting it as it stands
    // covers the whole chart. With no key found, its roots stay empty and have to be typed.
    KyBa ba;
    bool trouve = false;
    std::string cle;
    ba.PremCle(d.NBa(CgIndex::Pc), 0, trouve, cle);
    if (trouve) tab[0].rd = Racine(cle);
    ba.DernCle(d.NBa(CgIndex::Pc), 0, trouve, cle);
    if (trouve) tab[0].rf = Racine(cle);
    tab[0].mode = "C";
  }

  ks.Titre(TitrePgm);
  ks.AffPos(1, 1);
  std::string colonnes =
      "[[S,Sélection,2],[RD,Racine Début,10],[RF,Racine Fin,10],[M,Mode,1],"
      "[D,Description,25]]"_cp;
  ks.AffTab(static_cast<std::int32_t>(kRangs), colonnes);

  enum class Etape { Debut, Fin, Mode };
  Etape etape = Etape::Debut;
  // i is the current row, from 1. enUsage stays 0 until the table is properly ended, so leaving
  // from row 1 keeps no row, even when later ones were filled.
  std::size_t i = 1, enUsage = 0;
  const std::string choix = "Choix : Racine de No et F7, Racine de Nom et F8";
  // F7 / F8 on a root: the account chosen becomes the root; false when none was chosen.
  auto choisit = [&](std::string& racine) {
    // The choice works on a copy: when no account is chosen, the root already in the cell is
    // untouched.
    std::string r = racine;
    ChoixCptRacine(d, TR == kd.F7() ? "N" : "A", r, "[]");
    if (Racine(r).empty()) return false;
    racine = Racine(r);
    return true;
  };
  for (;;) {
    // Taken again at each pass because i moves; the table must not be resized inside the loop, or
    // this reference would dangle.
    LigneBornage& r = tab[i - 1];
    if (etape == Etape::Debut) {
      AfficheRang(ks, tab, i);
      ks.AfficheCentre(ks.NbLigne() - 3, "B", "ALT + A Mode d'Emploi", true);
      ks.MesBasEcran("N", "Racine de Début - "_cp + (i > 1 ? "Fin : Rien - " : "") + choix);
      Cellule(ks, i, "RD", 10, r.rd, TR);
      if (kd.AbandonSaisie()) {
        enUsage = 0;
        break;
      }
      if (EstRetour(TR)) {
        if (i == 1) break;
        // FH goes up one row, any other return key goes to row 1. The rows below keep their
        // values, but each must pass its checks again on the way back down.
        i = TR == kd.FH() ? i - 1 : 1;
        continue;
      }
      // Tested before the empty root, so that F7 or F8 on an empty cell opens the choice instead
      // of ending the table.
      if (TR == kd.F7() || TR == kd.F8()) {
        if (!choisit(r.rd)) continue;
        ks.Affiche(ks.LTab(static_cast<std::int32_t>(i)), ks.CTab("RD"), "B",
                   FitLeft(r.rd, CgLargeur::NCPC));
      } else if (r.rd.empty()) {
        if (i == 1) {
          ks.MotifRefus(
              "Racine de D\xE9"
              "but Obligatoire sur la 1\xE8re Ligne");
          continue;
        }
        // An empty start root ends the table at the row above: left empty on row 3, it gives 2
        // rows in use.
        enUsage = i - 1;
        break;
      }
      etape = Etape::Fin;
    } else if (etape == Etape::Fin) {
      ks.MesBasEcran("N", "Racine de Fin - " + choix);
      Cellule(ks, i, "RF", 10, r.rf, TR);
      if (kd.AbandonSaisie()) {
        enUsage = 0;
        break;
      }
      if (EstRetour(TR)) {
        etape = Etape::Debut;
        continue;
      }
      if (TR == kd.F7() || TR == kd.F8()) {
        if (!choisit(r.rf)) continue;
        ks.Affiche(ks.LTab(static_cast<std::int32_t>(i)), ks.CTab("RF"), "B",
                   FitLeft(r.rf, CgLargeur::NCPC));
      }
      // Equal roots pass: 601 to 601 is a valid range.
      if (KyNbCh::InfChn(r.rf, r.rd)) {  // an empty end root is below any start root
        ks.MotifRefus(
            "Racine de Fin Incorrecte : \xC9gale ou Apr\xE8s la Racine de D\xE9"
            "but " +
            r.rd);
        continue;
      }
      // A conflict sends the entry back to the start root, since either root may be the cause. The
      // message stays up while both are retyped and is erased once the range passes.
      const std::int32_t j = ConflitBornage(tab, i);
      if (j != 0) {
        ks.AfficheCentre(
            ks.NbLigne() - 4, "I",
            "Ce Bornage est déjà inclus, en tout ou partie, à la ligne No "_cp + std::to_string(j),
            true);
        etape = Etape::Debut;
        continue;
      }
      ks.EffaceLigne(static_cast<std::int16_t>(ks.NbLigne() - 4), 1);
      etape = Etape::Mode;
    } else {
      ks.MesBasEcran("N", "Edition : C Ordre des Nos - A Ordre des Noms" +
                              std::string(options.sansTitre ? "" : " - T Titres seulement"));
      // A mode blanked by the user is refused below, then comes back as C on the next pass.
      if (r.mode.empty()) r.mode = "C";
      Cellule(ks, i, "M", 1, r.mode, TR);
      if (kd.AbandonSaisie()) {
        enUsage = 0;
        break;
      }
      if (EstRetour(TR)) {
        etape = Etape::Fin;
        continue;
      }
      KyNbCh::MinMaj(r.mode);
      if ((r.mode != "C" && r.mode != "A" && r.mode != "T") ||
          (options.sansTitre && r.mode == "T")) {
        ks.MotifRefus(options.sansTitre ? "Mode Incorrect : C ou A" : "Mode Incorrect : C, A ou T");
        continue;
      }
      // Only the first i rows are sorted, through a copy, so that rows not yet reached stay out of
      // the order. With 7 on row 1 and 6 on row 2, the table becomes 6, 7; any row may have moved,
      // so all i are redrawn.
      std::vector<LigneBornage> premiers(tab.begin(), tab.begin() + static_cast<long>(i));
      TrieBornages(premiers);
      std::copy(premiers.begin(), premiers.end(), tab.begin());
      for (std::size_t k = 1; k <= i; ++k) AfficheRang(ks, tab, k);
      if (i == kRangs) {
        enUsage = kRangs;
        break;
      }
      ++i;
      etape = Etape::Debut;
    }
  }

  kd.FAide() = aide;
  ks.Titre("CONSTITUTION DE LA LISTE DES COMPTES A EDITER");
  // Drops the rows beyond those in use, including values left from an earlier pass; after an
  // abandon the table is empty and the selection still runs on it.
  tab.resize(enUsage);
  for (const LigneBornage& r : tab) {
    if (r.mode == "A") {
      ks.MesBasEcran("I", "Classement Alphabétique"_cp);
      break;
    }
  }
  ListeBornages = SelectionBornes(d, tab, options);
}

// An empty list is not the only sign of a screen left: the last key and the abandon flag are
// tested too, and any one of them gives false.
bool BornesOuSortie(CgData& d, const std::string& TitrePgm, std::string& Options,
                    std::string& ListeBornages, std::int16_t& TR) {
  BornePc(d, TitrePgm, Options, ListeBornages, TR);
  return !(ListeBornages.empty() || ListeBornages == "[]" || EstSortie(TR) ||
           KyDec().AbandonSaisie());
}

// Nothing is deleted until two steps have passed: the confirmation, then a range selection that
// BornesOuSortie accepts.
void SupBPc(CgData& d) {
  KyDec kd;
  KySaisie ks;
  ks.EffaceEcran(false);
  kd.NCE() = "SUPPRESSION BORNEE DU PLAN COMPTABLE";
  ks.Titre(kd.NCE());
  std::string avis =
      "[Vous allez sélectionner des plages de comptes dans lesquelles TOUS,les Comptes NON "
      "MOUVEMENTES vont être SUPPRIMES AU PLAN COMPTABLE]"_cp;
  ks.AffBloc("B", avis, "D", false, true, false);
  std::int32_t l = 0;
  ks.PosAff(l);
  ks.AfficheCentre(l + 1, "I", "ETES VOUS SUR", true);
  bool oui = false;
  std::int16_t tr = 0;
  ks.SaiLON(oui, tr, "B");
  // The answer starts at no, and a yes counts only when validated with CR; any other key leaves
  // the program.
  if (!oui || tr != kd.CR() || kd.AbandonSaisie()) return;
  ks.EffaceEcran(false);
  std::string options = "[]", liste;
  if (!BornesOuSortie(d, kd.NCE(), options, liste, tr)) return;
  ks.EffaceEcran(false);
  ks.AffPos(1, 1);
  // Each line reported by the deletion is shown as it comes; the size of the returned collection
  // is the count in the closing message, where 0 has its own wording.
  const std::size_t n =
      SupprimeNonMouvementes(d, liste, [&ks](const std::string& ligne) { ks.AffL(ligne); }).size();
  ResumeFin(kd.NCE(), n == 0
                          ? "Aucun Compte Non Mouvement\xE9 dans la S\xE9lection : Rien n'a "
                            "\xE9t\xE9 Supprim\xE9"
                          : std::to_string(n) + " Compte(s) Non Mouvement\xE9(s) Supprim\xE9(s)");
}

}  // namespace ky
