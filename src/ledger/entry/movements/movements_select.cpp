// The movements of one entry chosen for deletion: a list in which lines are marked, or, for an
// entry too long to be listed, a range of movement numbers (its bounds can be computed from an
// account's first run of movements in the entry).
#include <memory>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_accounts.h"
#include "ledger/entry/movements/movements.h"
#include "ledger/entry/movements/movements_internal.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/choice/KyChoix.h"
#include "ui/entry/KySaisie.h"

namespace ky {

using mvt::Choix;
using mvt::Valeur;

namespace {

// Takes the first element of the list ListeLibEcr builds; a movement without label lines gives an
// empty text.
std::string PremierLibelle(CgData& d) {
  BracketListService bl;
  std::string l = ListeLibEcr(d), x;
  if (bl.NbListe(l) > 0) bl.ElemListe(l, 1, x);
  return x;
}

// The movement of the Ecrit buffers beside a range bound.
std::string LigneBorne(CgData& d) {
  DateService ds;
  const CgBuffers& b = d.buf;
  const std::string date = ds.DateCourte(ds.DateStockTexte(b.DATM));
  const std::string compte = b.NCM;
  const std::string sens = b.SENSM;
  const double mt = KyNbCh::CVD(b.MTM);
  const std::string libelle = KyNbCh::FCG(PremierLibelle(d), 22);
  return date + " " + compte + " " + libelle + " " + mvt::CodeAnalytique6(d) + " " + sens + " " +
         mvt::MontantFormate(mt);
}

// The movement of the Ecrit buffers as a row of the list.
std::string LigneListe(CgData& d) {
  BracketListService bl;
  DateService ds;
  const CgBuffers& b = d.buf;
  std::string ordre, mvt;
  DecodeOrdMvt(b.ORDM, b.NOMVTM, ordre, mvt);
  const std::string colonne = b.NOCOLM, compte = b.NCM, sens = b.SENSM;
  const std::string date = ds.DateCourte(ds.DateStockTexte(b.DATM));
  const double mt = KyNbCh::CVD(b.MTM);
  const std::string libelle = PremierLibelle(d);
  const std::string anal = mvt::CodeAnalytique6(d);
  // The eight cells follow the column order of the heading in ParListe, so a cell moved here must
  // move there too.
  return bl.Crelist({mvt, colonne, date, compte, libelle, anal, sens, mvt::MontantFormate(mt)});
}

// The movement `numero` of the entry read through its key: its position in the entry's list
// (0 when it is not there), its line beside field I.
std::int32_t Borne(CgData& d, const std::string& codja, const std::string& ordreC,
                   const std::string& liste, const std::string& numero, const std::string& I) {
  const std::int64_t m = Valeur(numero);
  // Valeur turns blank or unreadable input into 0, so this test refuses it too. It must come
  // before the packing, which keeps only the low two bytes: 65541 would pack like 5 and find
  // another movement.
  if (m < 1 || m > kMvtMax) return 0;
  bool trouve = false;
  // The key is the journal on 6 characters, the order on 3 bytes and the movement on 2; movement
  // 258 ends it with the bytes 1 and 2.
  KyBa().LectCle(d.NBa(CgIndex::Ecrno), codja + ordreC + PackOrdMvt(m, 2), d.NF(CgFile::Ecrit),
                 trouve);
  if (!trouve) return 0;
  const std::int32_t e = RecordFileService().LocFich(d.NF(CgFile::Ecrit));
  // The record number is put in the text form the list's elements have, since the search is for an
  // equal element.
  const std::int32_t p = BracketListService().PosListe(liste, KyNbCh::FRedNb(e));
  if (p != 0) KySaisie().MesAD(I, "N", LigneBorne(d));
  return p;
}

// Runs the screen as a small state machine over four fields: account, first number, last number,
// confirmation. A refused value leaves champ unchanged, so the same field is asked again. The
// result is "[]" when the user gives up, otherwise the elements of liste between the two positions
// found by Borne.
std::string ParPlage(CgData& d, const std::string& but, const std::string& ordre,
                     const std::string& codja, const std::string& ordreC,
                     const std::string& liste) {
  KyDec kd;
  KySaisie ks;
  BracketListService bl;
  RecordFileService rf;
  ks.EffaceEcran(false);
  ks.Titre("SELECTION DES MOUVEMENTS - Ecriture No " + ordre);
  std::string champs =
      "[@COL1,[NC,No Compte à Rechercher,A,10],[OMp,Premier No d'Ordre Mouvement,N0,8],"
      "[OMd,Dernier No d'Ordre Mouvement,N0,8],"
      "[OK,Confirmez vous cette Sélection pour Suppression,B]]"_cp;
  ks.Mates(champs);
  std::string aide = bl.Crelist(
      {"Vous devez indiquer le Premier et Dernier No d'ordre des Mouvements",
       "qui sont à Sélectionner pour "_cp + but + " dans l'écriture No "_cp + ordre + ".",
       "Vous pouvez indiquer un No de compte à rechercher qui calculera"_cp,
       "sa première et sa dernière occurrence (contiguë) dans l'écriture."_cp});
  ks.AffPos(12, 1);
  ks.AffBloc("N", aide, "O");
  const std::int32_t n = bl.NbListe(liste);
  enum class Champ { Compte, Premier, Dernier, Ok } champ = Champ::Compte;
  std::string compte, premier, dernier;
  std::int32_t posP = 0, posD = 0;
  for (;;) {
    // Reset on each turn, so that the key that ended the previous field does not carry over into
    // the next one.
    std::int16_t tr = kd.CR();
    switch (champ) {
      case Champ::Compte: {
        bool choisi = false;
        std::string nom;
        SaiPC(d, "NC", compte, false, tr, "", true, choisi, nom);
        if (EstSortie(tr)) return "[]";
        // A blank account skips the search and keeps the bounds already entered.
        if (TrimEnd(compte).empty()) {
          champ = Champ::Premier;
          break;
        }
        // Cleared before the search, because premier is filled only while it is empty; an old
        // bound would otherwise survive.
        premier.clear();
        dernier.clear();
        bool apres = false, vu = false;
        std::string e;
        // Finds the first unbroken run of the account. With accounts 401, 512, 512, 401, 512 and
        // 512 asked for, premier comes from position 2, dernier from position 3, and the walk
        // stops at position 4 without reaching the last 512.
        for (std::int32_t p = 1; p <= n; ++p) {
          bl.ElemListe(liste, p, e);
          // Reading the record fills the Ecrit buffers, from which the account and the movement
          // number are then taken.
          rf.LireEnr(d.NF(CgFile::Ecrit), KyNbCh::FRecNb(e));
          ks.AfficheCentre(23, "B", std::to_string(p) + " " + TrimEnd(d.buf.NCM), true);
          std::string o, m;
          DecodeOrdMvt(d.buf.ORDM, d.buf.NOMVTM, o, m);
          if (TrimEnd(d.buf.NCM) == TrimEnd(compte)) {
            dernier = m;
            if (premier.empty()) premier = m;
            vu = true;
          } else if (vu) {
            apres = true;
            break;
          }
        }
        ks.EffaceLigne(23, 1);
        if (apres) champ = Champ::Premier;
        break;
      }
      case Champ::Premier:
        ks.Sai("OMp", premier, tr, false, "[]", "B");
        if (EstAbandon(tr)) return "[]";
        if (EstRetour(tr)) {
          champ = Champ::Compte;
          break;
        }
        // Position 0 means the number is out of range or not in this entry, and the field is asked
        // again.
        posP = Borne(d, codja, ordreC, liste, premier, "OMp");
        if (posP != 0) champ = Champ::Dernier;
        break;
      case Champ::Dernier:
        ks.Sai("OMd", dernier, tr, false, "[]", "B");
        if (EstAbandon(tr)) return "[]";
        // This key goes back one field, while the PH key below goes straight back to the account.
        if (tr == kd.FH()) {
          champ = Champ::Premier;
          break;
        }
        if (tr == kd.PH()) {
          champ = Champ::Compte;
          break;
        }
        // Compared as numbers, since as texts "10" would come before "9". Equal bounds pass and
        // select a single movement.
        if (Valeur(dernier) < Valeur(premier)) break;
        posD = Borne(d, codja, ordreC, liste, dernier, "OMd");
        // The final loop runs over list positions, so the positions must be in order as well as
        // the numbers.
        if (posD != 0 && posD >= posP) champ = Champ::Ok;
        break;
      case Champ::Ok: {
        // The answer starts at "N" each time, so validating without typing returns to the last
        // number instead of confirming a deletion.
        std::string reponse = "N";
        ks.Sai("OK", reponse, tr, false, "[]", "B");
        if (EstAbandon(tr)) return "[]";
        if (tr != kd.CR() || Trim(reponse) != "O") {
          champ = Champ::Dernier;
          break;
        }
        std::string r = "[]", e;
        // Both ends are included: positions 3 to 5 give three elements.
        for (std::int32_t p = posP; p <= posD; ++p) {
          bl.ElemListe(liste, p, e);
          bl.AdjQList(r, e);
        }
        return r;
      }
    }
  }
}

// Builds one display row for each element of liste, in the same order, so that row p stands for
// element p. The positions the user marks are turned back into elements of liste through that
// match; a row skipped or sorted here would select the wrong movement.
std::string ParListe(CgData& d, const std::string& but, const std::string& ordre,
                     const std::string& liste) {
  BracketListService bl;
  RecordFileService rf;
  std::string lignes = "[]", e;
  const std::int32_t n = bl.NbListe(liste);
  for (std::int32_t p = 1; p <= n; ++p) {
    bl.ElemListe(liste, p, e);
    // LigneListe works from the Ecrit buffers, so the record has to be read first.
    rf.LireEnr(d.NF(CgFile::Ecrit), KyNbCh::FRecNb(e));
    bl.AdjQList(lignes, LigneListe(d));
  }
  const std::string titre = "Sélection du Mouvement de l'Ecriture No "_cp + ordre + " Pour " + but;
  const std::string entete =
      "[[D,7,Mouvt],[G,2,Col,NF],[G,8,Date],[G,10,No Compte,NF],[G,40,Libellé],[G,6,Anal,NF],"
      "[C,1,Sens,NF],[D,13,Montant,NF]]"_cp;
  // On a narrow terminal the analytic code under the account, the labels wrapped: the amounts
  // stand whole.
  std::string montre = entete, montrees = lignes;
  // Works on copies of the heading and rows. Columns count from 1: 4 is the account and 6 the
  // analytic code.
  ListeALEcran(montre, montrees, 5, {{4, 6}});
  std::string lec = "[]";
  Choix()->SelectList(titre, montre, montrees, lec, true);
  std::string r = "[]", x;
  // When lec does not come back as a list, nothing is selected.
  if (!bl.EstListe(lec)) return r;
  for (std::int32_t i = 1, m = bl.NbListe(lec); i <= m; ++i) {
    bl.ElemListe(lec, i, x);
    const std::int64_t p = Valeur(x);
    // A position that is not a number becomes 0 through Valeur and is passed over, like one beyond
    // the last row.
    if (p < 1 || p > n) continue;
    bl.ElemListe(liste, p, e);
    bl.AdjQList(r, e);
  }
  return r;
}

}  // namespace

// Returns the chosen movements as elements of the entry's record list, or "[]" for none. The
// caller's ordre is changed: it receives the entry picked here, or its own number rewritten in
// plain decimal form.
std::string SelMvtSup(CgData& d, const std::string& but, std::string& ordre) {
  KySaisie ks;
  BracketListService bl;
  const std::string codja = mvt::CodeJa(d);
  // Saves the entry screen. Each return below is preceded by ResEcrSais, and a new exit must do
  // the same or the user's screen is not put back.
  ks.MemEcrSais();
  if (Valeur(ordre) == 0) {
    // The journal's last entry is what ChoixEcr starts from; if the order is still worth 0
    // afterwards, no entry was chosen.
    ordre = mvt::DerniereEcriture(d, codja);
    ChoixEcr(d, but, ordre);
    if (Valeur(ordre) == 0) {
      ks.ResEcrSais();
      return "[]";
    }
  } else {
    ks.EffaceEcran(false);
  }
  const std::int64_t o = Valeur(ordre);
  // OrdrePacke expects a number in range, so negative and oversized orders stop here.
  if (o < 1 || o > kOrdreMax) {
    ks.ResEcrSais();
    return "[]";
  }
  // Drops blanks and leading zeros, so " 007" appears as "7" in the titles.
  ordre = std::to_string(o);
  const std::string ordreC = mvt::OrdrePacke(o);
  std::string liste;
  // Journal and order are the first 9 bytes of the movement key, which brings together the
  // movements of one entry. ParPlage needs this list in movement order, since it takes a range of
  // positions.
  KyBa().ListeHomonymeCleR(d.NBa(CgIndex::Ecrno), codja + ordreC, liste);
  std::string ligne =
      "[[Suplage,Selection par Plage de Mouvements (Cas Nb Mvt trop volumineux),B]]";
  ks.Mates(ligne);
  ks.MesAD("Suplage", "N", "NON Selection classique, OUI Saisie du 1er et dernier No Ordre Mvt");
  // An entry with exactly kSelMvtListeMax movements still gets the list. Beyond that, ParPlage
  // avoids building a row per movement and reads the whole entry only if an account search needs
  // it.
  const std::string r = bl.NbListe(liste) > kSelMvtListeMax
                            ? ParPlage(d, but, ordre, codja, ordreC, liste)
                            : ParListe(d, but, ordre, liste);
  ks.ResEcrSais();
  return r;
}

}  // namespace ky
