// The synthetic balance of journal entry's F9, read from the balances that posting keeps in the
// chart's title accounts, summed in whole cents.
#include "ledger/balance/balance_synthetic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "platform/base/cp1252.h"
#include "platform/base/object.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/screen/display.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// The width of an amount in the list.
constexpr std::size_t kLargeurMontant = 14;

// An amount as the list shows it: 2 decimals, right-justified in 14, digits grouped by three when
// every group fits; otherwise in plain digits (wider when even those do not fit), never with some
// groups joined and others not, which reads as two figures.
std::string Cadre(std::int64_t centimes) {
  const double m = DeCentimes(centimes);
  if (MontantTient(m, static_cast<int>(kLargeurMontant))) {
    const std::string groupe =
        TrimStart(KyNbCh::FormatNum(m, 2, static_cast<int>(2 * kLargeurMontant), true));
    if (groupe.size() <= kLargeurMontant) {
      return FitRight(groupe, kLargeurMontant);
    }
  }
  return MontantCadre(m, static_cast<int>(kLargeurMontant), false);
}

// An amount's absolute value as the list shows it.
std::string Texte(std::int64_t centimes) { return Cadre(std::llabs(centimes)); }

using Ligne = std::array<std::string, 5>;

// What the list's frame takes on the screen besides its columns: a margin either side, the
// selection mark and the scroll bar.
constexpr std::size_t kCadre = 4;

// A column on the screen: its widest text or its title, a blank either side and the gap after it.
std::size_t Largeur(std::size_t texte, std::size_t titre) { return std::max(texte, titre) + 3; }

// The widest line of a cell (a name on several lines is a list of its lines).
std::size_t LargeurCellule(const std::string& v) {
  BracketListService listes;
  if (!listes.EstListe(v)) return v.size();
  std::string reste = v;
  std::size_t largeur = 0;
  while (listes.NbList(reste) > 0) largeur = std::max(largeur, listes.PreList(reste).size());
  return largeur;
}

// The width of the title of column c (0-based).
std::size_t LargeurTitre(int c) {
  static const std::array<std::size_t, 5> kTitres{
      std::string("No Titre").size(), std::string("Nom du Titre").size(), "Débit"_cp.size(),
      "Crédit"_cp.size(), "Résultat et Solde"_cp.size()};
  return kTitres[static_cast<std::size_t>(c)];
}

// The screen width of the line-number column the list puts in front, and of the columns in
// `colonnes` (0-based), for these rows.
std::size_t LargeurLignes(const std::vector<Ligne>& lignes, std::initializer_list<int> colonnes) {
  std::size_t total = Largeur(std::to_string(lignes.size()).size(), 2);
  for (const int c : colonnes) {
    std::size_t plus = 0;
    for (const Ligne& l : lignes) plus = std::max(plus, LargeurCellule(l[c]));
    total += Largeur(plus, LargeurTitre(c));
  }
  return total;
}

// The rows as the list shows them on a terminal of `colonnes` characters. They stand as read when
// the list fits; on a narrower terminal the blanks that only pad the number, the name and the
// amounts are dropped (amounts stay right-justified in their column), and a name wider than the
// room left goes on two or more lines, so that every amount stays on the screen.
std::vector<Ligne> Affichees(const BalanceSynthetique& b, std::size_t colonnes) {
  if (LargeurLignes(b.lignes, {0, 1, 2, 3, 4}) + kCadre <= colonnes) return b.lignes;
  std::vector<Ligne> lignes = b.lignes;
  for (Ligne& l : lignes) {
    l[0] = std::string(KyNbCh::FRD(l[0]));
    l[1] = std::string(KyNbCh::FRD(l[1]));
    for (int c = 2; c < 5; ++c) l[c] = TrimStart(l[c]);
  }
  const std::size_t pris = LargeurLignes(lignes, {0, 2, 3, 4}) + kCadre + 3;
  const std::size_t place = std::max(colonnes > pris ? colonnes - pris : 0, LargeurTitre(1));
  BracketListService listes;
  for (Ligne& l : lignes) {
    if (l[1].size() > place) {
      l[1] = listes.CoupeTexte(l[1], static_cast<std::int64_t>(place),
                               static_cast<std::int64_t>(place));
    }
  }
  return lignes;
}

}  // namespace

BalanceSynthetique CalBalSyn(CgData& d) {
  BalanceSynthetique b;
  KyBa ba;
  std::string cle = "O";
  bool trouve = false, superieur = false;
  ba.RGenCle(d.NBa(CgIndex::Pct), cle, d.NF(CgFile::Pc), trouve, superieur);
  std::string racine;
  std::int64_t somme = 0;
  while (trouve) {
    const std::string numero = d.buf.NCPC;
    const bool sous = !racine.empty() && numero.compare(0, racine.size(), racine) == 0;
    if (!sous) {
      // The first title past the balance-sheet classes: the row before it carries the result.
      const char avant = racine.empty() ? '\0' : racine[0];
      const char premier = numero.empty() ? '\0' : numero[0];
      if (static_cast<unsigned char>(avant) <= '5' && static_cast<unsigned char>(premier) >= '6' &&
          !b.lignes.empty() && b.ligneResultat == 0) {
        b.lignes.back()[4] = Cadre(somme);
        b.ligneResultat = static_cast<std::int32_t>(b.lignes.size());
      }
      racine = std::string(KyNbCh::FRD(numero));
      const std::int64_t solde = Centimes(KyNbCh::FA(Montant(d.buf.SOLDEPC), 2));
      somme += solde;
      std::array<std::string, 5> ligne{numero, d.buf.NOMPC, "", "", ""};
      if (solde > 0) ligne[2] = Texte(solde);
      if (solde < 0) ligne[3] = Texte(solde);
      b.lignes.push_back(std::move(ligne));
    }
    ba.SuivCle(d.NBa(CgIndex::Pct), d.NF(CgFile::Pc), trouve, cle);
    trouve = trouve && d.buf.CPTIT == "O";
  }
  if (!b.lignes.empty()) b.lignes.back()[4] = Cadre(somme);
  return b;
}

void ConsBalSyn(CgData& d) {
  const BalanceSynthetique b = CalBalSyn(d);
  BracketListService listes;
  std::string liste = "[]";
  for (const auto& l : Affichees(b, static_cast<std::size_t>(Display::Get().Columns()))) {
    listes.AdjQList(liste, listes.Crelist({l[0], l[1], l[2], l[3], l[4]}));
  }
  const std::string entete = "[[G," + std::to_string(d.buf.NCPC.size()) + ",No Titre],[G," +
                             std::to_string(d.buf.NOMPC.size()) +
                             ",Nom du Titre],[D,13,Débit,NF],[D, 13,Crédit,NF],[D,13,Résultat et "
                             "Solde,NF]]"_cp;
  ObjectRef choix = KyDec().DllChoix();
  if (!choix) return;
  std::vector<Value> args{Value("Consultation du Résultat et de la Balance Synthétique"_cp),
                          Value(entete),
                          Value(liste),
                          Value(std::string("A")),
                          Value(std::int64_t{b.ligneResultat}),
                          Value(true),
                          Value(std::string("[]")),
                          Value(std::string()),
                          Value(std::string()),
                          Value(std::string()),
                          Value(std::string()),
                          Value(std::int64_t{0}),
                          Value(std::string()),
                          Value(std::int64_t{0})};
  CallByName(choix, "ChoixListe", args);
}

}  // namespace ky
