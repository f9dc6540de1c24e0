// The listing and CSV export program generator: from a file's description, the text of a
// program that reads every record of the file in the order of its primary tree and either
// prints it as one line of a framed listing, with column totals, or writes it as one line of
// a CSV file.
#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "system/dict/Dictionnaire.h"
#include "system/gen/GenCode.h"
#include "system/gen/Generateurs.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// Writes a complete listing or CSV program as text. GenPe asks for the file, the procedure name
// and the CSV choice, has AnalyseGen read the description, then hands GenProgrammeEdition to
// Genere, which shows the result. The generated program opens its output, loops over the keys of
// the primary tree and closes; the listing form also takes its frame from GenCadre, whose two
// results feed the totals. The comments identified as Init and Edt are the indentation anchors of
// later sections.
const std::string Q = "\"";
std::string N(int n) { return std::to_string(n); }
bool Numerique(char type) { return type == 'M' || type == 'N'; }

}  // namespace

std::string LibCsv(const std::string& libelle) {
  std::string l;
  for (char c : libelle) {
    if (c != ';') l += c;
  }
  return l;
}

// Builds one bracket element per column: variable, label, type, width except for B and D, decimals
// for M and N, then G, D or C. A 20-character A field NOM gives [NOM,Nom,A,20,G]; an M field MT of
// 10 characters and 2 decimals gives [MT,Montant,M,10,2,D]. Both results are reset on entry.
void GenCadre(const AnalyseFichier& a, std::string& totaux, std::string& plusLarge) {
  BracketListService bl;
  totaux = "[]";
  plusLarge.clear();
  int largeur = 0;
  std::string elements;
  for (const ElemChamp& c : a.allF) {
    const LigneGen& l = a.Ligne(c.e);
    if (l.lf2 == 'E') continue;
    std::string e = "[" + c.v + "," + bl.TexteListe(l.lf1) + ",";
    // An L field is announced as A but still ends with C, since the tests below look at its real
    // type.
    e += l.lf2 == 'L' ? 'A' : l.lf2;
    if (l.lf2 != 'B' && l.lf2 != 'D') e += "," + N(l.lf3);
    if (Numerique(l.lf2)) e += "," + N(l.lf4);
    e += ",";
    if (l.lf2 == 'A') {
      e += "G";
    } else if (Numerique(l.lf2)) {
      e += "D";
      bl.AdjQList(totaux, c.v);
      // Strictly greater: of two columns equally wide, the first in chain order is kept.
      if (l.lf3 > largeur) {
        largeur = l.lf3;
        plusLarge = c.v;
      }
    } else {
      e += "C";
    }
    elements += (elements.empty() ? "" : ",") + e + "]";
  }
  if (!elements.empty()) {
    TexteGenere::Get().GenInst("Call Cadredt(" + Q + "[PS,1,[" + elements + "]," + totaux + "]" +
                               Q + ")");
  }
}

void GenProgrammeEdition(const ParamsPe& p, const AnalyseFichier& a) {
  TexteGenere& g = TexteGenere::Get();
  BracketListService bl;
  const auto rem = [&](const std::string& t) { g.GenRem(t, -1, ""); };
  // Returns to the level of an identified line instead of stepping in from the previous one.
  const auto remA = [&](const std::string& t, const std::string& id) {
    g.GenRem(t, g.RechDecalId(id), "");
  };
  const auto inst = [&](const std::string& l) { g.GenInst(l); };
  const bool csv = p.csv;
  g.GenBandeau(
      csv ? "Sortie du Fichier " + a.nfic + " au Format Csv" : "Edition du Fichier " + a.nfic, "=",
      "");
  inst("Sub " + p.nprog);
  g.GenRem("Déclaration"_cp, -1, "Init");
  inst("Dim Exist As Boolean, NoFic As Integer, E$ , V$, A$");
  g.GenLigneVide();
  remA(csv ? "Initialisation des Fichiers pour la Sortie" : "Initialisation de l'Edition", "Init");
  rem("Lecture de la Première Clé"_cp);
  inst("Call PremCle(" + a.tVar + "," + a.dVar + ",EXIST)");
  rem("Saut à Fin de Programme si Fichier Vide"_cp);
  // Goes to Fin, past the closing call, because nothing has been opened yet at this point.
  inst("If Not(Exist) then Goto Fin");
  if (!csv) {
    rem("Nom Condensé de l'Edition"_cp);
    inst("NCE$=" + Q + Q);
  }
  g.GenLigneVide();
  remA("Entete de l'Edition", "Init");
  std::string totaux, plusLarge;
  if (!csv) {
    rem("Ouverture de l'Edition");
    inst("Call OuvEdt(FAUX,rien,rien,NCE$)");
    rem("Titre de l'Edition");
    inst("Call EdTitre((NCE)," + Q + "G" + Q + ")");
    rem("Cadre d'Edition");
    GenCadre(a, totaux, plusLarge);
    inst("If Abandon Goto FinEdt");
  } else {
    rem("Ouverture du Fichier Csv");
    inst("Call OuvseqO(DirEnt + Cp +" + Q + a.nfic + ".Csv" + Q + ",NoFic)");
    rem("Ecriture de l'Entete dans le Fichier Csv");
    const std::string sep = SystemFileService().SepCsv();
    std::string h;
    bool premier = true;
    for (const ElemChamp& c : a.allF) {
      const LigneGen& l = a.Ligne(c.e);
      if (l.lf2 == 'E') continue;
      // The flag, not an empty h, decides on the separator: a blank first label must still leave
      // its own empty cell.
      h += (premier ? "" : sep) + LibCsv(l.lf1);
      premier = false;
    }
    inst("Call EcrireFichSeq(NoFic, " + Q + h + Q + ")");
  }
  g.GenLigneVide();
  remA("Itération d'Edition"_cp, "Init");
  rem("Itération"_cp);
  inst("While Exist");
  // The While stands at column 16 and this comment at 16 + 6 = 22; the Edt mark lets the reading
  // of the next key come back to 22.
  g.GenRem(csv ? "Adjonction a la ligne d'un enregistrement du Fichier Csv"
               : "Edition  d'un Enregistrement",
           -1, "Edt");
  // Empty in the CSV form yet still recorded as a comment, so the two comments below stand at
  // column 30 instead of 26.
  rem(csv ? "" : "Affectation au Tampon d'Edition");
  if (csv) {
    rem("Initialisation");
    inst("E$ = " + Q + Q);
    rem("Affectation");
  }
  for (const ElemChamp& c : a.allF) {
    const LigneGen& l = a.Ligne(c.e);
    const std::string& V = c.v;
    const std::string fmt(1, l.fmt);
    if (csv) {
      inst("Call DecodeVarCsv(E$ ," + V + "$, " + Q + std::string(1, l.lf2) + Q + ", " + Q + fmt +
           Q + ", " + N(l.lf4) + ")");
    } else if (l.lf2 == 'M') {
      inst("Call AColM(" + Q + V + Q + "," +
           (l.fmt == 'D' ? "CV" + fmt + "(" + V + "$))" : "CDBL(CV" + fmt + "(" + V + "$)))"));
    } else {
      inst("Call ACol(" + Q + V + Q + "," + V + "$)");
    }
  }
  if (!csv) {
    rem("Edition");
    inst("CALL ELC");
    inst("IF ABANDON GOTO FINEDT");
    rem("Saut de Ligne");
    inst("CALL LVT(1)");
  } else {
    g.GenLigneVide();
    rem("Ecriture de l'Enregistrement dans le Fichier Csv");
    inst("Call EcrireFichSeq(NoFic, E$)");
  }
  g.GenLigneVide();
  remA("Lecture de l'Enregistrement Suivant", "Edt");
  inst("Call SuivCle(" + a.tVar + "," + a.dVar + ",Exist)");
  inst("WEND");
  g.GenLigneVide();
  if (!csv) {
    // After WEND the derived column would be 0, hence the return to the Init level, column 8.
    remA("Fin du Cadre", "Init");
    inst("CALL EDTFINCADRE(" + Q + totaux + Q + ")");
    if (totaux != "[]") {
      rem("Totaux des Colonnes");
      std::string t = "[]", reste = totaux;
      // PremList takes the first element off its list, so the loop empties a copy; totaux is
      // written again below. [MT,QT] becomes [[MT,1],[QT,1]].
      while (bl.NbListe(reste) > 0) {
        std::string v;
        bl.PremList(reste, v);
        bl.AdjQList(t, bl.Crelist({v, "1"}));
      }
      inst("CALL EDTOTAL(" + Q + "[[[" + plusLarge + ",Totaux]]," + t + "]" + Q + "," + Q + "+" +
           Q + ")");
      rem("Soulignage des Colonnes");
      inst("CALL EDTFINCOL(" + Q + totaux + Q + ")");
    }
    g.GenLigneVide();
    // An abandoned listing lands here: the end of frame and the totals are skipped, but the
    // listing is still closed.
    inst("FinEdt:");
    remA("Cloture de l'Edition", "Init");
    inst("CALL CLOEDT");
  } else {
    remA("Cloture du Fichier Csv", "Init");
    inst("Call CloDonnee(NoFic)");
  }
  inst("Fin:");
  inst("End Sub");
}

void GenPe() {
  KyDec kd;
  KySaisie ks;
  ks.EffaceEcran(false);
  ks.Titre("Générateur de Programme d'Edition ou Sortie au Format Csv"_cp);
  std::string champs =
      "[[NFIC,NOM DU FICHIER,A,6],[NPROG,NOM DU FICHIER PROGRAMME,A,20],"
      "[SCSV,SORTIE AU FORMAT CSV,B]]";
  ks.Mates(champs);
  ks.MesSD("NFIC", "N", "Fichier de Plus Haut Niveau (Entête Chaînage)"_cp, false);
  enum class Etape { Fichier, Programme, Csv, Fini } etape = Etape::Fichier;
  ParamsPe p;
  std::int16_t TR = 0;
  while (etape != Etape::Fini) {
    switch (etape) {
      case Etape::Fichier:
        ks.Sai("NFIC", p.nfic, TR, false, "[]", "B");
        if (kd.AbandonSaisie()) return;
        // No field comes before this one, so the question is asked again; break leaves the switch,
        // not the loop.
        if (EstRetour(TR)) break;
        p.nfic = std::string(KyNbCh::FRD(p.nfic));
        if (p.nfic.empty()) return;
        if (Dictionnaire::Get().LitFic(p.nfic)) etape = Etape::Programme;
        break;
      case Etape::Programme:
        // Proposed only while the name is blank, so a name already typed survives a step back.
        if (KyNbCh::FRD(p.nprog).empty()) p.nprog = "Csv" + p.nfic;
        ks.Sai("NPROG", p.nprog, TR, false, "[]", "B");
        if (kd.AbandonSaisie()) return;
        if (EstRetour(TR)) {
          etape = Etape::Fichier;
        } else if (!KyNbCh::FRD(p.nprog).empty()) {
          etape = Etape::Csv;
        }
        break;
      case Etape::Csv:
        ks.SaisL("SCSV", p.csv, TR, "B");
        if (kd.AbandonSaisie()) return;
        // FH goes back one field and PH to the first; any other value ends the entry.
        if (TR == kd.FH()) {
          etape = Etape::Programme;
        } else if (TR == kd.PH()) {
          etape = Etape::Fichier;
        } else {
          etape = Etape::Fini;
        }
        break;
      case Etape::Fini:
        break;
    }
  }
  p.nprog = std::string(KyNbCh::FRD(p.nprog));
  AnalyseFichier a;
  try {
    // Read without keys: the program needs the fields and the two channel variables, not the key
    // parts or screens. A failure here shows its message and returns before the generation starts.
    a = AnalyseGen(p.nfic, false);
  } catch (const ArretGeneration& e) {
    MessageArret(e);
    return;
  }
  Genere((p.csv ? "Sortie Csv " : "Edition ") + p.nfic, [&] { GenProgrammeEdition(p, a); });
}

}  // namespace ky
