// EdTotJa: for a period of whole months, the number of movements and the debit and credit of
// every journal month by month with a total per journal and a general total, then the same per
// month for all journals together, in calendar order. One walk per journal through the primary
// index, from the start of the period to its end; centralisation movements are not counted.
#include <map>
#include <string>
#include <utility>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_refusals.h"
#include "ledger/journals/editions/editions.h"
#include "ledger/journals/editions/editions_internal.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

const char* const kCadreJournaux =
    "[MS,1,[[JAL,JAL,A,6,G],[NJAL,MOIS/NOM DU JOURNAL,A,39,G],[N,NB MVT,M,7,0,D],"
    "[D,MT DEBIT,M,13,2,D],[C,MT CREDIT,M,13,2,D]],[N,D,C]]";
const char* const kCadreMois =
    "[MS,1,[[NJAL,MOIS,A,40,G],[N,NB MVT,M,7,0,D],[D,MT DEBIT,M,13,2,D],"
    "[C,MT CREDIT,M,13,2,D]],[N,D,C]]";

struct Totaux {
  std::int32_t nombre = 0;
  double debit = 0, credit = 0;
};

// "2024 JANVIER  ": the year and the month's name on 9 characters, from "YYYYMM".
std::string LibelleMois(const std::string& anMois) {
  return anMois.substr(0, 4) + " " +
         KyNbCh::FCG(editions::NomMois(std::atoi(anMois.substr(4, 2).c_str())), 9, true);
}

// The month line of a journal, added into the months of the period (keyed "YYYYMM", so they
// come out in calendar order, however many there are). A month of zero amounts prints nothing.
void EdtLigneMois(KyImp& imp, const std::string& codja, const std::string& anMois, const Totaux& t,
                  std::map<std::string, Totaux>& mois) {
  if (KyNbCh::Zero(t.debit) && KyNbCh::Zero(t.credit)) return;
  imp.ACol("JAL", codja);
  imp.ACol("NJAL", LibelleMois(anMois));
  imp.AColM("N", t.nombre);
  imp.AColM("D", t.debit);
  imp.AColM("C", t.credit);
  imp.Elc();
  Totaux& m = mois[anMois];
  m.debit = KyNbCh::FA(m.debit + t.debit, 2);
  m.credit = KyNbCh::FA(m.credit + t.credit, 2);
  m.nombre += t.nombre;
}

}  // namespace

void EdTotJaPeriode(CgData& d, const std::string& DATD, const std::string& DATF) {
  KyDec kd;
  KyBa ba;
  KySaisie ks;
  DateService ds;
  BracketListService listes;
  KyImp imp;
  const std::string titre = kd.NCE();
  const std::int32_t noFin = ds.DateTexteNo(DATF);
  imp.OuvEdt(titre, {.NumPage = true});
  imp.EdTitre(titre + " DU " + DATD + " AU " + DATF, "P", true);
  imp.CadrEdt(kCadreJournaux);
  std::map<std::string, Totaux> mois;
  const auto fin = [&imp] { imp.CloEdt(false); };
  if (kd.Abandon()) return fin();
  std::string journaux;
  ba.ListeHomonymeCle(d.NBa(CgIndex::Ja), "", journaux, false);
  const std::int32_t nj = listes.NbListe(journaux);
  for (std::int32_t i = 1; i <= nj; ++i) {
    std::string no;
    listes.ElemListe(journaux, i, no);
    d.Lire(CgFile::Ja, std::atoi(no.c_str()));
    const std::string codja = d.buf.CODJA;
    const std::string nomja = d.buf.NOMJA;
    ks.AfficheCentre(22, "B", TrimBlanksEnd(codja) + " " + TrimBlanksEnd(nomja), true);
    std::string courant;  // "YYYYMM" of the month being summed
    Totaux t;
    std::string cle = "O" + codja + ds.DateTexteStock(DATD);
    bool trouve = false, sup = false;
    ba.RGenCle(d.NBa(CgIndex::Ecrit), cle, d.NF(CgFile::Ecrit), trouve, sup);
    bool dedans = (trouve || sup) && d.buf.JALM == "O" && d.buf.CODJAM == codja;
    while (dedans) {
      std::string texte;
      std::int32_t jour = 0;
      ds.DateStockNo(d.buf.DATM, texte, jour);
      // A movement without a date (a damaged record) sorts after every date: the period ends.
      if (jour > noFin || texte.size() < 10) break;
      const std::string anMois = texte.substr(6, 4) + texte.substr(3, 2);
      if (anMois != courant) {
        if (!courant.empty()) {
          EdtLigneMois(imp, codja, courant, t, mois);
          if (kd.Abandon()) return fin();
        }
        courant = anMois;
        t = Totaux{};
      }
      const double mt = KyNbCh::CVD(d.buf.MTM);
      if (d.buf.SENSM == "D") {
        t.debit = KyNbCh::FA(t.debit + mt, 2);
      } else {
        t.credit = KyNbCh::FA(t.credit + mt, 2);
      }
      ++t.nombre;
      std::string k;
      ba.SuivCle(d.NBa(CgIndex::Ecrit), d.NF(CgFile::Ecrit), trouve, k);
      dedans = trouve && d.buf.JALM == "O" && d.buf.CODJAM == codja;
    }
    if (courant.empty()) continue;
    EdtLigneMois(imp, codja, courant, t, mois);
    if (kd.Abandon()) return fin();
    imp.TraitCol("[N,D,C]", true, false, 0);
    imp.EdSTotal("[[[NJAL," + EscapeListText(("TOTAL " + TrimBlanksEnd(nomja)).substr(0, 39)) +
                     "]],[[N,1],[D,1],[C,1]]]",
                 "+", true, 0);
    imp.Lvt(1);
  }
  imp.EdtFinCadre("[N,D,C]", true);
  imp.EdTotal("[[[NJAL,TOTAL GENERAL]],[[N,2],[D,2],[C,2]]]", "+", true, 0);
  imp.EdtFinCol("[N,D,C]");
  imp.SautPage();
  imp.EdTitre("TOTAL GENERAL PAR MOIS DU " + DATD + " AU " + DATF, "P", true);
  imp.CadrEdt(kCadreMois);
  if (kd.Abandon()) return fin();
  for (const auto& [anMois, t] : mois) {
    imp.ACol("NJAL", LibelleMois(anMois));
    imp.AColM("N", t.nombre);
    imp.AColM("D", t.debit);
    imp.AColM("C", t.credit);
    imp.Elc();
    if (kd.Abandon()) return fin();
  }
  imp.EdtFinCadre("[N,D,C]", true);
  imp.EdTotal("[[[NJAL,TOTAL GENERAL]],[[N,1],[D,1],[C,1]]]", "+", true, 0);
  imp.EdtFinCol("[N,D,C]");
  fin();
}

void EdTotJa(CgData& d) {
  KyDec kd;
  KySaisie ks;
  DateService ds;
  kd.NCE() = "EDITION DU TOTAL DES JOURNAUX AUXILIAIRES";
  std::string DATD = kd.DateDebExer(), DATF = kd.DateFinExer();
  std::int32_t noD = ds.DateTexteNo(DATD), noF = ds.DateTexteNo(DATF);
  kd.FAide() = "CLOTURE";
  ks.EffaceEcran(false);
  ks.Titre(kd.NCE());
  ks.MesBasEcran("B", "ALT + A Aide pour les Procédures de Clôture Annuelle"_cp);
  std::string l = "[[DATD,DATE DE DEBUT D'EDITION,D],[DATF,DATE DE FIN D'EDITION,D]]";
  ks.Mates(l);
  ks.ConsDon("DATD", DATD);
  ks.ConsDon("DATF", DATF);
  int champ = 0;
  while (champ < 2) {
    std::int16_t tr = 0;
    if (champ == 0) {
      ks.MesSD("DATD", "N", "Début de Mois"_cp);
      // Texts only shown: "Flèche" written right.
      ks.MesAD("DATD", "N", "Flèche ou Page en Haut : Retour au Menu"_cp);
      ks.SaiD("DATD", DATD, tr, noD, "B");
      if (EstSortie(tr)) return;
      if (DATD.substr(0, 2) == "01") {
        champ = 1;
      } else {
        ks.MotifRefus(kMotifDebutMois);
      }
    } else {
      ks.MesSD("DATF", "N", "Fin de Mois");
      ks.SaiD("DATF", DATF, tr, noF, "B");
      if (EstAbandon(tr)) return;
      if (EstRetour(tr)) {
        champ = 0;
      } else if (noD <= noF && ds.FinMoisTexte(DATF) == DATF) {
        champ = 2;
      } else {
        ks.MotifRefus(MotifFinPeriode(noD, noF));
      }
    }
  }
  EdTotJaPeriode(d, DATD, DATF);
}

}  // namespace ky
