// EditJa: the journal editions. The journals that hold movements are offered, then the months in
// which the chosen journals hold movements, then four options; one report then holds, month by
// month, the listing of each chosen journal (EdtJaMois), after a cover page on request.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ledger/core/CgData.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/journals/editions/editions.h"
#include "ledger/journals/editions/editions_internal.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// Runs the dialogue that picks journals, months and options, then prints one report from the
// answers. The journals come from an index search that keeps those with movements, and their
// months from a walk that jumps from one month holding movements to the next. EditJa drives it all
// with two nested loops, so the options screen can send the user back to the months or to the
// journals. The searches fill the shared buffers of CgData, so a value must be read from them
// before the next read replaces it.
void Anomalie(const std::string& texte) { SystemFileService().Anomalie(texte, "EDTJA", false); }

// "MM/YYYY" of a stored date.
std::string MoisDe(const std::string& stockee) {
  // The stored date is turned into text and its last seven characters are kept: "15/03/2024" gives
  // "03/2024". A shorter text gives "", which callers detect by testing for a size below 7.
  std::string texte;
  std::int32_t no = 0;
  DateService().DateStockNo(stockee, texte, no);
  return texte.size() >= 7 ? texte.substr(texte.size() - 7) : "";
}

// The record numbers of a bracket list of decimal texts.
std::vector<std::int32_t> Numeros(const std::string& liste) {
  // List elements are counted from 1. A text that is not a number becomes 0 through atoi, which
  // the range tests on selected line numbers then reject.
  BracketListService listes;
  std::vector<std::int32_t> r;
  const std::int32_t n = listes.NbListe(liste);
  for (std::int32_t i = 1; i <= n; ++i) {
    std::string x;
    listes.ElemListe(liste, i, x);
    r.push_back(std::atoi(x.c_str()));
  }
  return r;
}

const char* const kOptions =
    "[[REGROUPANA,REGROUPEMENT ANALYTIQUE,B],[CENTCPT,EDITION VENTILATION COMPTES PAR COLONNE,B],"
    "[EDTCOL,EDITION NO COLONNE POUR CHAQUE MOUVEMENT,B],[EPG,EDITION DE LA PAGE DE GARDE,B]]";

// The options kept while the program runs.
struct Options {
  // These are the answers proposed the first time. EditJa holds one instance outside its loops, so
  // answers survive a return to the months or the journals.
  bool REGROUPANA = false, CENTCPT = true, EDTCOL = false, EPG = false;
};

// Tells EditJa which of its loops to resume: Mois repeats the inner one, Journaux leaves it for
// the outer one, Imprimer goes on to the report.
enum class Suite { Imprimer, Mois, Journaux };

// The options screen; Mois: back to the month selection, Journaux: back to the journals.
Suite SaisieOptions(Options& o) {
  KySaisie ks;
  KyDec kd;
  kd.NCE() = "Edition Journaux Auxiliaires";
  ks.EffaceEcran(false);
  ks.Titre(kd.NCE());
  std::string l = kOptions;
  ks.Mates(l);
  ks.ConsDon("REGROUPANA", o.REGROUPANA ? "O" : "N");
  ks.ConsDon("CENTCPT", o.CENTCPT ? "O" : "N");
  ks.ConsDon("EDTCOL", o.EDTCOL ? "O" : "N");
  ks.ConsDon("EPG", o.EPG ? "O" : "N");
  const bool ana = CgInterrupteurs().GestionAna;
  // Fields are numbered 0 to 3 in screen order. Without analytic management the entry starts at
  // field 1, and REGROUPANA is forced to false so that an earlier answer cannot reach the listing.
  int champ = ana ? 0 : 1;
  if (!ana) {
    o.REGROUPANA = false;
    ks.ConsDon("REGROUPANA", "N");
  }
  while (champ < 4) {
    std::int16_t tr = 0;
    switch (champ) {
      case 0:
        ks.MesSR("REGROUPANA", "N", "OUI Sans Répartition Analytique"_cp, false, false);
        ks.SaisL("REGROUPANA", o.REGROUPANA, tr, "B");
        break;
      case 1:
        ks.SaisL("CENTCPT", o.CENTCPT, tr, "B");
        break;
      case 2:
        ks.SaisL("EDTCOL", o.EDTCOL, tr, "B");
        break;
      default:
        ks.SaisL("EPG", o.EPG, tr, "B");
        break;
    }
    // Giving up and the PH key are tested before anything else, so they leave from whichever field
    // is current.
    if (EstAbandon(tr) || tr == kd.PH()) return Suite::Journaux;
    if (tr == kd.FH()) {
      if (champ <= 1) return Suite::Mois;
      --champ;
      continue;
    }
    // Any other key accepts the field. After EPG, champ reaches 4, the loop ends and printing is
    // requested.
    ++champ;
  }
  return Suite::Imprimer;
}

}  // namespace

std::string TitreJournalMois(const std::string& codja, const std::string& nomja,
                             const std::string& mois) {
  // For "03/2024" the first two characters give month 3, so MARS, and the four from position 3
  // give 2024. A month outside 1 to 12 leaves the name empty.
  const int m = std::atoi(mois.substr(0, 2).c_str());
  return "Journal " + TrimBlanksEnd(codja) + " : " + TrimBlanksEnd(nomja) + " - Mois " +
         editions::NomMois(m) + " " + (mois.size() >= 7 ? mois.substr(3, 4) : "");
}

void SelJa(CgData& d, std::string& enrs, std::string& codes) {
  KyBa ba;
  BracketListService listes;
  enrs = "[]";
  codes = "[]";
  std::string tous;
  ba.ListeHomonymeCle(d.NBa(CgIndex::Ja), "", tous, false);
  // gardes and codesGardes grow together with the lines offered, so line n of the selection is
  // element n - 1 of both. Adding to one without the others would print the wrong journal.
  std::vector<std::int32_t> gardes;
  std::vector<std::string> codesGardes;
  std::string lignes = "[]";
  for (std::int32_t e : Numeros(tous)) {
    d.Lire(CgFile::Ja, e);
    // The movement index is searched by "O", then the journal code; with no date in the key, one
    // movement of any month is enough to keep the journal.
    std::string cle = "O" + d.buf.CODJA;
    bool trouve = false, sup = false;
    ba.RGenCle(d.NBa(CgIndex::Ecrit), cle, 0, trouve, sup);
    if (!trouve) continue;
    gardes.push_back(e);
    codesGardes.push_back(d.buf.CODJA);
    listes.AdjQList(lignes,
                    listes.Crelist({EscapeListText(d.buf.CODJA), EscapeListText(d.buf.NOMJA)}));
  }
  const std::string entete =
      "[[G," + KyNbCh::ChaineNb(6) + ",Code],[G," + KyNbCh::ChaineNb(40) + ",Nom du Journal]]";
  const std::string choisis =
      SelectionListes("Sélection des Journaux Auxiliaires"_cp, entete, lignes);
  for (std::int32_t n : Numeros(choisis)) {
    // When nothing is chosen the loop does not run and both lists stay "[]", which EditJa takes as
    // the end of the program.
    if (n < 1 || n > static_cast<std::int32_t>(gardes.size())) continue;
    listes.AdjQList(enrs, std::to_string(gardes[static_cast<std::size_t>(n - 1)]));
    listes.AdjQList(codes, EscapeListText(codesGardes[static_cast<std::size_t>(n - 1)]));
  }
}

std::vector<std::string> MoisJournaux(CgData& d, const std::vector<std::int32_t>& journaux) {
  KyBa ba;
  DateService ds;
  std::set<std::string> tries;  // "YYYY/MM": calendar order
  for (std::int32_t e : journaux) {
    d.Lire(CgFile::Ja, e);
    const std::string codja = d.buf.CODJA;
    std::string cle = "O" + codja;
    bool trouve = false, sup = false;
    ba.RGenCle(d.NBa(CgIndex::Ecrit), cle, d.NF(CgFile::Ecrit), trouve, sup);
    if (!trouve) {
      Anomalie("Pas d'Ecriture sur " + TrimBlanksEnd(codja));
      continue;
    }
    std::string mois = MoisDe(d.buf.DATM);
    if (mois.size() < 7) continue;
    cle = "O" + codja;
    bool existe = false, inf = false;
    // The first search gave the month where the walk starts; this one loads the journal's last
    // movement, whose day number becomes the limit fin.
    ba.RGenDCle(d.NBa(CgIndex::Ecrit), cle, d.NF(CgFile::Ecrit), existe, inf);
    if (!existe) {
      Anomalie("Pas d'Ecriture sur " + TrimBlanksEnd(codja));
      continue;
    }
    std::string texte;
    std::int32_t fin = 0;
    ds.DateStockNo(d.buf.DATM, texte, fin);
    for (;;) {
      // Searching from the first day of the month lands on the first movement on or after it.
      // Starting at 04/2024 with nothing before 15/07/2024, the search goes straight to July, so
      // empty months cost no extra search.
      std::string k = "O" + codja + ds.DateTexteStock("01/" + mois);
      ba.RGenCle(d.NBa(CgIndex::Ecrit), k, d.NF(CgFile::Ecrit), trouve, sup);
      // A search that finds nothing, or a movement of another journal, ends the journal's
      // months: the walk never loops on a damaged index.
      if ((!trouve && !sup) || d.buf.CODJAM != codja || d.buf.JALM != "O") {
        Anomalie("Pas d'Ecriture sur " + TrimBlanksEnd(codja) + " Mois " + mois +
                 " Ou Supérieur"_cp);
        break;
      }
      const std::string trouveMois = MoisDe(d.buf.DATM);
      if (trouveMois.size() < 7) break;  // a movement without a date: no month after it
      // Turned round to "YYYY/MM" so that text order is date order: "2023/12" sorts before
      // "2024/01", whereas "12/2023" would sort after "01/2024". The set also merges months shared
      // by several journals.
      tries.insert(trouveMois.substr(3, 4) + "/" + trouveMois.substr(0, 2));
      std::string finMois;
      std::int32_t noFin = 0;
      ds.FinMois("01/" + trouveMois, finMois, noFin);
      const std::string suivant = ds.DateNoTexte(noFin + 1);
      const std::string prochain = suivant.substr(suivant.size() - 7);
      // noFin + 1 is the first day of the next month. Past the last movement there is nothing left
      // to find: with a last movement on 20/07/2024, the walk stops after July because 01/08/2024
      // is later. The second test stops a walk that would search the same month again.
      if (noFin + 1 > fin || prochain == mois) break;
      mois = prochain;
    }
  }
  std::vector<std::string> r;
  for (const std::string& t : tries) r.push_back(t.substr(5, 2) + "/" + t.substr(0, 4));
  return r;
}

void EditJa(CgData& d) {
  KyDec kd;
  KyImp imp;
  BracketListService listes;
  Options o;
  bool ouvert = false;
  for (bool fini = false; !fini;) {
    std::string enrs, codes;
    SelJa(d, enrs, codes);
    const std::vector<std::int32_t> journaux = Numeros(enrs);
    if (journaux.empty()) break;
    const std::vector<std::string> mois = MoisJournaux(d, journaux);
    std::string lignes = "[]";
    for (const std::string& m : mois) listes.AdjQList(lignes, listes.Crelist({m}));
    // The month list is built before this loop, so coming back from the options offers the same
    // months without walking the index again.
    for (;;) {
      const std::string choisis =
          SelectionListes("SELECTION DES MOIS A EDITER", "[[G,7,Mois/Année]]"_cp, lignes);
      std::vector<std::string> moisChoisis;
      for (std::int32_t n : Numeros(choisis)) {
        if (n >= 1 && n <= static_cast<std::int32_t>(mois.size())) {
          moisChoisis.push_back(mois[static_cast<std::size_t>(n - 1)]);
        }
      }
      if (moisChoisis.empty()) {
        fini = true;
        break;
      }
      const Suite s = SaisieOptions(o);
      if (s == Suite::Mois) continue;
      // Leaves only the inner loop; fini is still false, so the journals are offered again and
      // their months recomputed.
      if (s == Suite::Journaux) break;
      imp.OuvEdt(kd.NCE(), {.NumPage = true});
      imp.EdtDeb();
      ouvert = true;
      if (o.EPG) {
        // Half of the lines beyond 15 are skipped above the title: a page of 65 lines gives (65 -
        // 15) / 2 = 25.
        imp.SautLigne((kd.NLI() - 15) / 2);
        imp.EdTitre(kd.NCE(), "G", true);
        imp.SautPage();
      }
      for (const std::string& m : moisChoisis) {
        for (std::int32_t e : journaux) {
          d.Lire(CgFile::Ja, e);
          bool trouve = false;
          KyBa().LectCle(d.NBa(CgIndex::Ja), d.buf.CODJA, d.NF(CgFile::Ja), trouve);
          // EdtJaMois takes the mode by reference and may change it, so each listing starts with a
          // fresh "D".
          std::string mode = "D";
          EdtJaMois(d, TitreJournalMois(d.buf.CODJA, d.buf.NOMJA, m), mode, m, "", o.REGROUPANA,
                    o.CENTCPT, o.EDTCOL);
        }
      }
      fini = true;
      break;
    }
  }
  // The report is opened only once the options are accepted, so leaving from a selection must not
  // close one that was never opened.
  if (ouvert) {
    imp.EdtFin(false);
    imp.CloEdt(false);
  }
}

}  // namespace ky
