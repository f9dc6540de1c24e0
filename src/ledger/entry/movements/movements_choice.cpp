// The consultation of the journal's last movements, the choice of an entry by its order number
// and the choice of one movement of an entry.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/entry/movements/movements.h"
#include "ledger/entry/movements/movements_internal.h"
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
#include "ui/choice/KyChoix.h"
#include "ui/entry/KySaisie.h"

namespace ky {

using mvt::Choix;
using mvt::Valeur;

namespace {

// The movement of the Ecrit buffers as a line of the consultation (mvt: the movement number
// first) or of the choice of a movement.
std::string LigneMouvement(CgData& d, bool consultation) {
  BracketListService bl;
  DateService ds;
  const CgBuffers& b = d.buf;
  std::string ordre, mvt;
  DecodeOrdMvt(b.ORDM, b.NOMVTM, ordre, mvt);
  const std::string sens = b.SENSM;
  const double mt = KyNbCh::CVD(b.MTM);
  const std::string colonne = b.NOCOLM;
  const std::string date = ds.DateAff(ds.DateStockTexte(b.DATM));
  const std::string compte = b.NCM;
  const std::string echeance = ds.DateAffCourte(ds.DateStockTexte(b.DATEVM));
  const std::string libelles = mvt::Libelles(d);
  // The consultation shows the whole code, in a column as wide as the widest: a code of more
  // than 6 characters ("ATELIER") is never cut.
  const std::string anal = consultation ? mvt::CodeAnalytique(d) : mvt::CodeAnalytique6(d);
  std::string ligne = "[]";
  if (consultation) bl.AdjQList(ligne, ordre);
  bl.AdjQList(ligne, KyNbCh::FCD(mvt, 5));
  bl.AdjQList(ligne, colonne);
  bl.AdjQList(ligne, date);
  bl.AdjQList(ligne, compte);
  bl.AdjQList(ligne, libelles);
  bl.AdjQList(ligne, echeance);
  bl.AdjQList(ligne, anal);
  if (consultation) {
    bl.AdjQList(ligne, sens == "D" ? mvt::MontantFormate(mt) : "");
    bl.AdjQList(ligne, sens == "D" ? "" : mvt::MontantFormate(mt));
  } else {
    bl.AdjQList(ligne, sens);
    bl.AdjQList(ligne, mvt::MontantFormate(mt));
  }
  return ligne;
}

// The consultation's columns: its lines of LigneMouvement as they are where the terminal has
// room for them. On a smaller one the due date goes under the movement's date and the analytic
// code under its account, the labels are wrapped on what the other columns leave (never fewer
// than 12 characters) and the amounts lose the blanks in front of them, so that the debit and
// the credit always stand whole. The order and the movement stay the first two elements of each
// line.
void ListeMouvementsALEcran(const std::vector<std::string>& lus, std::string& entete,
                            std::string& lignes) {
  BracketListService bl;
  constexpr std::int32_t kLibelle = 40, kLibelleMin = 12;
  // The widest text of each of the ten elements, at least their titles'.
  std::vector<std::int32_t> larg = {5, 5, 3, 4, 9, 7, 7, 4, 5, 6};
  std::int32_t libelle = 7;
  for (const std::string& l : lus) {
    for (std::int32_t c = 1; c <= 10; ++c) {
      std::string x;
      bl.ElemListe(l, c, x);
      if (c == 6) {
        while (bl.NbListe(x) > 0) {
          libelle = std::max(libelle, static_cast<std::int32_t>(bl.PreList(x).size()));
        }
        continue;
      }
      auto& w = larg[static_cast<std::size_t>(c - 1)];
      w = std::max(w, static_cast<std::int32_t>(x.size()));
    }
  }
  const auto n = static_cast<std::int32_t>(lus.size());
  std::vector<std::int32_t> autres = larg;
  autres.erase(autres.begin() + 5);
  if (LargeurLibreListe(autres, n) >= std::min(libelle, kLibelle)) {
    entete =
        "[[D,7,Ordre,,RF,B],[D,7,Mouvt,NF],[G,2,Col,NF],[G,10,Date],[G,10,No Compte,NF],"
        "[G,40,Libellé],[G,8,Ech/Val,NF],[G,"_cp +
        std::to_string(std::max(6, larg[7])) + ",Anal,NF],[D,12,Débit,NF],[D,12,Crédit,NF]]"_cp;
    lignes = "[]";
    for (const std::string& l : lus) bl.AdjQList(lignes, l);
    return;
  }
  // The amounts without their blanks, the date over the due date, the account over the code.
  std::vector<std::vector<std::string>> cel;
  std::vector<std::int32_t> petit = {larg[0], larg[1], larg[2], 0, 0, 5, 6};
  for (const std::string& l : lus) {
    std::vector<std::string> x(10);
    for (std::int32_t c = 1; c <= 10; ++c) bl.ElemListe(l, c, x[static_cast<std::size_t>(c - 1)]);
    for (std::size_t c : {std::size_t{8}, std::size_t{9}}) x[c] = Trim(x[c]);
    for (auto [haut, bas, col] : {std::tuple{3, 6, 3}, std::tuple{4, 7, 4}}) {
      std::string& h = x[static_cast<std::size_t>(haut)];
      const std::string b = Trim(x[static_cast<std::size_t>(bas)]);
      const std::int32_t w = std::max<std::int32_t>(static_cast<std::int32_t>(TrimEnd(h).size()),
                                                    static_cast<std::int32_t>(b.size()));
      petit[static_cast<std::size_t>(col)] = std::max(petit[static_cast<std::size_t>(col)], w);
      h = b.empty() ? TrimEnd(h) : bl.Crelist({TrimEnd(h), b});
    }
    petit[5] = std::max(petit[5], static_cast<std::int32_t>(x[8].size()));
    petit[6] = std::max(petit[6], static_cast<std::int32_t>(x[9].size()));
    cel.push_back(std::move(x));
  }
  petit[3] = std::max(petit[3], 4);
  petit[4] = std::max(petit[4], 9);
  const std::int32_t w = std::clamp(LargeurLibreListe(petit, n), kLibelleMin, kLibelle);
  entete = "[[D,7,Ordre,,RF,B],[D,7,Mouvt,NF],[G,2,Col,NF],[G,10,Date],[G,10,No Compte,NF],[G," +
           std::to_string(w) + ",Libellé],[D,12,Débit,NF],[D,12,Crédit,NF]]"_cp;
  lignes = "[]";
  for (std::vector<std::string>& x : cel) {
    std::string libelles = "[]";
    std::string reste = x[5];
    while (bl.NbListe(reste) > 0) {
      std::string morceaux = bl.DecoupeList(bl.PreList(reste), w, w);
      while (bl.NbListe(morceaux) > 0) bl.AdjQList(libelles, bl.PreList(morceaux));
    }
    std::string ligne = "[]";
    for (const std::string* c : {&x[0], &x[1], &x[2], &x[3], &x[4], &libelles, &x[8], &x[9]}) {
      bl.AdjQList(ligne, *c);
    }
    bl.AdjQList(lignes, ligne);
  }
}

// Reads the movement (journal, order, movement) through its key; false when it is missing.
bool LitMouvement(CgData& d, const std::string& codja, const std::string& ordre,
                  const std::string& mvt) {
  std::string o(3, ' '), m(2, ' ');
  if (Valeur(ordre) < 0 || Valeur(ordre) > kOrdreMax || Valeur(mvt) < 0 || Valeur(mvt) > kMvtMax) {
    return false;
  }
  CodeOrdMvt(ordre, mvt, o, m);
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Ecrno), codja + o + m, d.NF(CgFile::Ecrit), trouve);
  return trouve;
}

}  // namespace

std::string TexteDifferenceBalance(double solde) {
  if (KyNbCh::Zero(solde, 2)) return "Pas de Différence de Balance"_cp;
  return "Différence de Balance "_cp + LibSens(SensMt(solde)) +
         "rice : " + Trim(KyNbCh::FormatNum(std::fabs(solde), 2, 15, true));
}

void ConsMvt(CgData& d, const std::string& ordre, std::string& ordreChoisi,
             std::string& mvtChoisi) {
  KyDec kd;
  KySaisie ks;
  BracketListService bl;
  RecordFileService rf;
  const std::string codja = mvt::CodeJa(d);
  const std::string nomja = TrimEnd(d.buf.NOMJA);
  ks.MemEcrSais();
  const std::int64_t o = Valeur(ordre);
  if (!(o != 0 && mvt::EcritureExiste(d, codja, o)) && !mvt::JournalAMouvements(d, codja)) {
    ks.ResEcrSais();
    return;
  }
  std::string liste;
  KyBa().ListeHomonymeCleR(d.NBa(CgIndex::Ecrno), codja, liste);
  const std::int32_t n = bl.NbListe(liste);
  ks.EffaceEcran(false);
  ks.Titre("Choix du Nombre de Mouvements à Consulter"_cp);
  std::string description = "[[NEAC,Nombre de Derniers Mouvements à Consulter,A,7]]"_cp;
  ks.Mates(description);
  ks.MesAD("NEAC", "N",
           "Sur " + std::to_string(n) + " Mouvements dans le Journal " + TrimEnd(codja));
  ks.MesSD("NEAC", "Bleu", "Tapez sur F1 Pour tous les Consulter");
  std::int64_t k = std::min<std::int64_t>(n, 20);
  for (;;) {
    std::int16_t tr = kd.CR();
    if (n > 20) {
      std::string t = std::to_string(k);
      ks.Sai("NEAC", t, tr, false, "[]", "B");
      k = tr == kd.F1() ? n : Valeur(t);
    } else {
      k = n;
    }
    if (k == 0 || EstSortie(tr)) {
      ks.ResEcrSais();
      return;
    }
    if (k >= 1 && k <= n) break;
  }
  std::vector<std::string> lus;
  std::string e;
  for (std::int64_t p = n - k + 1; p <= n; ++p) {
    bl.ElemListe(liste, p, e);
    rf.LireEnr(d.NF(CgFile::Ecrit), KyNbCh::FRecNb(e));
    lus.push_back(LigneMouvement(d, true));
    ks.MesSD("NEAC", "Bleu", "Adjonction de " + std::to_string(p) + " Sur " + std::to_string(n));
  }
  const std::string titre =
      "Consultation Mouvements Saisis - Journal : " + TrimEnd(codja) + " " + nomja;
  std::string entete, lignes;
  ListeMouvementsALEcran(lus, entete, lignes);
  std::string messages = "[]";
  bl.AdjQList(messages, bl.Crelist({"C", "S", TexteDifferenceBalance(VarMvt().SoldeEcriture)}));
  std::string mode = "F";
  std::int32_t nc = 0;
  std::string retour;
  Choix()->ChoixListe(titre, entete, lignes, mode, nc, true, messages, "", "", "", "", 0, retour,
                      0);
  if (nc <= 0 || nc > bl.NbListe(lignes)) {
    ordreChoisi.clear();
    mvtChoisi.clear();
  } else {
    std::string ligne, c;
    bl.ElemListe(lignes, nc, ligne);
    bl.ElemListe(ligne, 1, c);
    ordreChoisi = std::to_string(Valeur(c));
    bl.ElemListe(ligne, 2, c);
    mvtChoisi = std::to_string(Valeur(c));
    if (!LitMouvement(d, codja, ordreChoisi, mvtChoisi)) {
      SystemFileService().Anomalie(
          "Mouvement Inconnu : " + codja + " " + ordreChoisi + "/" + mvtChoisi, "ConsMvt", false);
    }
  }
  ks.ResEcrSais();
}

void ChoixOrdEcr(CgData& d, const std::string& message, std::string& ordre, std::int16_t& touche) {
  KyDec kd;
  KySaisie ks;
  DateService ds;
  const std::string codja = mvt::CodeJa(d);
  std::string description = "[@NRedim,[E,No Ordre de l'Ecriture,N0,8]]";
  ks.Mates(description);
  if (!mvt::JournalAMouvements(d, codja)) return;
  ks.MesSD("E", "B", "F8 Choix Par Consultation");
  ks.MesAD("E", "I", message);
  for (;;) {
    ks.Sai("E", ordre, touche, false, "[]", "B");
    if (Trim(ordre).empty() || EstSortie(touche)) {
      ordre = "0";
      return;
    }
    if (touche == kd.F8()) {
      std::string copie = ordre, choisi = ordre, mvtChoisi;
      ConsMvt(d, copie, choisi, mvtChoisi);
      ordre = choisi;
      continue;
    }
    const std::int64_t o = Valeur(ordre);
    if (o < 1 || o > kOrdreMax) continue;
    if (!mvt::EcritureExiste(d, codja, o)) continue;
    std::string texte;
    std::int32_t jour = 0;
    ds.DateStockNo(d.buf.DATM, texte, jour);
    if (const Verdict r = VerdictDate(jour); r.Refuse()) {
      ks.MesSD("E", "B", texte + " " + r.message);
      continue;
    }
    ks.MesSD("E", "B", "");
    ordre = std::to_string(o);
    return;
  }
}

void ChoixEcr(CgData& d, const std::string& message, std::string& ordre) {
  KySaisie ks;
  ks.EffaceEcran(false);
  ks.DimensionFeuille(10, 40);
  ks.Titre("CHOIX DE L'ECRITURE");
  std::int16_t touche = 0;
  ChoixOrdEcr(d, message, ordre, touche);
}

void ChoixMvt(CgData& d, const std::string& message, std::string& ordre, std::string& mvt) {
  KySaisie ks;
  BracketListService bl;
  RecordFileService rf;
  const std::string codja = mvt::CodeJa(d);
  ks.MemEcrSais();
  if (Valeur(ordre) == 0) {
    std::string o = mvt::DerniereEcriture(d, codja);
    ChoixEcr(d, message, o);
    if (Valeur(o) == 0) {
      ks.ResEcrSais();
      return;
    }
    ordre = o;
  } else {
    ks.EffaceEcran(false);
  }
  const std::int64_t o = Valeur(ordre);
  std::string liste = "[]";
  if (o >= 1 && o <= kOrdreMax) {
    KyBa().ListeHomonymeCleR(d.NBa(CgIndex::Ecrno), codja + mvt::OrdrePacke(o), liste);
  }
  std::string lignes = "[]", e;
  for (std::int32_t p = 1, n = bl.NbListe(liste); p <= n; ++p) {
    bl.ElemListe(liste, p, e);
    rf.LireEnr(d.NF(CgFile::Ecrit), KyNbCh::FRecNb(e));
    bl.AdjQList(lignes, LigneMouvement(d, false));
  }
  const std::string titre =
      "Choix du Mouvement de L'Ecriture No " + Trim(ordre) + " Pour " + message;
  const std::string entete =
      "[[D,7,Mouvt,NF],[G,2,Col,NF],[G,10,Date],[G,10,No Compte,NF],[G,40,Libellé],"
      "[G,8,Ech/Val,NF],[G,6,Anal,NF],[C,1,Sens,NF],[D,12,Montant,NF]]"_cp;
  // On a narrow terminal the due date under the date, the analytic code under the account, the
  // labels wrapped: the amounts stand whole.
  std::string montre = entete, montrees = lignes;
  ListeALEcran(montre, montrees, 5, {{3, 6}, {4, 7}});
  std::int32_t nc = 0;
  Choix()->ChoixList(titre, montre, montrees, nc, true);
  if (nc <= 0 || nc > bl.NbListe(lignes)) {
    ordre.clear();
    mvt.clear();
  } else {
    std::string ligne, c;
    bl.ElemListe(lignes, nc, ligne);
    bl.ElemListe(ligne, 1, c);
    mvt = std::to_string(Valeur(c));
    ordre = std::to_string(o);
    if (LitMouvement(d, codja, ordre, mvt)) {
      VariablesMvt& v = VarMvt();
      v.NOORDM = ordre;
      v.NOMVTM = mvt;
    } else {
      SystemFileService().Anomalie("Mouvement Inconnu : " + codja + " " + ordre + "/" + mvt,
                                   "CHOIXMVT", false);
      // The buffers hold another movement: nothing is chosen (and the entry's numbers stay as
      // they were), so that nothing else is taken back or deleted in its place.
      ordre.clear();
      mvt.clear();
    }
  }
  ks.ResEcrSais();
}

}  // namespace ky
