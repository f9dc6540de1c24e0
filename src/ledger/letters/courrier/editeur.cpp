// The template editor: the template table shown 20 lines a page, the current line edited in
// place and checked by the interpreter before it can be left, lines inserted, deleted and
// copied, value and printer commands chosen from lists, a view without printer commands, and a
// test print of the template.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "ledger/core/CgData.h"
#include "ledger/letters/courrier/courrier.h"
#include "ledger/letters/template/modele.h"
#include "platform/base/cp1252.h"
#include "platform/base/object.h"
#include "platform/base/text_fit.h"
#include "platform/base/value.h"
#include "platform/lists/BracketListService.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/context/message_box.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/choice/KyChoix.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

// Runs a keyboard loop over the shared template table: each turn opens the current line for entry,
// stores what was typed, has the interpreter check it, and only then acts on the key that ended
// the entry. Lines count from 1 and are changed directly in the table ImpCour prints, so a test
// print sees the edits at once. Place must accept before Insere shifts lines, and Page recomputes
// the page and redraws when the view has to change. The caller receives the key that ended the
// session, or 0 on abandon, which does not undo lines already stored.
constexpr int kHauteurPage = 20;
constexpr int kLargeurVue = 100;
constexpr int kLongLigne = 300;

// A message box takes "@" for a change of type style and never shows it: a fault that names the
// sign is told in words, with what it usually comes from.
std::string TexteBoite(const std::string& faute) {
  if (faute == "Une Ligne Est Mal Parenthesée En @"_cp) {
    return "Une Ligne Est Mal Parenthesée : un Arobase ouvre un Code qu'aucun Arobase ne ferme. "
           "Une Adresse e-Mail ne peut s'écrire telle quelle dans un Modèle."_cp;
  }
  return faute;
}

void MesMauvaiseInfo(const std::string& texte) {
  BoiteMessage("Critique", "Mauvaise Information", TexteBoite(texte), "");
}

std::shared_ptr<KyChoix> Choix() {
  auto c = std::dynamic_pointer_cast<KyChoix>(KyDec().DllChoix());
  return c ? c : std::make_shared<KyChoix>();
}

bool Vide(const std::string& l) { return TrimEnd(l).empty(); }

// Returns the code between two "@", ready to insert: row 3 gives "@fDATE@". An empty string means
// nothing was chosen.
std::string ChoixDonnee() {
  const std::string lignes =
      "[[fPn,Position à la n ème ligne],[fCPT[d;p],Edition du Compte Max ligne d - Report Ligne "
      "p],[fDATE,Date du Courrier],[fECHVAL,Date d'Echéance/Valeur],[fPIECE,No de Pièce],"
      "[fNCPT,No du Compte],[fNOMCPT,Nom du Compte],[fMT,Montant du Compte],[fCRSOC,Raison "
      "Sociale],[fCADR1,Adresse 1],[fCADR2,Adresse 2],[fCADR3,Adresse 3],[fCADR4,Adresse 4],"
      "[fCADR5,Adresse 5],[fCADR6,Adresse 6],[fCADR7,Adresse 7]]"_cp;
  std::int32_t nc = 1;
  Choix()->ChoixList("Choix Donnée Fichier ou Calcul"_cp, "[[G,10,Code],[G,50,Description]]",
                     lignes, nc, false);
  if (nc <= 0) return "";
  BracketListService bl;
  std::string ligne, code;
  bl.ElemListe(lignes, nc, ligne);
  bl.ElemListe(ligne, 1, code);
  return "@" + TrimEnd(code) + "@";
}

// The selection hands back row numbers in `modes`, not codes, so each number is looked up again to
// gather the first element of its row. All the codes go into one "@i[...]@" command; no choice
// gives an empty string.
std::string ChoixCodesImp() {
  BracketListService bl;
  const std::string modes = KyImp().ListeModeImp();
  std::string choisis = "[]";
  Choix()->SelectList("Selection de Commandes Imprimante", "[[G,2,Code],[G,30,Description]]", modes,
                      choisis, false);
  std::string codes = "[]";
  const std::int32_t n = bl.NbListe(choisis);
  for (std::int32_t i = 1; i <= n; ++i) {
    std::string no, ligne, code;
    bl.ElemListe(choisis, i, no);
    bl.ElemListe(modes, std::atoi(no.c_str()), ligne);
    bl.ElemListe(ligne, 1, code);
    bl.AdjQList(codes, TrimEnd(code));
  }
  return codes == "[]" ? "" : "@i" + codes + "@";
}

class Editeur {
 public:
  Editeur(CgData& d, bool brut) : d_(d), brut_(brut), t_(LignesModele()), n_(NbLignesModele()) {}

  std::int16_t Run(const std::string& titre);

 private:
  int PremLigPage() const { return (page_ - 1) * kHauteurPage + 1; }
  int DernLigPage() const { return std::min(PremLigPage() + kHauteurPage - 1, int{n_}); }
  // Rounds up: 41 lines give (41 + 19) / 20 = 3 pages. An empty table still counts as one page.
  int NbPages() const { return std::max(1, (n_ + kHauteurPage - 1) / kHauteurPage); }
  int Ecran(int ligne) const { return (ligne - 1) % kHauteurPage + 4; }
  std::string Vue(const std::string& texte) const {
    return premcol_ > static_cast<int>(texte.size())
               ? std::string()
               : texte.substr(static_cast<std::size_t>(premcol_ - 1), kLargeurVue);
  }
  // The line checked; "" when correct, else the message.
  std::string Verifie(const std::string& ligne, bool sansCodes, std::string* resultat = nullptr) {
    std::string r, erreur;
    bool correct = false;
    InterpLigne(d_, ligne, brut_, false, sansCodes, r, correct, erreur);
    if (resultat) *resultat = correct ? r : ligne;
    return correct ? std::string() : erreur;
  }
  void Page();
  // Room for k more lines; a message otherwise.
  bool Place(int k) {
    if (n_ + k <= kLignesModeleMax) return true;
    MesMauvaiseInfo("Un Modèle ne Peut Dépasser "_cp + std::to_string(kLignesModeleMax) +
                    " Lignes"_cp);
    return false;
  }
  // Opens k blank lines before line `avant`. The shift starts from the last line so that none is
  // overwritten before it has moved: with 3 lines, Insere(2, 1) moves 3 to 4, then 2 to 3, and
  // clears 2. With `avant` at n_ + 1 nothing shifts and the lines are appended. Callers ask Place
  // first.
  void Insere(int avant, int k) {
    for (int i = n_; i >= avant; --i)
      t_[static_cast<std::size_t>(i + k)] = t_[static_cast<std::size_t>(i)];
    for (int i = avant; i < avant + k; ++i) t_[static_cast<std::size_t>(i)].clear();
    n_ = static_cast<std::int16_t>(n_ + k);
  }
  void Copie();

  CgData& d_;
  bool brut_;
  // References to the shared table and its line count, not copies: a change here is a change to
  // the loaded template.
  TableModele& t_;
  std::int16_t& n_;
  KySaisie s_;
  // All four count from 1. `premcol_` is the first text column shown; `page_` follows `cour_` but
  // is brought up to date only by Page, so a move to another page must call it.
  int cour_ = 1, colonne_ = 1, premcol_ = 1, page_ = 1;
  bool sansCodes_ = false;
};

// Scrolls sideways just enough to show the cursor column: from first column 1, a cursor at 150
// gives 51, so columns 51 to 150 are shown. In the view without printer commands only the
// displayed copy is interpreted; the table keeps its codes.
void Editeur::Page() {
  page_ = cour_ <= 1 ? 1 : (cour_ - 1) / kHauteurPage + 1;
  s_.EffaceLignes(4, 23);
  if (colonne_ < premcol_) premcol_ = colonne_;
  if (colonne_ > premcol_ + kLargeurVue - 1) premcol_ = colonne_ - kLargeurVue + 1;
  for (int i = PremLigPage(); i <= DernLigPage(); ++i) {
    std::string texte = t_[static_cast<std::size_t>(i)];
    if (sansCodes_) Verifie(texte, true, &texte);
    s_.Affiche(4 + i - PremLigPage(), 1, "N", Vue(texte));
  }
  s_.Affiche(3, 1, "B", std::string(kLargeurVue, ' '));
  s_.AfficheCentre(3, "B",
                   "Page " + std::to_string(page_) + " Sur " + std::to_string(NbPages()) +
                       (sansCodes_ ? " - SANS CODE IMPRIMANTE" : ""),
                   true);
}

void Editeur::Copie() {
  BracketListService bl;
  std::string lignes = "[]";
  // Blank lines are not offered, so a row number in the list is not a line number; this gives the
  // table line behind each row.
  std::vector<int> numeros;
  for (int i = 1; i <= n_; ++i) {
    const std::string l = TrimEnd(t_[static_cast<std::size_t>(i)]);
    if (l.empty()) continue;
    std::string row = "[]";
    // Only the text offered is cut to 75 characters; the copy below takes the whole line from the
    // table.
    bl.AdjQList(row, l.substr(0, 75));
    bl.AdjQList(lignes, row);
    numeros.push_back(i);
  }
  std::string choisis = "[]";
  Choix()->SelectList("SELECTION DES LIGNES A INSERER", "[[G,75,Lignes]]", lignes, choisis, false);
  const int k = bl.NbListe(choisis);
  if (k == 0 || !Place(k)) return;
  Insere(cour_, k);
  for (int j = 1; j <= k; ++j) {
    std::string no;
    bl.ElemListe(choisis, j, no);
    const int p = std::atoi(no.c_str());
    if (p < 1 || p > static_cast<int>(numeros.size())) continue;
    int source = numeros[static_cast<std::size_t>(p - 1)];
    if (source >= cour_) source += k;
    t_[static_cast<std::size_t>(cour_ + j - 1)] = t_[static_cast<std::size_t>(source)];
  }
}

std::int16_t Editeur::Run(const std::string& titre) {
  KyDec kd;
  HelpTopic aide("COURRIER");
  s_.EffaceEcran(false);
  s_.DimensionFeuille(30, 80);
  s_.AfficheCentre(1, "B", "Saisie de : " + titre, true);
  s_.MesBasEcran("N", "ALT+A Mode d'Emploi");
  // Every line checked; the first faulty one becomes the current line.
  std::string faute;
  for (int i = 1; i <= n_ && faute.empty(); ++i) {
    faute = Verifie(t_[static_cast<std::size_t>(i)], false);
    if (!faute.empty()) cour_ = i;
  }
  // The loop edits line `cour_` at once, so the table must hold at least one line, even a blank
  // one.
  if (n_ <= 0) {
    t_[1].clear();
    n_ = 1;
  }
  Page();
  if (!faute.empty()) MesMauvaiseInfo(faute);
  for (;;) {
    if (colonne_ < premcol_ || colonne_ > premcol_ + kLargeurVue - 1) Page();
    s_.Affiche(24, 1, "B", std::string(kLargeurVue, ' '));
    s_.Affiche(24, 1, "B",
               "Ligne du Texte " + std::to_string(cour_) + " Sur " + std::to_string(n_));
    // Bound to the slot of the current line for this turn only; the branches that move `cour_` do
    // not use it afterwards.
    std::string& ligne = t_[static_cast<std::size_t>(cour_)];
    std::string edite = ligne;
    std::int16_t tr = 0, col = static_cast<std::int16_t>(colonne_);
    s_.ModDT(edite, "A", s_.WinLigne(static_cast<float>(Ecran(cour_))), 1, s_.WinCol(1), kLongLigne,
             tr, 0, 0, "E", nullptr, "[]", "B", nullptr, 0, 0, &col);
    // Abandon drops the text just typed in this line, but keeps what earlier turns stored.
    if (EstAbandon(tr) || kd.AbandonSaisie()) return 0;
    colonne_ = std::max<int>(col, 1);
    // A line left as it was keeps its trailing blanks.
    if (edite != TrimEnd(ligne)) ligne = edite;
    faute = Verifie(ligne, false);
    // The key is dropped with a faulty line: the same line opens again with the typed text, and no
    // move, command or normal exit happens until it is correct.
    if (!faute.empty()) {
      MesMauvaiseInfo(faute);
      continue;
    }
    s_.EffaceLigne(static_cast<std::int16_t>(Ecran(cour_)), 1);
    s_.Affiche(Ecran(cour_), 1, "N", KyNbCh::FCG(Vue(ligne), kLargeurVue));
    // The page bounds are taken before `cour_` moves; comparing the new line with them tells
    // whether another page must be drawn.
    const int prem = PremLigPage(), dern = DernLigPage();
    if (tr == kd.F1()) return tr;
    if (tr == kd.FH()) {
      // Going up from the first line leaves the editor and hands the key to the caller; Page Up,
      // F2 and F3 do the same at their ends of the text.
      if (cour_ == 1) return tr;
      --cour_;
      if (cour_ < prem) Page();
    } else if (tr == kd.FB()) {
      if (cour_ < n_) {
        ++cour_;
        if (cour_ > dern) Page();
      }
    } else if (tr == kd.PH()) {
      if (cour_ <= prem) {
        if (page_ == 1) return tr;
        // First line of the page before: from page 2, 21 - 20 = 1.
        cour_ = prem - kHauteurPage;
        Page();
      } else {
        cour_ = prem;
      }
    } else if (tr == kd.PB()) {
      // The first Page Down goes to the last line of the page, the next one to the top of the
      // following page.
      if (cour_ < dern) {
        cour_ = dern;
      } else if (page_ < NbPages()) {
        cour_ = dern + 1;
        Page();
      }
    } else if (tr == kd.CR()) {
      colonne_ = 1;
      // Enter on the last line appends a blank one and moves to it, if the table has room;
      // elsewhere it only goes down.
      if (cour_ >= n_) {
        if (Place(1)) {
          Insere(n_ + 1, 1);
          cour_ = n_;
          Page();
        }
      } else {
        ++cour_;
        if (cour_ > dern) Page();
      }
    } else if (tr == kd.F2()) {
      if (cour_ == 1) return tr;
      --cour_;
      while (cour_ > 1 && Vide(t_[static_cast<std::size_t>(cour_)])) --cour_;
      Page();
    } else if (tr == kd.F3()) {
      if (cour_ >= n_) return tr;
      ++cour_;
      while (cour_ < n_ && Vide(t_[static_cast<std::size_t>(cour_)])) ++cour_;
      Page();
    } else if (tr == kd.F4()) {
      // The test print: the printing dialog, commands as written, never an e-mail.
      ContexteCourrier& cc = Courrier();
      // The switch is shared with the batch, so its value is put back after the print. ImpCour
      // reads it on entry to decide whether to use the PDF mail service.
      const bool envoi = cc.EnvoiPdf;
      cc.EnvoiPdf = false;
      bool correct = false;
      std::string erreur;
      s_.MemEcrSais();
      ImpCour(d_, brut_, false, true, correct, erreur);
      s_.ResEcrSais();
      cc.EnvoiPdf = envoi;
      if (correct || n_ == 0) return tr;
      MesMauvaiseInfo(erreur);
    } else if (tr == kd.F5()) {
      if (Place(1)) Insere(cour_, 1);
      Page();
    } else if (tr == kd.F6()) {
      // Closes the gap by moving the following lines up, then clears the freed last slot. Deleting
      // the only line leaves one blank line, and `cour_` is brought back when the last line went.
      for (int i = cour_; i < n_; ++i)
        t_[static_cast<std::size_t>(i)] = t_[static_cast<std::size_t>(i + 1)];
      t_[static_cast<std::size_t>(n_)].clear();
      n_ = static_cast<std::int16_t>(n_ - 1);
      if (n_ <= 0) {
        t_[1].clear();
        n_ = 1;
      }
      if (cour_ > n_) cour_ = n_;
      Page();
    } else if (tr == kd.F7()) {
      Copie();
      Page();
    } else if (tr == kd.F8()) {
      sansCodes_ = !sansCodes_;
      Page();
    } else if (tr == kd.F9() || tr == kd.F10()) {
      const std::string commande = tr == kd.F9() ? ChoixCodesImp() : ChoixDonnee();
      if (!commande.empty()) {
        // Pads a line shorter than the cursor column, so that the cut at the cursor stays inside
        // the text: 4 characters with the cursor at 7 become 7, and the command goes after the
        // sixth. The result is checked when the line is next left.
        if (static_cast<int>(ligne.size()) < colonne_) ligne = KyNbCh::FCG(ligne, colonne_);
        ligne = ligne.substr(0, static_cast<std::size_t>(colonne_ - 1)) + commande +
                ligne.substr(static_cast<std::size_t>(colonne_ - 1));
      }
      Page();
    } else {
      MesMauvaiseInfo("COMMANDE INACTIVE A CETTE POSITION");
    }
  }
}

}  // namespace

// TR receives the key that ended the editing, 0 on abandon. The edits stay in the shared table;
// nothing here writes them to the template's file.
void EditModele(CgData& d, const std::string& Titre, bool Brut, std::int16_t& TR) {
  Editeur e(d, Brut);
  TR = e.Run(Titre);
}

}  // namespace ky
