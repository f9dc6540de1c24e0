// The dictionary's printed listings: the list of the described files with their B-trees and
// chainings, the description of one file (header, trees with their key construction,
// chainings, field lines with their positions), and both together for every file. The
// dictionary belongs to no company, so titles carry no company line.
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/chains/ChainService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "print/report/KyImp.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "system/dict/dict_specification.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// The report is named by `document` (its PDF file and its page lines), titled by `titre`.
void Ouvre(KyImp& imp, const std::string& titre, const std::string& document) {
  KyDec kd;
  // The name is set before the report is opened, as OuvEdt receives it. It can differ from the
  // title: EdtFicApp prints the list under its own title in a report that carries another name.
  kd.NCE() = document;
  imp.OuvEdt(kd.NCE(), {.NumPage = true});
  imp.EdTitre(titre, "G", false);
}
void Ouvre(KyImp& imp, const std::string& titre) { Ouvre(imp, titre, titre); }

const char* const kTitreListe = "EDITION LISTE DES FICHIERS SPECIFIES";
// The list followed by every file's description: a report of its own, named as its menu entry.
const char* const kTitreTous = "EDITION DES SPECIFICATIONS DE TOUS LES FICHIERS";

// The listing label of a field type, by its place in "[A,M,N,D,E,B,L]".
std::string LibelleType(const std::string& type) {
  static const std::string* const libelles[] = {&"Chaîne"_cp, &"Nb Codé"_cp,  &"Nb Chaîne"_cp,
                                                &"Date"_cp,   &"No Enreg"_cp, &"Booléen"_cp,
                                                &"Liste"_cp};
  // The letters stand in the same order as the labels above: "N" is at place 2 and gives "Nb
  // Chaîne". A new type must be added to both at the same place.
  static const std::string types = "AMNDEBL";
  const std::size_t k = type.size() == 1 ? types.find(type[0]) : std::string::npos;
  // An unknown letter, or a type that is not one character long, is reported as an anomaly. The
  // index below relies on AnoCom not coming back.
  if (k == std::string::npos) KyAno().AnoCom(type + " Inconnu", "EdtFic");
  return *libelles[k];
}

// The list of the described files in a report named `document`.
void ListeFic(bool Fermer, std::string& L, const std::string& document) {
  // L receives the names in the order printed, trimmed and escaped, for EdtFicApp to go through.
  // With Fermer false the report stays open, so that the caller can print on in it.
  KyDec kd;
  KyBa ba;
  KyImp imp;
  RecordFileService rf;
  BracketListService bl;
  Dictionnaire& d = Dictionnaire::Get();
  // Set before the first test, so an empty dictionary gives back an empty list. No report is
  // opened in that case.
  L = "[]";
  bool trouve = false;
  std::string cle;
  ba.PremCle(d.NBaFic, d.NFFic, trouve, cle);
  if (!trouve) return;
  Ouvre(imp, kTitreListe, document);
  imp.CadrEdt(
      "[PS,30,[[NOMFIC,Fichier Donnée,A,6,G],[DFE,Entreprise,B,C],[@B-Arbres,[NAT,Nature,A,10,G],"
      "[BA,Fichier,A,10,G]],[@Chainage,[NF,Nature,A,6,G],[@Dépendance,[CHN,Nature,A,10,G],"
      "[CHF,Fichier,A,10,G]]]],[]]"_cp);
  bool abandon = kd.Abandon();
  if (!abandon) {
    std::string lba, lch;
    // The record numbers of the trees and chainings are listed once, before the loop. Each file
    // then reads through both lists and keeps the records that name it.
    ba.ListeHomonymeCle(d.NBaBa, "", lba, false);
    ba.ListeHomonymeCle(d.NBaChain, "", lch, false);
    const std::int64_t nba = bl.NbListe(lba), nch = bl.NbListe(lch);
    for (; trouve && !abandon; ba.SuivCle(d.NBaFic, d.NFFic, trouve, cle)) {
      // The name is kept with its padding, because NOMD, CHAINL and CHAINE are compared with it at
      // full width. It is trimmed for the list L alone.
      const std::string nomfic = d.c.NOMFIC;
      imp.ACol("NOMFIC", nomfic, "@", true);
      imp.ACol("DFE", d.c.DFE);
      bl.AdjQList(L, EscapeListText(TrimEnd(nomfic)));
      std::vector<std::pair<std::string, std::string>> arbres;
      for (std::int64_t i = 1; i <= nba; ++i) {
        rf.LireEnr(d.NFBa, static_cast<std::int32_t>(AsLong(Value(bl.ProList(lba, i)))));
        if (d.c.NOMD == nomfic) arbres.emplace_back(d.c.NATT, TrimEnd(d.c.NOMT));
      }
      struct Lien {
        std::string role, autre, fichier;
      };
      std::vector<Lien> liens;
      for (std::int64_t i = 1; i <= nch; ++i) {
        rf.LireEnr(d.NFChain, static_cast<std::int32_t>(AsLong(Value(bl.ProList(lch, i)))));
        // The first text is the part this file plays, the second the part of the file at the other
        // end: a line file of header H shows "Ligne", "Entête", "H". A file chained to itself is
        // listed once, as the line.
        if (d.c.CHAINL == nomfic) {
          liens.push_back({"Ligne", "Entête"_cp, TrimEnd(d.c.CHAINE)});
        } else if (d.c.CHAINE == nomfic) {
          liens.push_back({"Entête"_cp, "Ligne", TrimEnd(d.c.CHAINL)});
        }
      }
      std::size_t a = 0, c = 0;
      // Trees and chainings are printed side by side, so the longer of the two sets the number of
      // rows: two trees and three chainings take three. The name and flag were set before the loop
      // and go out with the first row.
      while (!abandon && (a < arbres.size() || c < liens.size())) {
        if (a < arbres.size()) {
          imp.ACol("NAT", arbres[a].first);
          imp.ACol("BA", arbres[a].second, "@", true);
          ++a;
        }
        if (c < liens.size()) {
          imp.ACol("NF", liens[c].role);
          imp.ACol("CHN", liens[c].autre);
          imp.ACol("CHF", liens[c].fichier, "@", true);
          ++c;
        }
        imp.Elc();
        abandon = kd.Abandon();
      }
      if (abandon) break;
      // For a file with neither tree nor chaining, this is the call that prints its name and flag.
      imp.Elc();
      abandon = kd.Abandon();
      if (abandon) break;
      imp.Lvt(1);
    }
    // An abandoned list does not get the end of its frame, but the report is still closed below
    // when the caller asked for it.
    if (!abandon) imp.EdtFinCadre("[]", true);
  }
  if (Fermer) imp.CloEdt(false);
}

}  // namespace

void EdtListeFic(bool Fermer, std::string& L) { ListeFic(Fermer, L, kTitreListe); }

// Prints the file whose Fic record is in the shared fields on entry. With Ouvrir true it opens and
// closes its own report; with false it prints in the one already open and leaves it open.
void EdtFic(bool Ouvrir) {
  KyDec kd;
  KyBa ba;
  KyImp imp;
  RecordFileService rf;
  BracketListService bl;
  Dictionnaire& d = Dictionnaire::Get();
  const std::string nomfic = d.c.NOMFIC;
  const std::string n = TrimEnd(nomfic);
  if (Ouvrir) {
    Ouvre(imp, "EDITION SPECIFICATIONS FICHIER " + n + ".DAT");
  } else {
    // This renames the open report after the file. EdtFicApp gives it back its own name before
    // closing it.
    kd.NCE() = "EDITION SPECIFICATIONS FICHIER " + n + ".DAT";
    imp.EdTitre(kd.NCE(), "G", false);
  }
  imp.EdtLS("Longueur : " + TrimEnd(d.c.LONGENR) + " - No Canal : " + n + "D%", "PD");
  imp.EdtLS(d.c.DFE == "O" ? "Dépendance Par Entreprise"_cp : "Indépendant des Entreprises"_cp,
            "GS");
  imp.SautLigne(1);

  bool trouve = false;
  std::string cle;
  for (ba.PremCle(d.NBaBa, d.NFBa, trouve, cle); trouve; ba.SuivCle(d.NBaBa, d.NFBa, trouve, cle)) {
    // The trees of the file are found by walking the whole Ba tree and passing over the records of
    // other files.
    if (d.c.NOMD != nomfic) continue;
    const std::string t = TrimEnd(d.c.NOMT);
    imp.EdtLS("B-Arbre  " + std::string(d.c.NATT == "P" ? "Primaire" : "Secondaire") + " : " + t +
                  ".dab - No Canal : " + t + "T%",
              "PD");
    imp.EdtLS("Longueur de la Clé     : "_cp + d.c.LONGCLE, "MS");
    std::string s = "Construction de la Clé :"_cp;
    const std::string p(s.size(), ' ');
    std::string reste = TrimEnd(d.c.LCLE);
    // A key description that is not a list leaves the label printed alone.
    if (bl.EstListe(reste)) {
      while (bl.NbListe(reste) > 0) {
        std::string x;
        bl.PremList(reste, x);
        // Elements share a line up to 93 characters; the one that would pass this starts a new
        // line, indented by the width of the label. After the 24-character label, six elements of
        // 10 characters fit, at 90, and the seventh moves down.
        if ((s + x).size() + 1 > 93) {
          imp.EdtLS(s, "MS");
          s = p + " " + x;
        } else {
          s += " " + x;
        }
      }
    }
    imp.EdtLS(s, "MS");
    imp.SautLigne(1);
  }
  for (ba.PremCle(d.NBaChain, d.NFChain, trouve, cle); trouve;
       ba.SuivCle(d.NBaChain, d.NFChain, trouve, cle)) {
    // A chaining is printed whether the file is its line or its header, so it appears in the
    // descriptions of both files.
    if (d.c.CHAINL != nomfic && d.c.CHAINE != nomfic) continue;
    const std::string l = TrimEnd(d.c.CHAINL), h = TrimEnd(d.c.CHAINE);
    imp.EdtLS("Chaînage de : "_cp + l + ".dat (" + l + "D%) - " + "Entête : "_cp + h + ".dat (" +
                  h + "D%)",
              "PD");
    imp.EdtLS("Position Chaînage Arrière : "_cp + d.c.PNEA + " - Chaînage Avant  : "_cp + d.c.PNES,
              "MS");
    imp.EdtLS("Position Premier  Chaîne  : "_cp + d.c.PPE + " - Dernier  Chaîne : "_cp + d.c.PDE,
              "MS");
    imp.SautLigne(1);
  }

  imp.CadrEdt(
      "[PS,1,[[NO,NO,N,3,0,D],[NRUB,RUBRIQUE/EXEMPLE,A,40,G],[@FORMAT,[FORMAT,TYPE/LONG,A,9,G],"
      "[FORMINT,INTERNE,A,6,C]],[NOMVAR,VARIABLE,A,16,G],[TYPEMOD,M,A,1,G],"
      "[CODOM,CODE DOMAINE,A,20,G],[@POSITION,[DEB,DEBUT,N,5,0,D],[FIN,FIN,N,5,0,D]]],[]]");
  // The Fic record is read again by name before its chain is followed. A name that can no longer
  // be found is an anomaly.
  ba.LectCle(d.NBaFic, nomfic, d.NFFic, trouve);
  if (!trouve) KyAno().AnoCom(nomfic + " Inexistant ", "EdtFic");
  // The lines in chain order; a broken chain (a loop, a link out of the file) ends the walk.
  const std::int32_t nbl = rf.NbEnr(d.NFLfic);
  std::int32_t e = UnpackLink(d.c.PremLfic);
  int no = 0;
  std::int32_t pos = 0;
  bool abandon = false;
  // A chain without a fault has at most nbl lines, so the step count also bounds a chain that
  // loops.
  for (std::int32_t pas = 0; pas < nbl && e > 0 && e <= nbl; ++pas) {
    d.Lire(DictFile::Lfic, e);
    const std::int32_t largeur = KyNbCh::CVI(d.c.LfLong);
    imp.AColM("NO", no + 1);
    imp.ACol("NRUB", d.c.LF1);
    imp.ACol("FORMAT", LibelleType(d.c.LF2));
    imp.ACol("FORMINT", d.c.LfFmt + std::to_string(largeur));
    // Fifteen characters and the "$" fill the 16 places of the column.
    imp.ACol("NOMVAR", TrimEnd(d.c.LF5.substr(0, 15)) + "$");
    imp.ACol("TYPEMOD", d.c.LF7);
    imp.ACol("CODOM", TrimEnd(d.c.LF10).empty() ? "Prédéfini"_cp
                                                : KyNbCh::AsciiAnsi(d.c.LF10).substr(0, 20));
    // pos is the number of bytes already covered, so a line of 3 bytes after 6 others goes from 7
    // to 9.
    imp.AColM("DEB", pos + 1);
    imp.AColM("FIN", pos + largeur);
    imp.Elc();
    if ((abandon = kd.Abandon())) break;
    // Each field takes two rows: the name and type label above, the LF6 text and the coded format
    // here below.
    imp.ACol("NRUB", d.c.LF6.substr(0, 40));
    std::string format = d.c.LF2;
    // D, E and B are printed without a size. The other types show theirs, and N and M add the
    // decimals, as in "M15.2".
    if (format != "D" && format != "E" && format != "B") {
      format += std::to_string(KyNbCh::CVI(d.c.LF3));
      if (d.c.LF2 == "N" || d.c.LF2 == "M") format += "." + std::to_string(KyNbCh::CVI(d.c.LF4));
    }
    imp.ACol("FORMAT", format);
    imp.Elc();
    if ((abandon = kd.Abandon())) break;
    imp.Lvt(1);
    ++no;
    pos += largeur;
    e = UnpackLink(d.c.LfAv);
  }
  if (!abandon) imp.EdtFinCadre("[]", true);
  // Read once more at the end, so the caller finds the file's Fic record current, as it was on
  // entry.
  ba.LectCle(d.NBaFic, nomfic, d.NFFic, trouve);
  if (Ouvrir) imp.CloEdt(false);
}

// The files are taken from the list built by ListeFic, not from a walk of the Fic tree, because
// EdtFic does its own reads on that tree between two files.
void EdtFicApp() {
  KyDec kd;
  KyImp imp;
  KyBa ba;
  BracketListService bl;
  Dictionnaire& d = Dictionnaire::Get();
  std::string L;
  // False keeps the report open, and the descriptions follow the list in the same document.
  ListeFic(false, L, kTitreTous);
  bool trouve = false;
  std::string cle;
  ba.PremCle(d.NBaFic, d.NFFic, trouve, cle);
  if (!trouve) return;  // an empty dictionary: no report was opened
  imp.SautPage();
  while (!kd.Abandon() && bl.NbListe(L) > 0) {
    std::string x;
    bl.PremList(L, x);
    // The names in L were trimmed, so the name is brought back to the six characters of the key. A
    // name that is not found is passed over.
    ba.LectCle(d.NBaFic, KyNbCh::FCG(x, 6, true), d.NFFic, trouve);
    if (!trouve) continue;
    EdtFic(false);
    if (kd.Abandon()) break;
    // The page break comes between two descriptions, so the last one is not followed by an empty
    // page.
    if (bl.NbListe(L) > 0) imp.SautPage();
  }
  // Each description renamed the report after its file: the outputs still to be made (and the
  // printer's job) take the report's own name again.
  kd.NCE() = kTitreTous;
  imp.CloEdt(false);
}

}  // namespace ky
