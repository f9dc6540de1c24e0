// The program "Entrée des Ecritures": its frame (notices, interface buffer, multisite notice),
// the journal loop, the initialisation of a journal's entry, the proposals of each movement and
// the running display of the entry.
#include <cmath>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/CgData.h"
#include "ledger/core/journals/cg_journals.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/core/util/cg_display.h"
#include "ledger/entry/journal/hooks.h"
#include "ledger/entry/journal/journal.h"
#include "ledger/posting/ecriture/ecriture.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// The field codes declared here (CODJA, NCM, DATM and so on) are the names that Sai, ConsDon,
// MesAD, MesSR and MesSD are called with, so a code renamed here must be renamed in those calls
// too.
const std::string& Description() {
  static const std::string list =
      "[@NRedim,@COL1,[CODJA,CODE DU JOURNAL,A,15],[NOCOLM,NO DE COLONNE,A,2],"
      "[NCM,NO OU NOM COMPTE OU PIECE,A,40],[DATM,DATE DU MOUVEMENT,D],"
      "[DATRECEPT,RECEPT,D,,ML],[CODNATM,CODE NATURE DE DOCUMENT,A,6],"
      "[DATEVM,DATE ECHEANCE/VALEUR,D,,ML],[LIBM,LIBELLE DE L'ECRITURE,A,40],"
      "[NOPM,NUMERO DE PIECE,A,15],[ANOPM,2ème NUMERO DE PIECE,A,15,ML],"
      "[SENSM,SENS MOUVEMENT (D/C),A,1],[DEVM,Monnaie,A,1,ML],[MTM,MONTANT,N2,15,ML],"
      "[OK,O.K,B,,ML]]"_cp;
  return list;
}

std::string AideCles() {
  return "Cons : F1 Mvt - F3 Cpt - F9 Rés - F4 Edit Ecrit - F10 Lettrage"_cp;
}

// The fitted form serves as index key, as the JALPARCG value and in the comparison with TabJaUtil.
// A typed code must pass through here before any of these, or the same journal would not match
// itself.
std::string Code6(const std::string& code) { return FitLeft(TrimEnd(code), CgLargeur::CODJA); }

// The company's parameter record read into the Parcg buffers; false when it is missing.
bool LitParcg(CgData& d) {
  // The result comes back in d.buf, so callers read JALPARCG or MONNAIECG only after a true
  // return.
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Parcg), FitLeft(KyDec().Cp(), CgLargeur::CEPARCG),
                 d.NF(CgFile::Parcg), trouve);
  return trouve;
}

// The multisite notice, when movements were copied into the buffer during the run.
void AvisMultisite() {
  KyDec kd;
  KySaisie ks;
  BracketListService bl;
  std::string l = "[]";
  // Lines short enough for the smallest terminal (100 columns, the box's frame included).
  const std::string lignes[] = {
      "Le Fichier " + kd.Cp() + "TampCG.Dat d'Intégration Multisite est dans :"_cp,
      kd.DirEnt(),
      "Pour Intégrer vos écritures sur d'autres sites, copiez ce Fichier dans le Répertoire"_cp,
      "équivalent des autres ordinateurs (par le réseau ou une clé USB)."_cp,
      "",
      "Pour Enregistrer les Ecritures :",
      "Dans la GESTION DES UTILITAIRES, lancer INTEGRATION INTERFACE D'ENTREE - FORMAT Compta K-Y",
      "ATTENTION : Effectuez ce Transfert dès votre retour au MENU : la prochaine transmission"_cp,
      "demandera de remplacer ce Fichier. Néanmoins (en cas d'erreur) il vous suffit de"_cp,
      "redemander l'intégration par la Touche «F4 Edit Ecrit»."_cp,
  };
  for (const std::string& t : lignes) bl.AdjQList(l, t);
  ks.DimensionFeuille(5, 40);
  ks.EffaceEcran(false);
  ks.AffPos(1, 1);
  ks.AffBloc("N", l, "O", false, true);
  ks.Attente();
}

}  // namespace

// Resets the state of the run, hands control to SaiJournal until the user leaves, then closes the
// interface buffer if it was opened in between. A buffer already open on entry stays open and
// gives no notice.
void EntEcriture(CgData& d) {
  EtatSaisie& e = Etat();
  e.TabJaUtil.clear();
  e.NoJaCour = -1;
  UpdateNotices notices;
  // The interface buffer is opened by the listing of the entries keyed, the first time the user
  // transmits entries to other sites: an entry that transmits nothing leaves no buffer, and an
  // earlier buffer is never touched.
  const bool dejaOuvert = TampCGOuvert();
  SaiJournal(d);
  if (!dejaOuvert && TampCGOuvert()) {
    CloTampCG();
    if (CompteurTampCG() > 1) AvisMultisite();
  }
}

// Loops on the journal's code. The loop ends on an abandon, a return key or an empty code, on an
// abandon at the creation question, or when EntJournal leaves AbandonSaisie set; the other
// outcomes come back to the code field.
void SaiJournal(CgData& d) {
  KyDec kd;
  KySaisie ks;
  // Alt+A on the journal's code already tells of the journal entry, not of the menu.
  HelpTopic aide("ENTECR");
  EtatSaisie& e = Etat();
  std::string code;
  if (LitParcg(d)) code = TrimEnd(d.buf.JALPARCG);
  ks.EffaceEcran(false);
  ks.Titre("Entrée des Ecritures"_cp);
  ks.DimensionFeuille(21, 95);
  std::string description = Description();
  ks.Mates(description);
  ks.AfficheCentre(ks.NbLigne() - 3, "Bleu"_cp, AideCles());
  for (;;) {
    // Under the label: right of it the help would run past a 100-column screen.
    ks.MesSR("CODJA", "B",
             "F5 Modification - Mt et F7 Montant à Rechercher - F8 Choix par Consultation"_cp);
    ks.MesAD("CODJA", "N", "");
    // F7 reads an amount typed in the code field itself, so the code held before the typing is
    // kept here and put back once the search is done.
    const std::string garde = code;
    std::int16_t tr = 0;
    bool retour = false;  // back to the code (loop A)
    for (;;) {
      ks.Sai("CODJA", code, tr, false, "[]", "B");
      if (tr == kd.F7()) {
        std::string t = Trim(code);
        // This continue belongs to the inner loop: an empty or non-numeric text is asked again at
        // once, without redrawing the help or restoring the code.
        if (t.empty() || !KyNbCh::VerifNum(t, 2)) continue;
        if (Hooks().RechMvtJournaux) {
          Hooks().RechMvtJournaux(d, t);
        } else {
          ks.AfficheCentre(ks.NbLigne() - 4, "I", MessageProgrammeAbsent("Recherche d'un Montant"),
                           true);
        }
        code = garde;
        ks.ConsDon("CODJA", code);
        retour = true;
      } else if (tr == kd.F8()) {
        const std::string choisi = ChoixJa(d);
        if (choisi.empty()) {
          retour = true;
        } else {
          // A code picked from the list goes on as if it had been typed and confirmed: with tr set
          // to CR, the key tests further down no longer see F8.
          code = TrimEnd(choisi);
          ks.ConsDon("CODJA", code);
          tr = kd.CR();
        }
      } else if (tr == kd.F5()) {
        ks.MemEcrSais();
        // A text longer than 6 characters cannot be a journal code, so the journals' screen is
        // then opened with no code. Afterwards the code is asked again, which makes the journal be
        // read again from its file.
        EntJa(d, TrimEnd(code).size() <= 6 ? TrimEnd(code) : "");
        ks.ResEcrSais();
        retour = true;
      }
      break;
    }
    if (retour) continue;
    if (EstAbandon(tr) || TrimEnd(code).empty() || EstRetour(tr)) return;
    // The field takes 15 characters but a code has 6 at most. The length is tested before Code6
    // fits the text to the key's width, so that a 7-character text is refused instead of being
    // looked up as another code.
    if (TrimEnd(code).size() > 6) {
      ks.AfficheCentre(ks.NbLigne() - 4, "I", "Code Journal : 6 Caractères au Plus"_cp, true);
      continue;
    }
    const std::string code6 = Code6(code);
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::Ja), code6, d.NF(CgFile::Ja), trouve);
    if (!trouve) {
      ks.MesAD("CODJA", "I", "Inconnu, Voulez vous le Créer ? "_cp);
      bool oui = true;
      std::int16_t t = 0;
      ks.SaiLON(oui, t, "B");
      if (EstAbandon(t)) return;
      if (oui && !EstRetour(t)) {
        ks.MemEcrSais();
        EntJa(d, TrimEnd(code));
        ks.ResEcrSais();
      }
      // Whether the creation was accepted, refused or given up, the code is asked again. The
      // journal is thus used only once LectCle has really found it.
      continue;
    }
    // Tested after the lookup, so a consultation key works only with an existing journal, whose
    // record is then in the buffers.
    if (EstTouchesConsultation(tr)) {
      TouchesFonction(d, tr);
      continue;
    }
    if (tr == kd.F6()) {
      if (Hooks().SupEcrMasse) {
        Hooks().SupEcrMasse(d);
      } else {
        ks.AfficheCentre(ks.NbLigne() - 4, "I",
                         MessageProgrammeAbsent("Suppression d'Ecritures en Masse"), true);
      }
      // The deletion program works on the same buffers, so the journal is read again before its
      // name and options are used; if it is no longer found, the code is asked again.
      KyBa().LectCle(d.NBa(CgIndex::Ja), code6, d.NF(CgFile::Ja), trouve);
      if (!trouve) continue;
    }
    const std::string nomJa = TrimEnd(d.buf.NOMJA);
    const std::string va = TrimEnd(d.buf.VA);
    ks.MesAD("CODJA", "S", nomJa);
    // The journal chosen is kept in the company's parameters and proposed at the next start.
    if (LitParcg(d)) {
      // The comparison must come before JALPARCG is overwritten: the nature kept from the last
      // entry is dropped only when the journal changes.
      if (TrimEnd(code) != TrimEnd(d.buf.JALPARCG)) e.NatEcr.clear();
      d.buf.JALPARCG = code6;
      RecordFileService rf;
      rf.EcrireEnr(d.NF(CgFile::Parcg), rf.LocFich(d.NF(CgFile::Parcg)));
      e.MonnaieEuro = TrimEnd(d.buf.MONNAIECG) == "E";
    }
    e.PropColT = true;
    e.ModeRepet = false;
    int index = -1;
    // A journal already used in this run keeps its row and its index. The limit below therefore
    // stops only a new journal: one already in a full table can still be chosen.
    for (std::size_t i = 0; i < e.TabJaUtil.size(); ++i) {
      if (e.TabJaUtil[i].CodeJa == code6) index = static_cast<int>(i);
    }
    if (index < 0) {
      if (e.TabJaUtil.size() >= kMaxJaUtil) {
        // The table of the run is full: the journal is refused, nothing is written past it.
        SystemFileService().Anomalie("Nb de Journaux Utilisés en Même Temps Saturé"_cp, "CHOIXJAL",
                                     true);
        ks.AfficheCentre(ks.NbLigne() - 4, "I", "Nb de Journaux Utilisés en Même Temps Saturé"_cp,
                         true);
        continue;
      }
      e.TabJaUtil.push_back(JaUtil{code6, "", false});
      index = static_cast<int>(e.TabJaUtil.size()) - 1;
    }
    e.NoJaCour = index;
    // The journal is read once more just before the entry starts, because the steps that follow
    // take LORDCOL, LNPINC and CODNATDOCJA from d.buf.
    KyBa().LectCle(d.NBa(CgIndex::Ja), code6, d.NF(CgFile::Ja), trouve);
    VarMvt().CODNATM.clear();
    JournalSaisi j;
    j.CODJA = code6;
    j.NOMJA = nomJa;
    j.VA = va == "O";
    j.TR = tr;
    EntJournal(d, j);
    if (kd.AbandonSaisie()) return;
  }
}

// Prepares the state for a journal whose record is in d.buf. False means that the numbering was
// refused and its message shown.
bool InitEntJournal(CgData& d) {
  KyDec kd;
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  kd.FAide() = "ENTECR";
  v.SoldeEcriture = v.SoldeEcritureEuro = 0;
  // Zero means that no last movement is known; PropMvt then looks for one in the Ecrno index.
  e.EnrDerMvt = 0;
  e.ModifMvt = false;
  Ecriture ecr(d, v);
  ecr.Nouvelle();
  // An entry left unbalanced by a run cut short is taken back as the entry in progress, its
  // balance computed from its movements: it can then be balanced, or its movements deleted.
  const std::int32_t reprise = ecr.ReprendNonEquilibree();
  if (const Verdict r = ecr.Numerote(); r.Refuse()) {
    KySaisie ks;
    ks.AfficheCentre(ks.NbLigne() - 4, "I", r.message, true);
    return false;
  }
  std::string ordre = Trim(d.buf.LORDCOL);
  std::string premiere;
  BracketListService().ElemListe(ordre, 1, premiere);
  // The first column of the journal's order is the default proposal; it is replaced below when an
  // unbalanced entry is taken back.
  e.NOCOLM = KyNbCh::FCD(Trim(premiere).substr(0, 2), 2);
  e.MtBaseFormule.clear();
  e.MtSaisiFormule.clear();
  if (reprise != 0) {
    e.EnrDerMvt = reprise;
    d.Lire(CgFile::Ecrit, reprise);
    // The entry taken back is still open, so the column proposed is the one after that of its last
    // movement, not the first of the journal.
    e.NOCOLM = ColonneSuivante(d, d.buf.NOCOLM, false);
    CgEcran().Message(
        "Information", "Ecriture non Equilibrée"_cp,
        "L'Ecriture "_cp + v.NOORDM + " du Journal " + TrimEnd(d.buf.CODJA) +
            " n'est pas Equilibrée ("_cp + TexteSolde(v.SoldeEcriture, 0) +
            ") : elle est Reprise. Equilibrez-la, ou Supprimez ses Mouvements (F6)."_cp);
  }
  return true;
}

// Gives the column that follows in the journal's order, or the first one when the entry is
// balanced or the end is reached. With the order [1,2,T] and an open entry, 1 gives 2 and 2 gives
// T; if PropColT is off, T is passed over and, being last, gives 1.
std::string ColonneSuivante(CgData& d, const std::string& colonne, bool equilibre) {
  BracketListService bl;
  const std::string ordre = Trim(d.buf.LORDCOL);
  std::int32_t p = bl.PosListe(ordre, Trim(colonne));
  // A column missing from the order counts as the first, so an open entry goes on with the second
  // when there is one.
  if (p == 0) p = 1;
  const std::int32_t n = bl.NbListe(ordre);
  p = !equilibre && p < n ? p + 1 : 1;
  std::string c;
  bl.ElemListe(ordre, p, c);
  // T is passed over once only, and the column after it is not tested again. When T is the
  // journal's sole column it is still the one returned.
  if (TrimEnd(c) == "T" && !Etat().PropColT) bl.ElemListe(ordre, p < n ? p + 1 : 1, c);
  return KyNbCh::FCD(Trim(c).substr(0, 2), 2);
}

// Fills VarMvt with the values proposed for the next movement, taken from the last movement when
// there is one. The balance decides how: zero means that a new entry begins, anything else that
// the current one goes on. The journal's record must already be in d.buf.
void PropMvt(CgData& d) {
  KyDec kd;
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  DateService ds;
  RecordFileService rf;
  const bool equilibre = KyNbCh::Zero(v.SoldeEcriture, 2);
  const std::string code6 = d.buf.CODJA;
  if (e.EnrDerMvt == 0) {
    std::string cle = code6;
    bool existe = false, infr = false;
    KyBa().RGenDCle(d.NBa(CgIndex::Ecrno), cle, 0, existe, infr);
    if (existe) {
      std::int32_t no = 0;
      std::int16_t err = 0;
      KyBa().Lect(d.NBa(CgIndex::Ecrno), cle, no, err);
      // No key found or a failed read leaves 0, and the proposals then come from the current date
      // and the journal's own nature.
      e.EnrDerMvt = err == 0 ? no : 0;
    }
  }
  if (e.EnrDerMvt != 0) {
    rf.LireEnr(d.NF(CgFile::Ecrit), e.EnrDerMvt);
    const CgBuffers& b = d.buf;
    e.DevDernier = TrimEnd(b.DEVM) == "E";
    v.DATM = ds.DateStockTexte(b.DATM);
    const std::string nature = TrimEnd(b.CODNATM);
    const std::string echeance = ds.DateStockTexte(b.DATEVM);
    if (equilibre) {
      e.NatDerMvt = nature;
      // A new entry starts from the journal's default nature with no due date; inside an open
      // entry both are carried over from the last movement.
      v.CODNATM = TrimEnd(d.buf.CODNATDOCJA);
      v.DATEVM.clear();
    } else {
      v.CODNATM = nature;
      v.DATEVM = echeance;
    }
    v.NOPM = TrimEnd(b.NOPM);
    v.ANOPM = TrimEnd(b.ANOPM);
    v.LLIBM = ListeLibEcr(d);
    // An empty due date does not erase the one remembered, so EchDerMvt holds the latest date
    // actually given.
    if (!TrimEnd(echeance).empty()) e.EchDerMvt = echeance;
    e.LibDerMvt = v.LLIBM;
    if (!equilibre) {
      // While the entry is open, its date, nature and piece numbers are kept as those of the whole
      // entry.
      e.DatEcr = v.DATM;
      e.NatEcr = v.CODNATM;
      e.PieceEcr = v.NOPM;
      e.Piece2Ecr = v.ANOPM;
    } else if (!e.ModifMvt) {
      // A new entry: the piece numbers the journal increments move on.
      BracketListService bl;
      // LNPINC lists which piece numbers move on: [1] increments NOPM alone, [1,2] increments
      // ANOPM as well. Each pass takes the head off the list, which is what ends the loop.
      std::string l = Trim(d.buf.LNPINC);
      while (bl.NbListe(l) > 0) {
        const std::string k = Trim(bl.PreList(l));
        std::string& piece = k == "1" ? v.NOPM : v.ANOPM;
        // An element other than 1 or 2 is dropped before the reference above is used, so it
        // changes neither number.
        if (k != "1" && k != "2") continue;
        std::string s;
        bool echec = false;
        KyNbCh::SucAlphaChn(piece, s, echec);
        // A number that has no successor stays as it was and is proposed unchanged.
        if (!echec) piece = s;
      }
    }
  } else {
    e.DevDernier = false;
    v.DATM = kd.Dat();
    v.CODNATM = TrimEnd(d.buf.CODNATDOCJA);
    v.NOPM.clear();
    v.ANOPM.clear();
    v.LLIBM = "[]";
    e.LibDerMvt = "[]";
  }
  // These fields belong to a single movement and are emptied in both cases, so that no account,
  // sense or amount passes from one movement to the next.
  v.CODANAM.clear();
  v.NCM.clear();
  v.DATLETM.clear();
  v.DATLETPM.clear();
  v.SENSM.clear();
  v.INDM = "N";
  v.MTECRM = Packe(0);
  v.MTDEVM = Packe(0);
  e.CptLibRappel.clear();
  // The currency mark lasts as long as the entry is open and is dropped only when a new one
  // begins.
  if (equilibre) v.DEVM.clear();
}

// The amounts are shown without sign, since the word built from LibSens tells the side. The euro
// part is added only when it is not zero to two decimals, and a balance of zero returns before it
// is looked at.
std::string TexteSolde(double solde, double soldeDev) {
  if (KyNbCh::Zero(solde, 2)) return "Pas de Différence de Balance"_cp;
  std::string t = "Différence de Balance "_cp + LibSens(SensMt(solde)) +
                  "rice : " + Trim(KyNbCh::FormatNum(std::fabs(solde), 2, 24, true));
  if (!KyNbCh::Zero(soldeDev, 2)) {
    t += " - € "_cp + Trim(KyNbCh::FormatNum(std::fabs(soldeDev), 2, 24, true));
  }
  return t;
}

// Expects the movement's record in d.buf. Besides drawing the line, it leaves the movement's month
// and year in MoisDerMvt and AnDerMvt.
void AffMvt(CgData& d) {
  KySaisie ks;
  DateService ds;
  EtatSaisie& e = Etat();
  const CgBuffers& b = d.buf;
  std::string ordre, mvt;
  DecodeOrdMvt(b.ORDM, b.NOMVTM, ordre, mvt);
  const std::string date = ds.DateStockTexte(b.DATM);
  const bool euro = TrimEnd(b.DEVM) == "E";
  std::string montant;
  KyNbCh::ChaiNum(Montant(euro ? b.MTDEVM : b.MTM), 2, montant);
  std::string libelle;
  BracketListService().ElemListe(ListeLibEcr(d), 1, libelle);
  // Builds one style and text pair of the list. The text is escaped because an account or label
  // may hold characters that have a meaning in bracket lists.
  auto seg = [](const char* c, const std::string& t) {
    return "[" + std::string(c) + "," + EscapeListText(t) + "]";
  };
  const std::string l = "[" + seg("B", "Ordre") + "," + seg("N", " " + ordre + "/" + mvt + " ") +
                        "," + seg("B", "Date") + "," + seg("N", " " + ds.DateAff(date) + " ") +
                        "," + seg("B", "Compte") + "," + seg("N", " " + TrimEnd(b.NCM) + " ") +
                        "," + seg("B", "Montant") + "," +
                        seg("N", " " + b.SENSM + " " + b.DEVM + montant + " " + libelle) + "]";
  ks.AffMesCoul(ks.NbLigne() - 2, l, true, -1);
  std::string jour, mois, an;
  ds.EclateDate(date, jour, mois, an);
  e.MoisDerMvt = mois;
  e.AnDerMvt = an;
}

void AffBoiteSolde() {
  KySaisie ks;
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  e.LigneSolde = static_cast<std::int16_t>(ks.NbLigne() - 5);
  std::string l = "[" + EscapeListText(TexteSolde(v.SoldeEcriture, v.SoldeEcritureEuro)) + "]";
  ks.AffPos(e.LigneSolde, 1);
  ks.AffBloc("B", l, "O", true, true);
}

// Redraws the whole entry from VarMvt and Etat. The order matters: the column, account and nature
// records are loaded first, since PropSens and PropMontant read their fields from d.buf.
void AffEcr(CgData& d, bool VA) {
  KySaisie ks;
  EtatSaisie& e = Etat();
  VariablesMvt& v = VarMvt();
  SystemFileService sf;
  KyBa ba;
  const bool equilibre = KyNbCh::Zero(v.SoldeEcriture, 2);
  // 1-2. The balance box.
  AffBoiteSolde();
  // 3. The last movement.
  if (e.EnrDerMvt != 0) {
    RecordFileService().LireEnr(d.NF(CgFile::Ecrit), e.EnrDerMvt);
    AffMvt(d);
  } else {
    e.MoisDerMvt.clear();
    e.AnDerMvt.clear();
    ks.EffaceLigne(static_cast<std::int16_t>(ks.NbLigne() - 2));
  }
  // 4. The column proposed.
  e.NOCOLM = KyNbCh::FCD(Trim(e.NOCOLM).substr(0, 2), 2);
  const std::string code6 = d.buf.CODJA;
  bool trouve = false;
  ba.LectCle(d.NBa(CgIndex::Jac), code6 + e.NOCOLM, d.NF(CgFile::Jac), trouve);
  if (!trouve) sf.Anomalie(e.NOCOLM + " No Colonne Proposée Inconnue"_cp, "ENTECR", false);
  // 5. Against the column's usual sense.
  const std::string scol = TrimEnd(d.buf.SCOL);
  if (e.ModifMvt) {
    // A movement taken back keeps its own sense: with a column set to C and a movement in D the
    // flag becomes true, while an L column accepts either side. Outside a modification, an open
    // entry leaves the flag as it was.
    e.SensColInverse = scol != "L" && scol != TrimEnd(v.SENSM);
  } else if (equilibre) {
    e.SensColInverse = false;
  }
  // 6. Labels carried only inside an entry with the carry-over on.
  if (!((!equilibre && VA) || e.ModifMvt)) v.LLIBM = "[]";
  // 7. The column's account.
  if (TrimEnd(d.buf.COLIB) == "O") {
    // A free column has no account of its own yet, so L replaces the sense left in the buffer by
    // an account read earlier; the nature gets the same treatment below when it is empty.
    d.buf.SENSCPT = "L";
  } else {
    ba.LectCle(d.NBa(CgIndex::Pc), FitLeft(TrimEnd(d.buf.NCJAC), CgLargeur::NCPC), d.NF(CgFile::Pc),
               trouve);
    if (!trouve) sf.Anomalie(d.buf.NCJAC + "COMPTE SUPPRIME COLONNE NON LIBRE", "ENTECR", false);
  }
  // 8. The nature.
  if (!TrimEnd(v.CODNATM).empty()) {
    ba.LectCle(d.NBa(CgIndex::DOCG), FitLeft(TrimEnd(v.CODNATM), CgLargeur::CODOCG),
               d.NF(CgFile::DOCG), trouve);
    if (!trouve) sf.Anomalie(v.CODNATM + "CODE NATURE DOCUMENT INCONNU", "ENTECR", false);
  } else {
    d.buf.SENSDOCG = "L";
  }
  // 9. Sense and amount proposed.
  PropSens(d);
  // Must follow PropSens: the balancing amount is proposed only when the movement's sense, which
  // PropSens may just have set, is opposite to that of the balance.
  PropMontant(d);
  // 10-11. The numbers of the movement and the values in the fields.
  ks.MesAD("NOCOLM", e.ModifMvt ? "R" : "N",
           std::string(e.ModifMvt ? "Modification " : "") + "Ordre Ecriture " + v.NOORDM +
               " / Mouvement " + v.NOMVTM);
  ks.ConsDon("NOCOLM", Trim(e.NOCOLM));
  ks.ConsDon("NCM", v.NCM);
  // Without an account, the balance and name shown beside the field would be those of an earlier
  // one, so both messages are blanked.
  if (TrimEnd(v.NCM).empty()) {
    ks.MesAD("NCM", "N", "");
    ks.MesSD("NCM", "N", "");
  }
  ks.ConsDon("DATM", v.DATM);
  // Under the date, the day of the date proposed: never that of the date of another journal.
  DateService ds;
  ks.MesSR("DATM", "N", ds.DateValide(v.DATM) ? ds.LibJourNo(ds.DateTexteNo(v.DATM)) : "");
  ks.ConsDon("DATEVM", v.DATEVM);
  ks.ConsDon("CODNATM", v.CODNATM);
  ks.ConsDon("NOPM", v.NOPM);
  ks.ConsDon("ANOPM", v.ANOPM);
  AffSensPropose(v.SENSM);
  ks.ConsDon("DEVM", v.DEVM);
  std::string mt;
  // This display comes after the one made by PropMontant and takes its place: when the last
  // movement was in euros, the field shows MTDEVM instead of MTECRM.
  KyNbCh::ChaiNum(Montant(e.DevDernier ? v.MTDEVM : v.MTECRM), 2, mt);
  ks.ConsDon("MTM", mt);
  std::string lib;
  if (v.LLIBM != "[]") BracketListService().ElemListe(v.LLIBM, 1, lib);
  ks.ConsDon("LIBM", lib);
}

}  // namespace ky
