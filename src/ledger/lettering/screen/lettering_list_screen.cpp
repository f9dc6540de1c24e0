// The manual lettering list: the movements of TabLet() in a grid whose "Lettrage" column takes
// the marks; the choice list calls the three procedures below (through the ledger's public
// class) before and after each cell, and they apply the rules of the lettering library.
#include <algorithm>
#include <cmath>
#include <memory>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/lettering/lettering_manual.h"
#include "ledger/lettering/screen/lettering_screen.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/base/value.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/screen/display.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"
#include "ui/choice/KyChoix.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// What the open list keeps beside the lettering state: the table index of each line.
struct Lignes {
  std::vector<std::int32_t> index;  // line n (from 1) shows element index[n - 1]
};
Lignes& LignesLet() {
  static Lignes l;
  return l;
}

std::shared_ptr<KyChoix> Choix() {
  auto c = std::dynamic_pointer_cast<KyChoix>(KyDec().DllChoix());
  return c ? c : std::make_shared<KyChoix>();
}

// The ledger's data of the open list, for the automatic lettering of F4.
CgData*& DonneesListe() {
  static CgData* d = nullptr;
  return d;
}

// The label column shows the movements' labels on 40 characters where the terminal has room for
// them, fewer on a smaller one (wrapped on more lines), so that the amounts always stand whole at
// the right of the list; never fewer than 12.
constexpr std::int32_t kLibelleMax = 40;
constexpr std::int32_t kLibelleMin = 12;

std::string Montant(double m) {
  std::string t;
  KyNbCh::FormNum(m, 2, 12, true, t);
  return t;
}

// The first 8 characters of the external code of the analytic code CAIM, "" when unknown.
std::string CodeAnalytique(CgData& d, const std::string& caim) {
  KyBa ba;
  std::int32_t e = 0;
  std::int16_t st = 0;
  ba.Lect(d.NBa(CgIndex::Anai), caim, e, st);
  if (st != 0) return "";
  std::string rec;
  RecordFileService().LireFichier(d.NF(CgFile::Anal), e, rec);
  return CgPlace::CACG.Of(rec).substr(0, 8);
}

// The cells of a line of the list, its labels still on 40 characters.
struct CellulesLigne {
  std::string date, jal, libelles, anaEch, code, debit, credit;
};

// The cells of movement I (its record read into the Ecrit buffers).
CellulesLigne Cellules(CgData& d, TableLettrage& t, std::int32_t I) {
  DateService ds;
  d.Lire(CgFile::Ecrit, t[I].NOENRL);
  const CgBuffers& b = d.buf;
  CellulesLigne c;
  c.date = ds.DateCourte(ds.DateStockTexte(b.DATM));
  // The journal's code and the movement's order, without the blanks that pad them in the
  // records: the amounts need the room on a small terminal.
  c.jal = TrimEnd(b.CODJAM.substr(0, 6));
  std::string ordre, mvt;
  DecodeOrdMvt(b.ORDM, b.NOMVTM, ordre, mvt);
  if (ordre != "0" || mvt != "0") c.jal += " " + ordre + "-" + mvt;
  BracketListService bl;
  std::string extra = "[]";
  for (const std::string* s : {&b.CODNATM, &b.NOPM, &b.ANOPM}) bl.AdjQList(extra, *s);
  std::int32_t largeur = kLibelleMax;
  c.libelles = LibellesMvt(d, extra, "", largeur, "");
  const bool analytique = b.CAIM.find_first_not_of(' ') != std::string::npos && !b.CAIM.empty();
  c.anaEch = analytique ? CodeAnalytique(d, b.CAIM) : ds.DateAff(ds.DateStockTexte(b.DATEVM));
  c.code = KyNbCh::FCG(CodeAffLet(t, I), 4);
  const double mt = KyNbCh::CVD(b.MTM);
  c.debit = b.SENSM == "D" ? Montant(mt) : "";
  c.credit = b.SENSM == "C" ? Montant(mt) : "";
  return c;
}

// The label column's width for these lines on this terminal: what the other columns leave.
std::int32_t LargeurLibelle(const std::vector<CellulesLigne>& lignes) {
  std::int32_t date = 4, jal = 7, anaEch = 7, code = 8, debit = 5, credit = 6;  // the titles
  auto plus = [](std::int32_t& w, const std::string& t) {
    w = std::max(w, static_cast<std::int32_t>(t.size()));
  };
  for (const CellulesLigne& c : lignes) {
    plus(date, c.date);
    plus(jal, c.jal);
    plus(anaEch, c.anaEch);
    plus(code, c.code);
    plus(debit, c.debit);
    plus(credit, c.credit);
  }
  const std::int32_t libre = LargeurLibreListe({date, jal, anaEch, code, debit, credit},
                                               static_cast<std::int32_t>(lignes.size()));
  return std::clamp(libre, kLibelleMin, kLibelleMax);
}

// The line of the list: the labels wrapped again on the column's width.
std::string Ligne(const CellulesLigne& c, std::int32_t largeur) {
  BracketListService bl;
  std::string libelles = "[]";
  std::string reste = c.libelles;
  while (bl.NbListe(reste) > 0) {
    std::string morceaux = bl.DecoupeList(bl.PreList(reste), largeur, largeur);
    while (bl.NbListe(morceaux) > 0) bl.AdjQList(libelles, bl.PreList(morceaux));
  }
  std::string ligne = "[]";
  for (const std::string* s : {&c.date, &c.jal, static_cast<const std::string*>(&libelles),
                               &c.anaEch, &c.code, &c.debit, &c.credit}) {
    bl.AdjQList(ligne, *s);
  }
  return ligne;
}

double Mt(std::int64_t cents) { return static_cast<double>(cents) / 100.0; }

// The totals lines counted from the bottom of the surface.
void AffTotLet() {
  KySaisie ks;
  const ListeLettrage& l = EtatListe();
  const std::int32_t n = ks.NbLigne();
  ks.AfficheCentre(n - 2, "I", LigneMarques(l, TabLet()), true);
  // Partially lettered movements left out of the table (without the modification) are counted
  // here only: the line says so, and how to list them, in as many words as the terminal has room
  // for beside the three amounts, which are never cut for it.
  std::string partiel = LignePartiel(l);
  if (!partiel.empty() && !KyNbCh::Zero(TabLet().SoldePartiel, 2)) {
    const std::size_t place = std::string("Let Partiel").size();
    const int room = Display::Get().Columns();
    for (const std::string& note : {" (Non Listé : Modif OUI)"_cp, " (Non Listé)"_cp}) {
      std::string annote = partiel;
      annote.insert(place, note);
      if (static_cast<int>(annote.size()) <= room) {
        partiel = std::move(annote);
        break;
      }
    }
  }
  ks.AfficheCentre(n - 3, "I", partiel, true);
}

// Every shown line's lettering cell from the table, then the page redrawn.
void AffCodesLet() {
  auto ch = Choix();
  TableLettrage& t = TabLet();
  RenumeroteCodes(t);
  const std::int16_t col = ch->NoColChoix("Lettrage");
  for (std::int32_t i = 1; i <= t.NbLet(); ++i) {
    if (t[i].NOLIGL != 0) ch->AffecteDynamiqueChoix(t[i].NOLIGL, col, CodeAffLet(t, i));
  }
  ch->ReaffichePageChoix();
}

// The "+" and "*" marks settled as on reaching the next cell, the codes shown again.
void RegleMarques() {
  TableLettrage& t = TabLet();
  ListeLettrage& l = EtatListe();
  if (LetPlus(t, l)) AffCodesLet();
  if (LetJustif(t, l)) AffCodesLet();
  AffTotLet();
}

std::int32_t IndexLigne(std::int32_t N) {
  const Lignes& l = LignesLet();
  if (N < 1 || static_cast<std::size_t>(N) > l.index.size()) return 0;
  return l.index[static_cast<std::size_t>(N - 1)];
}

}  // namespace

void ChoixLettrage(CgData& d, double SoldePartiel, bool& Modifie) {
  KyDec kd;
  TableLettrage& t = TabLet();
  ListeLettrage& l = EtatListe();
  t.SoldePartiel = SoldePartiel;
  l.methodes = MethodesDuCompte(d);
  OuvreListe(t, l);
  DonneesListe() = &d;
  const std::string compte = TrimEnd(d.buf.NCPC) + " " + TrimEnd(d.buf.NOMPC);
  std::int32_t nc = 1;
  for (;;) {
    TotauxListe(t, l);
    RenumeroteCodes(t);
    std::vector<CellulesLigne> cellules;
    LignesLet().index.clear();
    for (std::int32_t i = 1; i <= t.NbLet(); ++i) {
      const std::string code = CodeAffLet(t, i);
      if (l.VoirLettres || code.empty() || code == "*" || code == "+") {
        cellules.push_back(Cellules(d, t, i));
        LignesLet().index.push_back(i);
        t[i].NOLIGL = static_cast<std::int32_t>(LignesLet().index.size());
      } else {
        t[i].NOLIGL = 0;
      }
    }
    const std::int32_t largeur = LargeurLibelle(cellules);
    const std::string entete = "[[G,8,Date],[G,8,Jal/Ord],[G," + std::to_string(largeur) +
                               ",Libellé,NF],[G,8,Ana/Ech,NF],[G,4,Lettrage,NF],[D,12,Débit,NF],"
                               "[D,12,Crédit,NF]]"_cp;
    BracketListService bl;
    std::string donnees = "[]";
    for (const CellulesLigne& c : cellules) bl.AdjQList(donnees, Ligne(c, largeur));
    const double solde = Mt(l.TotSoldeLet);
    std::string titre = "Lettrage " + compte + " - Solde " + SensMt(solde) + " " +
                        Trim(KyNbCh::FormatNum(std::abs(solde), 2, 15, true));
    std::string p = "G", retour;
    if (nc > static_cast<std::int32_t>(LignesLet().index.size())) nc = 1;
    Choix()->ChoixListe(titre, entete, donnees, p, nc, true, "[]", "ProcLetManInit", "Lettrage",
                        "ProcLetManAv", "ProcLetManAp", 3, retour, 0);
    if (retour == "ReCalcul" && !kd.AbandonSaisie()) continue;
    if (retour == "Abandon" || kd.AbandonSaisie()) l.ModifManuelle = l.ModifAuto = false;
    break;
  }
  for (EltLet& x : t.elements) x.NOLIGL = 0;
  DonneesListe() = nullptr;
  Modifie = l.ModifManuelle || l.ModifAuto;
}

void LetManInit() {
  KySaisie ks;
  ks.AffPos(ks.NbLigne() - 6, 1);
  std::string legende =
      "[[[N,+,S],[B, Lettrage   ],[N,-,S],[B, Modif   ],[N,*,G],[B, Justification Solde   ],"
      "[N,/,S],[B, Partiel   ],[N,Rien],[B, Délettrage]],[[Bleu,F4 Lettrage Auto - "_cp +
      std::string(EtatListe().VoirLettres ? "F8 Pas Voir les Lettrés"_cp
                                          : "F8 Revoir les Lettrés"_cp) +
      " - F9 Tout Lettrer Partiellement]]]";
  ks.AffBloc("B", legende, "D", true, true, true);
}

void LetManAv(std::int32_t N, std::string& M) {
  TableLettrage& t = TabLet();
  ListeLettrage& l = EtatListe();
  AffTotLet();
  if (LetPlus(t, l)) AffCodesLet();
  if (LetJustif(t, l)) {
    AffTotLet();
    AffCodesLet();
  }
  const std::int32_t i = IndexLigne(N);
  M = i != 0 ? CodeAffLet(t, i) : "";
  l.CodeAvant = TrimEnd(M);
}

void LetManAp(std::int32_t N, std::string& M, std::int16_t& TR) {
  KyDec kd;
  KySaisie ks;
  TableLettrage& t = TabLet();
  ListeLettrage& l = EtatListe();
  const std::int32_t i = IndexLigne(N);
  if (i == 0) return;
  const std::string c = TrimEnd(M);
  if (c != l.CodeAvant) {
    if (!MarqueLigne(t, l, i, c)) {
      TR = kTrReSaisie;
      return;
    }
    AffCodesLet();
    M = KyNbCh::FCG(CodeAffLet(t, i), 4);  // what the cell shows now ("-" leaves it blank)
  }
  if (TR == kd.F1()) {
    // Ok letters what the screen shows marked, the mark just typed included: no next cell
    // settles it. A "+" group that does not balance stays unlettered, as on any other cell.
    RegleMarques();
    return;
  }
  if (TR == kd.F8()) {
    l.VoirLettres = !l.VoirLettres;
    TR = kTrReCalcul;
  } else if (TR == kd.F4()) {
    auto ch = Choix();
    ch->ChoixVisible(false);
    ks.MemEcr();
    if (DonneesListe() != nullptr) {
      if (LetAutoEcran(*DonneesListe(), t, 0, {}).Lettre) l.ModifAuto = true;
    } else {
      LetAutoListe(t, l);
    }
    ks.Attente();
    ks.ResEcr();
    ch->ChoixVisible(true);
    TR = kTrReCalcul;
  } else if (TR == kd.F9()) {
    ToutPartiel(t, l);
    TR = kTrReCalcul;
  } else if (TR == kd.F10()) {
    l.ModifManuelle = l.ModifAuto = false;
  }
}

void AddLettrageMembers(MemberTable& m) {
  m.Add("ProcLetManInit", [](Object&, std::span<Value>) -> Value {
    LetManInit();
    return {};
  });
  m.Add("ProcLetManAv", [](Object&, std::span<Value> a) -> Value {
    if (a.size() < 2) return {};
    std::string v = AsText(a[1]);
    LetManAv(static_cast<std::int32_t>(AsDouble(a[0])), v);
    a[1] = v;
    return {};
  });
  m.Add("ProcLetManAp", [](Object&, std::span<Value> a) -> Value {
    if (a.size() < 3) return {};
    auto tr = static_cast<std::int16_t>(AsLong(a[2]));
    std::string v = AsText(a[1]);
    LetManAp(static_cast<std::int32_t>(AsDouble(a[0])), v, tr);
    a[1] = v;
    a[2] = std::int64_t{tr};
    return {};
  });
}

}  // namespace ky
