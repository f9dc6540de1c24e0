// The entry-program generator: from a file's description, the text of an entry program in the
// applications' own language (the primary key typed, the record read, its fields edited over
// one or more screens, deleted on request, written with its primary and secondary keys, then
// the next entry) followed by a procedure that chooses a record of the file in a list.
#include <algorithm>

#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "system/dict/Dictionnaire.h"
#include "system/gen/GenCode.h"
#include "system/gen/Generateurs.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

const std::string Q = "\"";
// No leading blank here, unlike Str: the result is glued into labels such as DesEcrCT2, where a
// blank would split the name.
std::string N(int n) { return std::to_string(n); }
// A number as the applications' language writes it with Str: a blank before it when positive.
std::string Str(int n) { return n < 0 ? N(n) : " " + N(n); }

// Turns one bound of a key part into a number: "_" stands for the given default, and what is left
// must be one to five digits. That cap keeps stoi within int, and a sign, a blank or an empty
// bound stops the generation through ArretGeneration.
int Position(const std::string& p, int defaut) {
  if (p == "_") return defaut;
  if (p.empty() || p.size() > 5 ||
      !std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    throw ArretGeneration("@" + p + "@ Position de Clé Incorrecte "_cp, "GenCle");
  }
  return std::stoi(p);
}

// One generation of an entry program: the parameters, the analysis, and the first key field
// (the target of Page Up).
class Saisie {
 public:
  // Both arguments are kept as references, so they must outlive the object; GenProgrammeSaisie
  // meets this by building, running and dropping it in one statement.
  Saisie(const ParamsPs& p, const AnalyseFichier& a) : p_(p), a_(a) {}
  void Texte();

 private:
  void Rem(const std::string& t) { g_.GenRem(t, -1, ""); }
  void RemA(const std::string& t, int decal) { g_.GenRem(t, decal, ""); }
  void Inst(const std::string& l) { g_.GenInst(l); }
  void Vide() { g_.GenLigneVide(); }
  // Gives back the offset of a heading written earlier with that name as GenRem's third argument
  // (Marquage, DesEcr, Primaire, Lecture), so a later heading can line up with it. The named
  // heading has to be generated before the lookup.
  int Id(const std::string& ident) const { return g_.RechDecalId(ident); }

  void DesEcr(const std::vector<ElemChamp>& champs, const std::string& nomEcran);
  void AffDon(const std::vector<ElemChamp>& champs);
  void SaisEcr(const std::vector<ElemChamp>& champs, bool ecranInitial, bool clePrim, bool suivant,
               int noEcran, int nbEcrans);
  void Cle(const std::vector<ElemChamp>& trip, bool affect);
  void AffTamp(const ElemChamp& c);
  void LecTamp(const ElemChamp& c);
  void InitValeur(const ElemChamp& c);
  void Consultation();
  void Entete(const std::vector<ElemChamp>& tous);
  void DebutSaisie(const std::vector<ElemChamp>& tous);
  void ClePrimaire();
  void AutresEcrans();
  void Enregistrement(const std::vector<ElemChamp>& tous);
  void SousRoutineSuppression();

  // The text accumulates in this shared object rather than in Saisie; Genere empties it before a
  // generation, and the viewer reads it afterwards.
  TexteGenere& g_ = TexteGenere::Get();
  const ParamsPs& p_;
  const AnalyseFichier& a_;
  // Set by SaisEcr when its clePrim flag is on: first to the first key field, then, from the
  // second screen on, to the first field of the screen being generated. Code that needs the key
  // field itself must therefore run before those later screens.
  std::string premVarCle_;
};

// Writes the title and the field list of one screen, but no label: the caller writes DesEcr..n:
// first, because the first screen puts a test between its label and its drawing.
void Saisie::DesEcr(const std::vector<ElemChamp>& champs, const std::string& nomEcran) {
  BracketListService bl;
  g_.GenRem("Dessin Ecran " + nomEcran, -1, "DesEcr");
  Rem("Affichage du Titre");
  Inst("Call EffaceEcran");
  Inst("Call Titre(" + Q + p_.tprog + " - " + nomEcran + Q + ")");
  Rem("Affichage de l'Ecran de Saisie");
  std::string elements;
  for (const ElemChamp& c : champs) {
    const LigneGen& l = a_.Ligne(c.e);
    if (l.lf7 == 'S') continue;
    const bool montant = l.lf2 == 'M', nombre = l.lf2 == 'N';
    // One element is name, label, type with its decimals, then width. An amount MT labelled
    // Montant, with fmt D, 2 decimals and width 12, gives [MT,Montant,D2,12]. Types M and L show
    // their fmt letter instead of the type, and B and D carry no width.
    std::string e = "[" + c.v + "," + bl.TexteListe(l.lf1) + ",";
    e += (montant || l.lf2 == 'L') ? std::string(1, l.fmt) : std::string(1, l.lf2);
    if (montant || nombre) e += N(l.lf4);
    if (l.lf2 != 'B' && l.lf2 != 'D') e += "," + N(l.lf3);
    elements += (elements.empty() ? "" : ",") + e + "]";
  }
  Inst("Call Mates(" + Q + "[" + elements + "]" + Q + ")");
}

// Shows the x variables in the zones DesEcr has drawn, so it skips the same system fields, which
// have no zone there.
void Saisie::AffDon(const std::vector<ElemChamp>& champs) {
  for (const ElemChamp& c : champs) {
    if (a_.Ligne(c.e).lf7 == 'S') continue;
    Inst("Call ConsDon(" + Q + c.v + Q + "," + "x" + c.v + "$" + ")");
  }
}

// Generates the typing of a group of fields, with the jumps on the keys that leave a field. The
// flags ecranInitial and clePrim concern the start of the group and fall once a field has been
// handled. When suivant is off, as for the key, no F1 or F2 exit is written, since the record is
// not known yet.
void Saisie::SaisEcr(const std::vector<ElemChamp>& champs, bool ecranInitial, bool clePrim,
                     bool suivant, int noEcran, int nbEcrans) {
  const std::string& CL = p_.codlab;
  const std::string precEcran = "DesEcr" + CL + N(noEcran - 1);
  // F2 on screen 1 goes through MemEcr..1 so that the screen is saved before the next one is
  // drawn; later screens jump straight to the next drawing. With suffix CT, screen 2 of 3 gives
  // DesEcrCT3.
  const std::string suivEcran = noEcran <= 1 ? "MemEcr" + CL + "1" : "DesEcr" + CL + N(noEcran + 1);
  std::string precChamp;
  if (suivant) {
    Rem("Message de Changement Ecran");
    const std::string m =
        noEcran < nbEcrans
            ? "F1 Enregistrement - F2 Ecran Suivant" + " - Flêche et Page Haut Pour Remontée"_cp
            : "F1 Enregistrement - Flêche et Page Haut Pour Remontée"_cp;
    Inst("Call MesBasEcran(" + Q + "B" + Q + "," + Q + m + Q + ")");
  }
  for (const ElemChamp& c : champs) {
    const std::string& V = c.v;
    const std::string xv = "x" + V + "$";
    // The label is written even for a system field, because jumps elsewhere name a field without
    // looking at its kind, such as the return to the first non-key field in DebutSaisie.
    Inst(V + ":");
    if (clePrim) {
      premVarCle_ = V;
      precChamp = V;
    }
    const LigneGen& l = a_.Ligne(c.e);
    // Leaving here keeps both flags up, so the next field on the screen still receives the
    // treatment of a first field.
    if (l.lf7 == 'S') continue;  // a system field: its label only
    RemA(l.lf1, Id("Primaire") + 4);
    // A computed field is displayed and never typed, so it does not become precChamp at the end of
    // this branch: Up from the following field goes back past it to the last typed one.
    if (l.lf7 == 'A') {
      // Shown only: its calculation is left to the developer.
      Rem("Calcul de " + xv);
      Inst(xv + "=<<<<<< A Faire >>>>>>");
      Rem("Affichage du Calcul");
      Inst("Call ConsDon(" + Q + V + Q + "," + xv + ")");
    } else {
      Rem("Saisie");
      Inst("Call Sai(" + Q + V + Q + "," + xv + ",TR)");
      // The first field after the key has no field before it on its screen: up goes back to
      // the first key field, as Page Up does.
      std::string haut = precChamp.empty() ? premVarCle_ : precChamp;
      std::string page = premVarCle_;
      // First field of a later screen: Up returns to the previous screen and Page Up to the first.
      // On screen 3 with suffix CT these are DesEcrCT2 and DesEcrCT1.
      if (clePrim && suivant) {
        haut = precEcran;
        page = "DesEcr" + CL + "1";
      }
      // On the first key field there is nowhere to go back to, so Up, Page Up or an empty value
      // ends the program. It is the sole jump generated to the Fin label.
      if (ecranInitial) {
        Rem("Cas Fin de Programme");
        Inst("If LEN(" + xv + ")=0 OR TR=FH OR TR=PH Then Goto Fin" + CL);
      } else {
        Rem("Gestion des Points de Débranchement"_cp);
        Inst("If TR=FH Then Goto " + haut + " Else If TR=PH Then Goto " + page);
      }
      // A plain validation matches neither test and runs on into the next field; after the last
      // field of a screen it falls into the code that follows, either the next screen or the Enr
      // label.
      if (suivant) {
        std::string s = "If TR=F1 Then Goto Enr" + CL;
        if (noEcran < nbEcrans) s += " Else If TR=F2 Then Goto " + suivEcran;
        Inst(s);
      }
      precChamp = V;
    }
    Vide();
    ecranInitial = false;
    clePrim = false;
  }
}

// Moves a typed value from its x variable to the record field. LSET fills the field in place and
// keeps its length, where a plain assignment would detach the variable from the file buffer. Dates
// go through CompDate instead.
void Saisie::AffTamp(const ElemChamp& c) {
  if (a_.Ligne(c.e).lf2 == 'D') {
    Inst("Call CompDate(x" + c.v + "$," + c.v + "$)");
  } else {
    Inst("LSET " + c.v + "$=x" + c.v + "$");
  }
}

// The reverse of AffTamp, from the record field to the x variable; the record must already have
// been read.
void Saisie::LecTamp(const ElemChamp& c) {
  if (a_.Ligne(c.e).lf2 == 'D') {
    Inst("Call DecompDate(" + c.v + "$,x" + c.v + "$,(rien))");
  } else {
    Inst("x" + c.v + "$=" + c.v + "$");
  }
}

// Generates the computation of Cle$ from the record fields, not from the x variables. With affect
// on, the typed values are therefore moved into the buffer first; the deletion passes false
// because the buffer already holds the record whose key is wanted. The list must hold at least one
// field.
void Saisie::Cle(const std::vector<ElemChamp>& trip, bool affect) {
  std::string k = "Cle$=";
  if (affect) Rem("Affectation du Tampon");
  for (const ElemChamp& t : trip) {
    if (affect) AffTamp(t);
    if (t.pd == "_" && t.pf == "_") {
      k += t.v + "$+";
    } else {
      // Bounds are inclusive, hence the + 1 in the length. Start 3 and end "_" on a field 8 long
      // give MID$(V$,3,6), where V is the field's name.
      const int debut = Position(t.pd, 1);
      const int fin = Position(t.pf, a_.Ligne(t.e).longueur);
      k += "MID$(" + t.v + "$," + N(debut) + "," + N(fin - debut + 1) + ")+";
    }
  }
  Rem("Calcul de la Clé"_cp);
  // Each part was added with a trailing +, and the last one has to go for the expression to be
  // valid.
  k.pop_back();
  Inst(k);
}

// Writes the starting value of one x variable in the form its type is stored in, so that a field
// skipped by F1 can still be moved to the buffer by AffTamp.
void Saisie::InitValeur(const ElemChamp& c) {
  const LigneGen& l = a_.Ligne(c.e);
  const std::string xv = "x" + c.v + "$";
  switch (l.lf2) {
    case 'M':
      // Amounts are held as binary strings, so zero is built with the function matching the
      // field's format: 2 bytes for MKI, 4 for MKS, 8 for MKD.
      Inst(xv + "=" + (l.fmt == 'I' ? "MKI(0)" : l.fmt == 'S' ? "MKS(0)" : "MKD(0)"));
      break;
    case 'N':
      Inst(xv + "=" + Q + "0" + Q);
      break;
    case 'B':
      Inst(xv + "=" + Q + "O" + Q);
      break;
    case 'L':
      Inst(xv + "=" + Q + "[]" + Q);
      break;
    case 'E':
      Inst("Call NUL(x" + c.v + "$)");
      break;
    default:  // A, D
      Inst(xv + "=" + Q + Q);
      break;
  }
}

// Generates a second procedure, separate from the entry program: it reads the records one by one,
// builds a row for each in M$, and returns the code of the row chosen.
void Saisie::Consultation() {
  BracketListService bl;
  const std::string& nfic = a_.nfic;
  g_.GenEntete(
      "Choix Par Consultation Fichier " + nfic,
      "[En Sortie : Code$ le Code Choisi dans la Consultation,                  (Rien (" + Q + Q +
          ") Si Rien choisi,,En Local  : X$ Local pour Chaîne,            L$ Liste pour les Nos "
          "d'Enregistrement,            M$ Liste des Données des Enregistrements à consulter]"_cp);
  Inst("Sub Cons" + nfic + "(Code$)");
  Rem("Déclaration"_cp);
  Inst("Dim L$, M$, X$, I As Long, V0$, V?$");
  Vide();
  g_.GenRem("Lecture de la Liste des Nos d'Enregistrement", -1, "Lecture");
  Inst("Call ListeHomonymeCle(" + a_.prim + "T%," + Q + Q + ",L$)");
  Rem("Constitution de la Liste des Codes et Noms");
  Rem("Initialisation");
  Inst("M$ = " + Q + "[]" + Q);
  Rem("Itération"_cp);
  Inst("While L$ <> " + Q + "[]" + Q);
  Rem("Extraction Premier Element");
  // The generated loop ends when L$ is down to "[]", so it relies on PremList taking the element
  // it returns off the list.
  Inst("Call PremList(L$, X$)");
  Rem("Lecture No Enregistrement");
  Inst("Call LireEnr (" + nfic + "D%, VAL(X$))");
  Rem("Adjonction a la Liste");
  Rem("Calcul des Données à Adjoindre"_cp);
  std::string colonnes;
  std::string h = "[]";
  int k = 0;
  // In one pass this writes the conversions needed inside the generated loop and gathers both the
  // row expression (colonnes) and the header list (h). The two must grow together, or headings
  // would no longer stand over their data.
  for (const ElemChamp& c : a_.allF) {
    const LigneGen& l = a_.Ligne(c.e);
    const std::string vk = "V" + N(k++) + "$";
    const std::string w = N(l.lf3);
    std::string col = vk, cadrage = "G", largeur = w;
    switch (l.lf2) {
      case 'E':
        continue;  // no column, but it counts
      case 'A':
      case 'L':
        col = l.lf5 + "$";
        break;
      case 'M':
        // The stored bytes are turned back into a number by the function matching fmt. Field MT,
        // format S, 2 decimals, width 12, fourth in the list, gives Call FormNum(CVS(MT$), 2,12,
        // Vrai, V3$).
        Inst("Call FormNum(" +
             std::string(l.fmt == 'D'   ? "CVD"
                         : l.fmt == 'S' ? "CVS"
                                        : "CVI") +
             "(" + l.lf5 + "$)," + Str(l.lf4) + "," + w + ", Vrai, " + vk + ")");
        cadrage = "D";
        break;
      case 'N':
        Inst("Call FormNum(VAL(" + l.lf5 + "$)," + Str(l.lf4) + "," + w + ", Vrai, " + vk + ")");
        cadrage = "D";
        break;
      case 'D':
        Inst("Call DecompDate(" + l.lf5 + "$, " + vk + ", (rien))");
        // The width is that of the date as displayed, not the stored length in lf3.
        largeur = "10";
        break;
      case 'B':
        Inst("If " + l.lf5 + "$=" + Q + "O" + Q + " Then " + vk + "=" + Q + "OUI" + Q + " Else " +
             vk + "=" + Q + "NON" + Q);
        largeur = "3";
        break;
      default:
        col = l.lf5 + "$";
        break;
    }
    colonnes += (colonnes.empty() ? "" : ",") + col;
    bl.AdjQList(h, bl.Crelist({cadrage, largeur, l.lf1}));
  }
  Rem("Adjonction à la Liste"_cp);
  Inst("Call AdjQList(M$, Crelist(" + colonnes + "))");
  Inst("Wend");
  Vide();
  g_.GenRem("Selection du Code Concerné"_cp, Id("Lecture"), "");
  // The caller's screen is saved before the list covers it and restored after the choice, whether
  // or not a row was chosen.
  Inst("Call MemEcrSais");
  // The parentheses around M$ pass a copy, so the list used below to find the chosen row is the
  // one built above.
  Inst("Call ChoixList(" + Q + "Consultation Fichier " + nfic + Q + "," + Q +
       std::string(KyNbCh::FRD(h)) + Q + ",(M$),I)");
  Inst("Call ResEcrSais");
  Vide();
  Rem("Gestion des Cas");
  Inst("If I = 0 Then");
  Rem("Cas Abandon");
  Inst("Code$ = " + Q + Q);
  Inst("Else");
  Rem("Lecture du Code Choisi");
  // The code is taken as the first element of the chosen row, so the first field of allF that
  // yields a column has to be the one the caller expects.
  Inst("Code$ = Prelist(ProList(M$, I))");
  Inst("End If");
  Inst("End Sub");
}

// The head: the program's banner, its declarations, its marking and the values before the
// first entry. `tous`: the key fields, then the others.
void Saisie::Entete(const std::vector<ElemChamp>& tous) {
  const std::string& K1 = a_.keyTrip.front().v;
  const int nbEcrans = static_cast<int>(a_.ecrans.size());
  const std::string l1 = a_.Ligne(a_.keyTrip.front().e).lf1;
  g_.GenBandeau(p_.tprog, "=", "-");
  RemA("", 0);
  RemA("En Entrée : Code$ "_cp + l1 + " A Proposer", 0);
  RemA("", 0);
  RemA("En Sortie : Code$ " + l1 + " Créé"_cp, 0);
  RemA("", 0);
  g_.GenTrait("=");
  Inst("Sub " + p_.nprog + "(Code$)");
  Rem("Déclaration"_cp);
  // A field used in part by the key is also among the other fields: declared once.
  std::vector<std::string> noms;
  for (const ElemChamp& c : tous) {
    if (std::find(noms.begin(), noms.end(), c.v) == noms.end()) noms.push_back(c.v);
  }
  std::string dim;
  for (const std::string& v : noms) dim += (dim.empty() ? "" : ",") + ("x" + v + "$");
  Inst("Dim " + dim);
  Inst("Dim DernEnr&, MultEcr As Boolean, EcrM As Boolean, TR As Integer, Cle$");
  Inst("Dim ModifSF As Boolean, EnrMod&, X$, C$, SupSF As Boolean");
  Vide();
  g_.GenRem("Marquage", -1, "Marquage");
  Inst("Call Marquer");
  Vide();
  Rem("Initialisation Avant Saisie");
  // Zero means that no record has been saved yet; the display of the previous record tests for it.
  Inst("DernEnr&=0");
  Inst(std::string("MultEcr=") + (nbEcrans > 1 ? "Vrai" : "Faux"));
  Inst("Ecrm=Faux");
  // The code proposed by the caller becomes the first value of the first key field; the
  // initialisation at DebSais leaves this field out so that the proposal is not wiped.
  Inst("x" + K1 + "$=" + "Code$");
  Vide();
}

// The start of each entry: the fields set to their first values, the first screen drawn and the
// record saved last named.
void Saisie::DebutSaisie(const std::vector<ElemChamp>& tous) {
  const std::string& CL = p_.codlab;
  const std::string& Kn = a_.keyTrip.back().v;
  Inst("DebSais" + CL + ":");
  Rem("Initialisation Saisie");
  // Starts at 1 because element 0 is the first key field, whose value is set before the jump here:
  // Code$ on the first pass, empty after a save.
  for (std::size_t i = 1; i < tous.size(); ++i) InitValeur(tous[i]);
  Vide();
  Inst("DesEcr" + CL + "1:");
  Rem("Gestion Remontée à l'Ecran Initial"_cp);
  // Ecrm is true when screen 1 was saved on the way to screen 2. The saved image is then put back
  // instead of being redrawn, and typing resumes after the key, which is already settled.
  Inst("If Ecrm Then");
  Rem("Restitution de l'Ecran Initial Mémorisé"_cp);
  Inst("Call ResEcrSais");
  Rem("l'Ecran Initial n'est plus Mémorisé"_cp);
  Inst("Ecrm=Faux");
  if (!a_.nonCle.empty()) {  // a file whose fields are all in its key has nowhere to go
    Rem("Saut à la Rubrique Hors Clé Primaire"_cp);
    Inst("Goto " + a_.nonCle.front().v);
  }
  Inst("End If");
  Vide();
  DesEcr(a_.ecrans.front(), "Ecran Initial");
  Rem("Messages");
  Inst("Call MesSD(" + Q + Kn + Q + "," + Q + "B" + Q + "," + Q + "Suppression : Confirmez par F6" +
       Q + ")");
  Vide();
  RemA("Affichage Précédent Enregistrement"_cp, Id("DesEcr"));
  Inst("If DernEnr&<>0 Then");
  Rem("Lecture de l'Enregistrement");
  // The read goes into the record buffer, so the message below takes its values from the V$ names
  // and the x variables of the new entry are untouched.
  Inst("Call LireEnr( " + a_.dVar + ",DernEnr&)");
  Rem("Affichage");
  std::string prec;
  // Each name brings its own leading +, which joins it to the quoted text before it: keys A and B
  // give +A$+B$.
  for (const ElemChamp& c : a_.keyTrip) prec += "+" + c.v + "$";
  Inst("Call MesBasEcran(" + Q + "B" + Q + "," + Q + "Enregistrement Précédent "_cp + Q + prec +
       ")");
  Inst("End If");
  Vide();
}

// The primary key typed, the record read, the mode shown, the deletion on F6.
void Saisie::ClePrimaire() {
  const std::string& CL = p_.codlab;
  const std::string& Kn = a_.keyTrip.back().v;
  const int nbEcrans = static_cast<int>(a_.ecrans.size());
  g_.GenRem("Saisie Constitution Clé Primaire"_cp, -1, "Primaire");
  SaisEcr(a_.keyTrip, true, true, false, 1, nbEcrans);
  RemA("Gestion de Modification", Id("Primaire"));
  Rem("Lecture si Existe");
  Cle(a_.keyTrip, true);
  Rem("Lecture si Existe");
  // The result in ModifSF decides the rest of the entry: true means the record exists and is now
  // in the buffer, false means a creation.
  Inst("Call LectCle(" + a_.tVar + ",Cle$," + a_.dVar + ",ModIfSF)");
  RemA("Initialisation du No Enregistrement Modifié EnrMod"_cp, Id("Primaire") + 4);
  // The number is kept because the buffer may serve other reads before saving; Enregistrement and
  // the deletion subroutine find the old record through it.
  Inst("If ModifSF Then EnrMod&=LocFich(" + a_.dVar + ") Else EnrMod&=0");
  Vide();
  RemA("Affichage du Mode Création/ModIf/Supression"_cp, Id("Primaire"));
  Rem("Calcul du Mode Création/ModIf/Suppression"_cp);
  Inst("If ModifSF Then");
  Rem("Affectation Variables Saisie Pour ModIfication");
  // The key fields are left out, since they have just been typed and matched.
  for (const ElemChamp& c : a_.nonCle) LecTamp(c);
  Rem("Affichage des Données"_cp);
  // Limited to the non-key fields of screen 1, the one on display; later screens show their own
  // values when they are drawn.
  AffDon(a_.ecr1NC);
  Rem("Message Modification ou Suppression");
  // TR still holds the key that ended the last key field, as nothing has been typed since.
  Inst("If TR=F6 Then X$=" + Q + "Suppression" + Q + " Else X$=" + Q + "Modification" + Q);
  Inst("C$=" + Q + "I" + Q);
  Inst("Else");
  Rem("Message");
  Inst("X$=" + Q + "Création"_cp + Q);
  Inst("C$=" + Q + "B" + Q);
  Inst("End If");
  Rem("Affichage du Mode");
  Inst("Call Mesad(" + Q + Kn + Q + ",C$,X$)");
  Vide();
  RemA("Gestion de la Suppression", Id("Primaire"));
  // F6 on a key that does not exist fails this test and the entry goes on as a creation.
  Inst("If ModIfSF And TR=F6 Then");
  Rem("Saisie de la Confirmation de Suppression");
  Inst("SupSF=Faux");
  Inst("Call Sailon(SupSF,TR)");
  // Confirming takes both a true answer and the Enter key; any other combination returns to the
  // first key field with nothing deleted.
  Inst("If TR<>CR Or Not(SupSF) Then Goto " + premVarCle_);
  Rem("Suppression");
  Inst("Gosub Supres" + CL);
  Rem("Retour Nouvelle Saisie");
  Inst("Goto DebSais" + CL);
  Inst("End If");
  Vide();
}

// The other fields, screen by screen.
void Saisie::AutresEcrans() {
  const std::string& CL = p_.codlab;
  const int nbEcrans = static_cast<int>(a_.ecrans.size());
  RemA("Saisie Rubrique Hors Cle Primaire", Id("Primaire"));
  SaisEcr(a_.ecr1NC, false, false, true, 1, nbEcrans);
  Inst("MemEcr" + CL + "1:");
  RemA("Mémorisation de l'Ecran Initial"_cp, Id("Primaire"));
  // With a single screen MultEcr is false, nothing is saved, and control reaches the Enr label
  // directly.
  Inst("If MultEcr Then");
  Rem("Mémorisation de l'Ecran Initial"_cp);
  Inst("Call MemEcrSais");
  Rem("L'Ecran Initial est Mémorisé"_cp);
  Inst("Ecrm=Vrai");
  Inst("End If");
  for (int n = 2; n <= nbEcrans; ++n) {
    const std::vector<ElemChamp>& ecran = a_.ecrans[static_cast<std::size_t>(n - 1)];
    Inst("DesEcr" + CL + N(n) + ":");
    DesEcr(ecran, "No" + Str(n));
    Vide();
    RemA("Affichage Ecran No" + Str(n), Id("Primaire") - 4);
    // Needed in creation too: it shows the starting values, and on a return from a later screen
    // the values already typed.
    AffDon(ecran);
    RemA("Saisie Ecran No" + Str(n), Id("Primaire"));
    // Here clePrim does not mean the key: with suivant it marks the first field of a later screen,
    // whose Up and Page Up leave the screen.
    SaisEcr(ecran, false, true, true, n, nbEcrans);
  }
}

// The record written with its keys, then the next entry, and the end of the program.
void Saisie::Enregistrement(const std::vector<ElemChamp>& tous) {
  const std::string& CL = p_.codlab;
  const std::string& K1 = a_.keyTrip.front().v;
  Vide();
  Inst("Enr" + CL + ":");
  RemA("Gestion de l'Enregistrement", Id("Primaire"));
  Rem("Cas de ModIfication - Lecture et Suppression");
  Inst("If ModifSF Then");
  Rem("Lecture de l'Ancien Enregistrement");
  // The old record is read again because the deletion rebuilds its keys from the buffer. This must
  // come before the new values are moved in, or the secondary keys sought would be the new ones.
  Inst("Call LireEnr( " + a_.dVar + ",EnrMod&)");
  Rem("Suppression");
  Inst("Gosub Supres" + CL);
  Inst("End If");
  Vide();
  Rem("Affectation du Tampon");
  for (const ElemChamp& c : tous) AffTamp(c);
  Vide();
  Rem("Affectation du Code Créé"_cp);
  Inst("Code$=" + K1 + "$");
  Vide();
  Rem("Enregistrement du B-Arbre Primaire " + a_.prim);
  Cle(a_.keyTrip, true);
  Rem("Enregistrement");
  // Comes before the secondary keys, which are inserted with the record number held in DernEnr&.
  Inst("Call InsP(" + a_.tVar + ",Cle$," + a_.dVar + ",DernEnr&)");
  for (const std::string& s : a_.listSec) {
    Rem("Enregistrement du B-Arbre Secondaire " + s + ".DAB");
    Cle(LisTrip(s, a_), true);
    Rem("Enregistrement");
    Inst("Call InsS(" + s + "T%,Cle$,DERNENR&)");
  }
  Vide();
  RemA("Prochaine Saisie", Id("Marquage"));
  Rem("Restitution de l'Ecran Mémorisé"_cp);
  // If the first screen is still saved, it is restored and the flag lowered. Otherwise the next
  // entry would take the return path at DesEcr..1 and jump past the key.
  Inst("If Ecrm Then");
  Rem("Restitution de l'Ecran Initial Mémorisé"_cp);
  Inst("Call ResEcrsais");
  Rem("l'Ecran Initial n'est plus Mémorisé"_cp);
  Inst("Ecrm=Faux");
  Inst("End If");
  Rem("Remontée à Prochaine Saisie"_cp);
  // Cleared by hand because the initialisation at DebSais skips this field; without it the code
  // just saved would be proposed again.
  Inst("x" + K1 + "$=" + Q + Q);
  Inst("Goto DebSais" + CL);
  Vide();
  Inst("Fin" + CL + ":");
  RemA("DeMarquage", Id("Marquage"));
  Inst("Call DeMarquer");
  Vide();
  // Keeps the end of the program from running on into the deletion subroutine below, whose Return
  // needs a Gosub.
  Inst("Exit Sub");
}

// The deletion subroutine: the record's primary and secondary keys removed.
void Saisie::SousRoutineSuppression() {
  const std::string& CL = p_.codlab;
  g_.GenBandeau("Sous Routines Globales Au Programme", "=", "");
  Vide();
  g_.GenEntete("SR de Suppression",
               "[Entrée : L'Enregistrement de Donnée Lu,         ENRMOD Le No Enregistrement "
               "Donné Lu,,Sortie : L'Enregistrement Supprimé Avec Fichiers et B-Arbres "
               "Associés]"_cp);
  Inst("Supres" + CL + ":");
  Rem("Suppression du B-Arbre Primaire " + a_.prim);
  Cle(a_.keyTrip, false);
  Rem("Suppression");
  Inst("Call SupP(" + a_.tVar + ",Cle$,EnrMod&," + a_.dVar + ")");
  for (const std::string& s : a_.listSec) {
    Rem("Suppression du B-Arbre Secondaire " + s + ".DAB");
    Cle(LisTrip(s, a_), false);
    Rem("Suppression");
    Inst("Call SupS(" + s + "T%,Cle$,EnrMod&)");
  }
  Vide();
  Rem("Remise à Zéro Dernier No Enregistrement Saisi"_cp);
  // The last record number may be the one just removed, and zero stops the next entry from reading
  // it for display. When a modification is being saved, the insertion that follows sets it anew.
  Inst("DERNENR&=0");
  Vide();
  Rem("Fin de la Sous Routine");
  Inst("Return");
  Vide();
  Inst("End Sub");
  Vide();
}

void Saisie::Texte() {
  // Key fields come first: Entete and DebutSaisie rely on element 0 being the first key field.
  std::vector<ElemChamp> tous = a_.keyTrip;
  tous.insert(tous.end(), a_.nonCle.begin(), a_.nonCle.end());
  Entete(tous);
  DebutSaisie(tous);
  ClePrimaire();
  AutresEcrans();
  Enregistrement(tous);
  SousRoutineSuppression();
  Consultation();
}

}  // namespace

// Proposes the parameters from the file name: CLIENT gives EntCLIENT and the label suffix CT. A
// one-letter name doubles its letter, and an empty name gets an empty suffix, since taking its
// last character would throw.
ParamsPs ParamsPsDefaut(const std::string& nfic) {
  const std::string f(KyNbCh::FRD(nfic));
  ParamsPs p;
  p.nfic = f;
  p.nprog = "Ent" + f;
  p.tprog = "Entrée Du Fichier "_cp + f;
  p.codlab = f.empty() ? std::string() : f.substr(0, 1) + f.substr(f.size() - 1);
  return p;
}

void GenProgrammeSaisie(const ParamsPs& p, const AnalyseFichier& a) { Saisie(p, a).Texte(); }

// Asks for the four parameters one step at a time, then analyses the file and generates. Inside
// the switch, a break without a change of etape asks for the same field again, which is how a
// refused value is handled.
void GenPs() {
  KyDec kd;
  KySaisie ks;
  ks.EffaceEcran(false);
  ks.Titre("Générateur de Programme de Saisie"_cp);
  std::string champs =
      "[[NFIC,Nom du Fichier,A,6],[NProg,Nom de la Procédure à Générer,A,30],"
      "[TProg,Titre du Programme Affiché,A,60],[CodLab,Suffixe des Labels,A,3]]"_cp;
  ks.Mates(champs);
  ks.MesSD("NFIC", "N", "Fichier de Plus Haut Niveau (Entête Chaînage)"_cp, false);
  enum class Etape { Fichier, Procedure, Titre, Suffixe, Fini } etape = Etape::Fichier;
  ParamsPs p;
  std::int16_t TR = 0;
  while (etape != Etape::Fini) {
    switch (etape) {
      case Etape::Fichier: {
        ks.Sai("NFIC", p.nfic, TR, false, "[]", "B");
        if (kd.AbandonSaisie()) return;
        if (EstRetour(TR)) break;
        p.nfic = std::string(KyNbCh::FRD(p.nfic));
        if (p.nfic.empty()) return;
        if (!Dictionnaire::Get().LitFic(p.nfic)) {
          ks.MotifRefus("Fichier " + p.nfic +
                        " Inconnu des Fichiers Sp\xE9"
                        "cifi\xE9s (Raccourci SF)");
          break;
        }
        etape = Etape::Procedure;
        break;
      }
      case Etape::Procedure:
        // The default is proposed just when the field is empty, so a name entered before going
        // back to the file step is kept.
        if (p.nprog.empty()) p.nprog = ParamsPsDefaut(p.nfic).nprog;
        ks.Sai("NProg", p.nprog, TR, false, "[]", "B");
        if (kd.AbandonSaisie()) return;
        if (EstRetour(TR)) {
          etape = Etape::Fichier;
        } else if (!KyNbCh::FRD(p.nprog).empty()) {
          etape = Etape::Titre;
        } else {
          ks.MotifRefus(
              "Nom de la Proc\xE9"
              "dure Obligatoire");
        }
        break;
      case Etape::Titre:
        if (p.tprog.empty()) p.tprog = ParamsPsDefaut(p.nfic).tprog;
        ks.SaiF("TProg", p.tprog, TR, "B");
        if (kd.AbandonSaisie()) return;
        // Up goes back one step and Page Up goes straight to the file, as in the generated
        // programs.
        if (TR == kd.FH()) {
          etape = Etape::Procedure;
        } else if (TR == kd.PH()) {
          etape = Etape::Fichier;
        } else if (!KyNbCh::FRD(p.tprog).empty()) {
          etape = Etape::Suffixe;
        } else {
          ks.MotifRefus("Titre du Programme Obligatoire");
        }
        break;
      case Etape::Suffixe:
        if (p.codlab.empty()) p.codlab = ParamsPsDefaut(p.nfic).codlab;
        ks.SaiF("CodLab", p.codlab, TR, "B");
        if (kd.AbandonSaisie()) return;
        if (TR == kd.FH()) {
          etape = Etape::Titre;
        } else if (TR == kd.PH()) {
          etape = Etape::Fichier;
        } else if (!KyNbCh::FRD(p.codlab).empty()) {
          etape = Etape::Fini;
        } else {
          ks.MotifRefus("Suffixe des Labels Obligatoire");
        }
        break;
      case Etape::Fini:
        break;
    }
  }
  p.nprog = std::string(KyNbCh::FRD(p.nprog));
  p.tprog = std::string(KyNbCh::FRD(p.tprog));
  p.codlab = std::string(KyNbCh::FRD(p.codlab));
  // Done before Genere, so a description that cannot be analysed shows its message and returns
  // without emptying the previous text or opening the viewer.
  AnalyseFichier a;
  try {
    a = AnalyseGen(p.nfic);
  } catch (const ArretGeneration& e) {
    MessageArret(e);
    return;
  }
  // A warning, not a refusal: the program is generated all the same once the user has gone on.
  if (a.tropDeCles) {
    ks.AffSL(1);
    ks.Aff("I", "Trop de Rubriques Clé Primaire dans l'Ecran Initial"_cp);
    ks.Attente();
  }
  Genere("Programme de Saisie " + p.nfic, [&] { GenProgrammeSaisie(p, a); });
}

}  // namespace ky
