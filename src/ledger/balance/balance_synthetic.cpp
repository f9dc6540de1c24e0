// The synthetic balance of journal entry's F9, read from the balances that posting keeps in the
// chart's title accounts, summed in whole cents.
#include "ledger/balance/balance_synthetic.h"

#include <cmath>
#include <cstdlib>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "platform/base/cp1252.h"
#include "platform/base/object.h"
#include "platform/lists/BracketListService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// An amount's absolute value as the list shows it; a figure too wide for its 14 characters is
// shown whole rather than stopping the consultation.
std::string Texte(std::int64_t centimes) {
  return MontantCadre(DeCentimes(std::llabs(centimes)), 14, true);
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
        b.lignes.back()[4] = MontantCadre(DeCentimes(somme), 14, true);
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
  if (!b.lignes.empty()) b.lignes.back()[4] = MontantCadre(DeCentimes(somme), 14, true);
  return b;
}

void ConsBalSyn(CgData& d) {
  const BalanceSynthetique b = CalBalSyn(d);
  BracketListService listes;
  std::string liste = "[]";
  for (const auto& l : b.lignes) {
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
