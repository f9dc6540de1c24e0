// The depreciation report "IMMOBILISATIONS AMORTISSEMENTS": for each group its criterion
// headings, the assets brought forward, the acquisitions and the disposals of the period with
// their sub-totals, then the group's recapitulation by depreciation mode; recapitulations of
// each level of the criteria when it changes, and a general one.
#include "assets/core/ImmoData.h"
#include "assets/params/immo_params.h"
#include "assets/reports/immo_reports.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// The column codes are the ones RecapMode fills and totals, and the last list names the six amount
// columns; a code changed here must be changed there too.
const char* const kCadreRecap =
    "[PS,1,[[MA,Mode d'Amortissement,A,22,G,[A]],[VA,Val Amortissable,M,12,2,D,[A]],"
    "[CD,Cumul Debut,M,12,2,D],[DOT,Dotation,M,12,2,D],[CES,Cession,M,12,2,D],"
    "[CF,Cumul Fin,M,12,2,D],[VNC,VNC,M,12,2,D,[A]]],[VA,CD,DOT,CES,CF,VNC]]";
const char* const kModes[3] = {"LINEAIRE", "DEGRESSIF", "EXCEPTIONNEL"};

// The index serves both kModes and the rows of a TotNiveau, so their order must stay L, D, E.
// Another mode gives -1, which has to be tested before indexing.
int IndiceMode(const std::string& mode) {
  if (mode == "L") return 0;
  if (mode == "D") return 1;
  if (mode == "E") return 2;
  return -1;
}

std::string Titre(const TitresAna& titres, int k) {
  std::string t;
  BracketListService().ElemListe(titres.LTITANA, k, t);
  return t;
}

}  // namespace

// Level 1 is the group, the levels up to nbCrit_ drop one more trailing criterion each, and
// nbCrit_ + 1 is the general total; index 0 stays unused, hence the + 2. Members are initialised
// in declaration order, so nbCrit_ must be declared ahead of the two tables sized from it.
EditionImmo::EditionImmo(ImmoData& d, const TabExer& t, const TitresAna& titres, bool compta,
                         const BornesEdition& b)
    : d_(d),
      t_(t),
      titres_(titres),
      compta_(compta),
      b_(b),
      nbCrit_(static_cast<int>(b.TabCrit.size())),
      TabTot(static_cast<std::size_t>(nbCrit_ + 2)),
      LibCrit(static_cast<std::size_t>(nbCrit_ + 1)) {}

// Keeps room for three lines, so that a total is not parted from the rule above it.
void EditionImmo::PageCheck() {
  KyDec kd;
  if (kd.LI() + 3 > kd.NLI()) KyImp().SautPage();
}

void EditionImmo::TitSection(const std::string& T) {
  KyImp imp;
  imp.TraitCol("[NOMFRN]", true, false, 0);
  imp.ACol("NOMFRN", T, "@", true, 0, true, false);
  imp.Elc();
  imp.TraitCol("[NOMFRN]", true, true, 0);
  imp.Lvt(1);
}

// G holds one six-character code per criterion, in the order of TabCrit: criterion j starts at (j
// - 1) * 6, so the second starts at 6. lib[0] is padded to line up the headings printed here;
// lib[1] is the short form kept for the titles of EdtAmort's totals.
void EditionImmo::LibellesCriteres(const std::string& G) {
  KyDec kd;
  KyImp imp;
  SystemFileService sf;
  int lgCrit = 6;  // "NATURE"
  for (int k = 1; k <= titres_.NBTITANA; ++k) {
    lgCrit = std::max(lgCrit, static_cast<int>(Titre(titres_, k).size()));
  }
  for (int j = 1; j <= nbCrit_; ++j) {
    const std::string code = G.substr(static_cast<std::size_t>(j - 1) * 6, 6);
    const int critere = b_.TabCrit[static_cast<std::size_t>(j - 1)];
    auto& lib = LibCrit[static_cast<std::size_t>(j)];
    // Criterion 1 is the nature; a criterion c above it stands for analytic title c - 1, so 3
    // reads title 2.
    if (critere == 1) {
      if (!LitNatureImmo(d_, code)) {
        sf.Anomalie("Code Nature Inconnu " + code, "EDTIMO.IMO", true);
        d_.buf.CODNAT = code;
      }
      lib[0] = KyNbCh::FCG("NATURE", lgCrit, false) + " : " + d_.buf.CODNAT + " " +
               TrimEnd(d_.buf.LIBNAT);
      lib[1] = "NATURE : " + TrimEnd(d_.buf.CODNAT) + " " + TrimEnd(d_.buf.LIBNAT);
    } else {
      const std::string T = Titre(titres_, critere - 1);
      bool trouve = false;
      KyBa().LectCle(d_.NBa(ImmoIndex::Anaimo), FitLeft(std::to_string(critere - 1), 2) + code,
                     d_.NF(ImmoFile::Anaimo), trouve);
      std::string codeAna = d_.buf.CODEANA, nom = d_.buf.NOMANA;
      // A blank code means that none was given and is labelled so, without an anomaly. A filled
      // code missing from the index is reported and printed as it stands, so the group still has
      // its heading.
      if (!trouve) {
        if (!TrimEnd(code).empty()) {
          sf.Anomalie("Code " + TrimEnd(T) + " Inconnu " + code, "EDTIMO.IMO", true);
          codeAna = code;
          nom.clear();
        } else {
          codeAna = "<Omis>";
          nom = "<Non Renseigné>"_cp;
        }
      }
      lib[0] = KyNbCh::FCG(T, lgCrit, false) + " : " + codeAna + " " + TrimEnd(nom);
      lib[1] = TrimEnd(T) + " : " + TrimEnd(codeAna) + " " + TrimEnd(nom);
    }
    if (kd.LI() + 14 > kd.NLI()) imp.SautPage();
    imp.EdtLS(lib[0], "PD", false, 0, "Arial");
  }
}

// Prints one level, then adds it to the level above and zeroes it. Levels must therefore be closed
// from the lowest up, as EdtAmort does: one printed too early would miss the figures still waiting
// below it. niveau runs from 1 to nbCrit_ + 1.
void EditionImmo::RecapMode(int niveau, const std::string& titre) {
  KyDec kd;
  KyImp imp;
  ++NbRecap;
  if (kd.LI() + 14 > kd.NLI()) imp.SautPage();
  imp.EdtLS(titre, "PD", false, 0, "Arial");
  imp.CadrEdt(kCadreRecap);
  TotNiveau& tot = TabTot[static_cast<std::size_t>(niveau)];
  // The callback, when set, must get the figures here, since a level below the general one is
  // zeroed at the end.
  if (sortie) sortie(niveau, titre, tot);
  for (int m = 0; m < 3; ++m) {
    const TotMode& r = tot[static_cast<std::size_t>(m)];
    imp.ACol("MA", std::string("TOTAL ") + kModes[m]);
    imp.AColM("VA", r.ValAmo);
    imp.AColM("CD", r.CumDeb);
    imp.AColM("DOT", r.DotPer);
    imp.AColM("CES", r.CumCes);
    imp.AColM("CF", r.CF());
    imp.AColM("VNC", r.VNC());
    imp.Elc();
    if (kd.Abandon()) return;
  }
  imp.Lvt(1);
  PageCheck();
  imp.EdtFinCadre("[VA,CD,DOT,CES,CF,VNC]", true);
  imp.EdTotal("[[[MA, TOTAL]],[[VA,1],[CD,1],[DOT,1],[CES,1],[CF,1],[VNC,1]]]", "", true, 0);
  imp.EdtFinCol("[VA,CD,DOT,CES,CF,VNC]");
  imp.SautLigne(1);
  // The level's figures go up one level and start again from zero.
  if (niveau < nbCrit_ + 1) {
    TotNiveau& haut = TabTot[static_cast<std::size_t>(niveau + 1)];
    for (std::size_t m = 0; m < 3; ++m) {
      haut[m].ValAmo = KyNbCh::FA(haut[m].ValAmo + tot[m].ValAmo, 2);
      haut[m].CumDeb = KyNbCh::FA(haut[m].CumDeb + tot[m].CumDeb, 2);
      haut[m].DotPer = KyNbCh::FA(haut[m].DotPer + tot[m].DotPer, 2);
      haut[m].CumCes = KyNbCh::FA(haut[m].CumCes + tot[m].CumCes, 2);
      tot[m] = TotMode{};
    }
  }
}

// Takes one record of figures per asset from a reader shared by the sections. The figures carry no
// asset number that is checked here, so the lists must be walked in the order of the sequence; a
// skipped asset would shift the figures of those after it.
void EditionImmo::EdtImoPer(const std::vector<std::int32_t>& L,
                            Suite<ChiffresActif>::Lecteur& chiffres, Section s) {
  ChiffresActif c;
  bool suite = true;
  for (std::int32_t E : L) {
    if (!chiffres.Suivant(c)) SuiteEndommagee();
    // An abandoned report prints no more, its figures read to the section's end.
    if (suite) suite = EdtActif(E, c, s);
  }
}

// Prints the asset's lines unless only recapitulations are wanted; its figures go to level 1 in
// both cases. False means the user abandoned during the lines, before the asset was counted.
bool EditionImmo::EdtActif(std::int32_t E, const ChiffresActif& c, Section s) {
  KyDec kd;
  KyImp imp;
  DateService ds;
  d_.Lire(ImmoFile::Immo, E);
  const ImmoBuffers a = d_.buf;

  if (!b_.RecapSeule) {
    std::string date;
    std::int32_t no = 0;
    ds.DateStockNo(s == Section::C ? a.DATCES : a.DATACQ, date, no);
    imp.ACol("NOMFRN", "Ordre : " + a.NUMNATI + " - Date : " + date);
    imp.AColM("VALACQ", c.VAL);
    imp.AColM("TAUX", KyNbCh::CVS(a.TAUX));
    imp.ACol("MODAMO", a.MODAMO);
    if (s == Section::AN) imp.AColM("CUMAMO", c.DotAnt + c.CumExer);
    if (s != Section::C) imp.AColM("DOTAMO", c.DotBorn);
    imp.AColM("CUMFIN", c.CumFin);
    imp.AColM("VNC", c.VNC);
    imp.Elc();
    if (kd.Abandon()) return false;
    std::vector<const std::string*> lignes{s == Section::C ? &a.NOMCLT : &a.NOMFRN};
    if (!TrimEnd(a.DESCRI).empty()) lignes.push_back(&a.DESCRI);
    if (!TrimEnd(a.REMIMO).empty()) lignes.push_back(&a.REMIMO);
    for (const std::string* l : lignes) {
      imp.ACol("NOMFRN", *l);
      imp.Elc();
      if (kd.Abandon()) return false;
    }
    imp.Lvt(1);
    if (kd.Abandon()) return false;
  }

  // The totals by mode; a mode that is none of the three reaches no row.
  const int m = IndiceMode(TrimEnd(a.MODAMO));
  if (m < 0) {
    SystemFileService().Anomalie("Cas non Prévu s/Mode Amortissement"_cp, "EDTIMO.IMO", true);
  } else {
    TotMode& r = TabTot[1][static_cast<std::size_t>(m)];
    // A disposal takes its value out and puts its depreciation in CumCes. An asset of 1000.00
    // brought forward with 400.00, charged 100.00 and also listed as disposed of with 500.00
    // leaves ValAmo 0.00, CumDeb 400.00, DotPer 100.00 and CumCes 500.00.
    if (s == Section::C) {
      r.ValAmo = KyNbCh::FA(r.ValAmo - c.VAL, 2);
      r.CumCes = KyNbCh::FA(r.CumCes + c.CumFin, 2);
    } else {
      r.ValAmo = KyNbCh::FA(r.ValAmo + c.VAL, 2);
      r.CumDeb = KyNbCh::FA(r.CumDeb + c.CumExer + c.DotAnt, 2);
      r.DotPer = KyNbCh::FA(r.DotPer + c.DotBorn, 2);
    }
  }
  return true;
}

// Handles the groups in one pass. They must be sorted by key, since level changes are found by
// comparing a group with the next one alone, and must follow the order of the figures in
// p.chiffres.
void EditionImmo::EdtAmort(const std::vector<GroupeImmo>& groupes, const PeriodeSuite& p) {
  KyDec kd;
  KyImp imp;
  Suite<ChiffresActif>::Lecteur chiffres(p.chiffres);
  NbRecap = 0;
  kd.NCE() = "IMMOBILISATIONS AMORTISSEMENTS DU " + b_.DATDEB + " AU " + b_.DATFIN;
  imp.OuvEdt(kd.NCE(), options);
  imp.EdTitre(kd.NCE(), "G", true);
  const std::string du = TrimEnd(b_.DATDEBA).empty() ? "" : " Du " + b_.DATDEBA;
  imp.EdtLS("ACQUISITIONS " + du + " Au " + b_.DATFINA, "PD", false, 0, "Arial");
  imp.SautLigne(1);
  std::string classement = "Classement Par : ";
  for (std::size_t p = 0; p < b_.TabCrit.size(); ++p) {
    if (p != 0) classement += ", ";
    const int c = b_.TabCrit[p];
    classement += c == 1 ? std::string("NATURE") : TrimEnd(Titre(titres_, c - 1));
  }
  imp.EdtLS(classement, "PD", false, 0, "Arial");
  imp.SautLigne(1);

  const std::string P = " DU " + b_.DATDEB + " AU " + b_.DATFIN;
  const std::string cadre =
      "[PS,1,[[NOMFRN,DESCRIPTION,A,33,G],[VALACQ,Valeur,M,12,2,D],[TAUX,Taux,M,6,2,D,[A]],"
      "[MODAMO,M,A,1,G],[@AMORTISSEMENTS " +
      P +
      ",[CUMAMO,Cumul Debut,M,12,2,D],[DOTAMO,Dotation,M,12,2,D,[A]],"
      "[CUMFIN,Cumul Fin,M,12,2,D,[A]],[VNC,VNC,M,12,2,D,[A]]]],"
      "[VALACQ,CUMAMO,DOTAMO,CUMFIN,VNC]]";
  const bool detail = !b_.RecapSeule;

  for (std::size_t g = 0; g < groupes.size(); ++g) {
    const GroupeImmo& gr = groupes[g];
    LibellesCriteres(gr.G);
    if (detail) imp.CadrEdt(cadre);
    if (!gr.ANouv.empty()) {
      if (detail) TitSection(" A NOUVEAU");
      EdtImoPer(gr.ANouv, chiffres, Section::AN);
      if (detail) {
        PageCheck();
        imp.TraitCol("[VALACQ,CUMAMO]", true, false, 0);
        imp.EdSTotal("[[[NOMFRN,TOTAL A NOUVEAU]],[[VALACQ,1],[CUMAMO,1]]]", "+", true, 0);
        imp.Lvt(1);
      }
    }
    if (!gr.Acq.empty()) {
      if (detail) TitSection(" ACQUISITIONS");
      EdtImoPer(gr.Acq, chiffres, Section::A);
      if (detail) {
        PageCheck();
        imp.TraitCol("[VALACQ]", true, false, 0);
        imp.EdSTotal("[[[NOMFRN,TOTAL ACQUISITION]],[[VALACQ,1]]]", "+", true, 0);
      }
    }
    if (detail) {
      // VALACQ has had its sub-totals above; these three columns have none there, so their level 1
      // sums are passed on here before the level 2 line is printed.
      imp.CumTotal("DOTAMO", 1, "+");
      imp.CumTotal("CUMFIN", 1, "+");
      imp.CumTotal("VNC", 1, "+");
      PageCheck();
      imp.TraitCol("[VALACQ,DOTAMO,CUMFIN,VNC]", false, false, 0);
      imp.EdSTotal(
          "[[[NOMFRN,TOTAL A NOUVEAU+ACQUISITION]],[[VALACQ,2],[DOTAMO,2],[CUMFIN,2],[VNC,2]]]", "",
          true, 0);
    }
    if (!gr.Ces.empty()) {
      if (detail) {
        imp.Lvt(1);
        TitSection(" CESSIONS");
      }
      EdtImoPer(gr.Ces, chiffres, Section::C);
      if (detail) {
        PageCheck();
        imp.TraitCol("[VALACQ,CUMFIN,VNC]", true, false, 0);
        // The minus sign takes the disposals off, where the earlier sections add with a plus, so
        // that TOTAL GENERAL shows what remains.
        imp.EdSTotal("[[[NOMFRN,TOTAL CESSION]],[[VALACQ,1],[CUMFIN,1],[VNC,1]]]", "-", true, 0);
      }
    }
    if (detail) {
      PageCheck();
      imp.EdtFinCadre("[VALACQ,CUMFIN,VNC]", true);
      imp.EdTotal("[[[NOMFRN, TOTAL GENERAL]],[[VALACQ,2],[CUMFIN,2],[VNC,2]]]", "", true, 0);
      imp.EdtFinCol("[VALACQ,CUMFIN,VNC]");
      imp.SautLigne(2);
    }
    RecapMode(1, "Ventilation Par Mode d'Amortissement");
    if (detail) imp.SautPage();

    // The levels whose criteria change after this group.
    auto titre = [&](int k) {
      // Level k names the first nbCrit_ - k + 1 criteria: with 3 criteria, level 2 names two and
      // level 3 names one. LibCrit must still describe the group just printed, so this runs before
      // the next LibellesCriteres.
      std::string t = "Total - ";
      for (int j = 1; j <= nbCrit_ - k + 1; ++j) {
        if (j != 1) t += ", ";
        t += LibCrit[static_cast<std::size_t>(j)][1];
      }
      return t;
    };
    if (g + 1 == groupes.size()) {
      for (int k = 2; k <= nbCrit_; ++k) RecapMode(k, titre(k));
    } else {
      const std::string& N = groupes[g + 1].G;
      for (int k = 2; k <= nbCrit_; ++k) {
        // The length of key that level k shares: with 3 criteria, level 2 compares 12 characters
        // and level 3 compares 6. Keys equal over 12 are equal over 6 too, so the first match ends
        // the loop.
        const std::size_t n = static_cast<std::size_t>(6 * (nbCrit_ - k + 1));
        if (N.compare(0, n, gr.G, 0, n) == 0) break;
        RecapMode(k, titre(k));
      }
    }
    // LI at 0 means the page has just been turned; another break would leave a blank one.
    if (detail && kd.LI() != 0) imp.SautPage();
    if (kd.Abandon()) return;
  }
  // With a single recapitulation the general one would only repeat it. By now the levels below
  // have been added into the last one.
  if (NbRecap > 1) {
    RecapMode(nbCrit_ + 1, "TOTAL GENERAL");
    imp.SautPage();
  }
}

}  // namespace ky
