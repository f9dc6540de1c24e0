// The printed trial balance: the operations of EditionBalance laid out as a framed listing on
// the output device (printer and/or screen, as the user chooses), with its page heading
// (title, company, column headings) on every page. The balance is computed once and the same
// operations are output again for a second output. The report takes the main window as every
// report does and gives it back once its last output is done: the screen of the program, its
// state and the output device as they were, the preview's frame put away.
#include "ledger/balance/balance_print.h"

#include <algorithm>
#include <cmath>

#include "platform/base/cp1252.h"
#include "platform/lists/BracketListService.h"
#include "print/output/KyEdition.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/choice/choice_screen.h"
#include "ui/entry/KySaisie.h"

namespace ky {
namespace {

using Op = OperationBalance;

struct Colonne {
  std::string id, titre, groupe;
  int largeur;
  bool montant;
  int debut = 0;  // in characters, from the left edge
};

std::vector<Colonne> Colonnes(bool bc, const std::string& groupeN1) {
  std::vector<Colonne> c = {
      {"TITRE", "TITRE", "NO COMPTES et TITRES", 10, false},
      {"NCPC", "COMPTE", "NO COMPTES et TITRES", 15, false},
      {"NOMPC", "NOM", "", 35, false},
      {"D", "DEBIT", "CUMULS", 13, true},
      {"C", "CREDIT", "CUMULS", 13, true},
      {"SD", "DEBIT", "SOLDES", 13, true},
      {"SC", "CREDIT", "SOLDES", 13, true},
  };
  if (bc) {
    for (const char* id : {"SDA", "SCA"})
      c.push_back({id, id == std::string("SDA") ? "DEBIT" : "CREDIT", groupeN1, 13, true});
    c.push_back({"E", "Ecart", groupeN1, 13, true});
    c.push_back({"PE", "% Ecart", groupeN1, 13, true});
  }
  int x = 1;
  for (Colonne& k : c) {
    k.debut = x;
    x += k.largeur + 1;
  }
  return c;
}

// The group heading of the prior-year columns, from the frame list.
std::string GroupeN1(const std::string& cadre) {
  const std::string m = "[@Soldes AN-1 Du ";
  const std::size_t a = cadre.find(m);
  if (a == std::string::npos) return "";
  const std::size_t b = cadre.find(',', a);
  return cadre.substr(a + 2, b - a - 2);
}

class Mise {
 public:
  Mise(KyEdition& ed, const std::string& mode, bool paysage, bool bc, const std::string& cadre)
      : ed_(ed), cols_(Colonnes(bc, GroupeN1(cadre))) {
    largeur_ = cols_.back().debut + cols_.back().largeur + 1;
    ed_.InitEdition(mode, paysage ? "Paysage" : "Portrait");
    nli_ = std::max(ed_.NombreLignesParPage(), 8);
    // On paper the listing is fitted to the width; on the screen one character is one cell.
    cw_ = 120;
    if (mode == "Imprimante" && ed_.LargeurMaxEdition() > 0) {
      cw_ = std::min(120.0, std::floor(ed_.LargeurMaxEdition() / static_cast<double>(largeur_)));
    }
  }

  void Titre(const std::string& t) { titre_ = t; }
  // The frame: its column headings now, and on every page from now on.
  void Cadre() {
    Ligne();
    cadre_ = true;
    Titres();
  }

  // A line of text at the left, outside the frame.
  void Texte(const std::string& t, bool gras) {
    Ligne();
    Ecrit(t, 0, gras);
  }

  void Cellules(const Op& op, bool gras) {
    Ligne();
    Bords();
    for (const CelluleBalance& c : op.cellules) {
      const Colonne* k = Trouve(c.col);
      if (k == nullptr) continue;
      std::string t;
      if (c.genre == CelluleBalance::Genre::Texte) {
        t = std::string(KyNbCh::FRD(c.texte)).substr(0, static_cast<std::size_t>(k->largeur));
        Ecrit(t, k->debut, gras);
        continue;
      }
      if (c.col == "PE") {
        t = c.texte;
        // A percentage too wide for its column is shown as not significant.
        if (static_cast<int>(t.size()) > k->largeur) t = "NS";
      } else {
        t = TexteMontant(c.montant, k->largeur);
      }
      const int x = k->debut + std::max(0, k->largeur - static_cast<int>(t.size()));
      Ecrit(t, x, gras);
    }
  }

  void Blancs(int n) {
    for (int i = 0; i < n; ++i) {
      Ligne();
      Bords();
    }
  }

  // Rules under the columns of a list ("-" simple, "=" double), or across the frame.
  void Trait(const std::string& colonnes, char c) {
    BracketListService l;
    Ligne();
    Bords();
    const std::int32_t n = l.NbListe(colonnes);
    for (std::int32_t i = 1; i <= n; ++i) {
      std::string id;
      l.ElemListe(colonnes, i, id);
      if (const Colonne* k = Trouve(id))
        Ecrit(std::string(static_cast<std::size_t>(k->largeur), c), k->debut, false);
    }
  }
  void Cloture() {
    Ligne();
    Ecrit(Filet('='), 0, false);
  }

  void SautPageSi(int n, bool sinonBlanc) {
    if (li_ + n > nli_) {
      SautPage();
    } else if (sinonBlanc) {
      Blancs(1);
    }
  }
  void SautPage() {
    if (page_ > 0 && li_ > 0) saut_ = true;
  }
  void Fin() { ed_.FinEdition(false); }

 private:
  const Colonne* Trouve(std::string_view id) const {
    for (const Colonne& k : cols_)
      if (k.id == id) return &k;
    return nullptr;
  }
  std::string Filet(char c) const {
    return "+" + std::string(static_cast<std::size_t>(largeur_ - 2), c) + "+";
  }
  void Ecrit(std::string t, int x, bool gras) {
    ed_.EditionChaine(t, static_cast<float>(x * cw_), gras, 0, false, false);
  }
  void Bords() {
    Ecrit("|", 0, false);
    for (const Colonne& k : cols_) Ecrit("|", k.debut + k.largeur, false);
  }
  // A new output line; a new page first when one was asked for or the page is full, with the
  // page heading.
  void Ligne() {
    if (saut_) {
      saut_ = false;
      while (li_ < nli_) Avance();
    }
    Avance();
    if (nouvelle_) {
      nouvelle_ = false;
      Entete();
      Avance();
    }
  }
  void Avance() {
    bool page = false;
    std::int32_t n = 0;
    ed_.NouvelleLigne(page, n);
    ++li_;
    if (page) {
      page_ = n;
      li_ = 1;
      ed_.PoliceEdition("Courier New", static_cast<float>(cw_ / 12.0), false);
      nouvelle_ = true;
    }
  }
  void Entete() {
    KyDec kd;
    std::string p = "Page " + std::to_string(page_);
    Ecrit(titre_, 0, true);
    Ecrit(p, largeur_ - static_cast<int>(p.size()), false);
    Avance();
    Ecrit(kd.Cp() + " " + std::string(KyNbCh::FRD(kd.NomEnt())), 0, false);
    if (!cadre_) return;
    Avance();
    Titres();
  }
  void Titres() {
    Ecrit(Filet('-'), 0, false);
    Avance();
    // The group headings span their columns: only the outer borders on this line.
    Ecrit("|", 0, false);
    Ecrit("|", largeur_ - 1, false);
    std::string vu;
    for (const Colonne& k : cols_) {
      if (k.groupe.empty() || k.groupe == vu) continue;
      vu = k.groupe;
      Ecrit(k.groupe.substr(0, 60), k.debut, true);
    }
    Avance();
    Bords();
    for (const Colonne& k : cols_) {
      const int x = k.montant ? k.debut + k.largeur - static_cast<int>(k.titre.size()) : k.debut;
      Ecrit(k.titre, x, true);
    }
    Avance();
    Ecrit(Filet('-'), 0, false);
  }

  KyEdition& ed_;
  std::vector<Colonne> cols_;
  int largeur_ = 0;
  int nli_ = 64;
  int li_ = 0;
  int page_ = 0;
  double cw_ = 120;
  bool saut_ = false;
  bool nouvelle_ = false;
  bool cadre_ = false;
  std::string titre_;
};

// The main window held by the report from the print choice to the end of its last output. What
// the program showed is saved first; Rend, once the outputs are done (or on the way out of an
// error that ends them), drops the device's pages and hides the preview's frame, gives back the
// program's screen and state, and forgets a close request answered meanwhile.
class FenetreEdition {
 public:
  FenetreEdition() {
    choice::SaveMainWindow();
    KyDec().AppEnCours() = "Imp";
  }
  ~FenetreEdition() {
    if (rendue_) return;
    try {
      Rend();
    } catch (...) {
      // An error is on its way to the anomaly road, which reports it: this one adds nothing.
    }
  }
  FenetreEdition(const FenetreEdition&) = delete;
  FenetreEdition& operator=(const FenetreEdition&) = delete;

  void Rend() {
    rendue_ = true;
    KyDec kd;
    kd.EditionEnCours() = false;
    KyEdition().SupEdition();
    kd.AbandonSaisie() = false;
    choice::RestoreMainWindow();
  }

 private:
  bool rendue_ = false;
};

}  // namespace

bool SortieEdition(const std::vector<OperationBalance>& ops, const std::string& mode, bool paysage,
                   bool bc) {
  KyEdition ed;
  KyDec kd;
  std::string cadre;
  for (const Op& op : ops)
    if (op.genre == Op::Genre::Cadre) cadre = op.texte;
  // While the pages are computed a close request abandons the report; once they are (the
  // preview browsed), it leaves the preview.
  kd.EditionEnCours() = true;
  KySaisie().Titre(kd.NCE());
  Mise m(ed, mode, paysage, bc, cadre);
  bool abandon = false;
  for (const Op& op : ops) {
    switch (op.genre) {
      case Op::Genre::Titre:
        m.Titre(op.texte);
        break;
      case Op::Genre::LigneTexte:
        m.Texte(op.texte, false);
        break;
      case Op::Genre::Cadre:
        m.Cadre();
        break;
      case Op::Genre::Ligne:
        m.Cellules(op, false);
        break;
      case Op::Genre::Blancs:
        m.Blancs(op.n);
        break;
      case Op::Genre::Trait:
        m.Trait(op.colonnes, op.double_ ? '=' : '-');
        break;
      case Op::Genre::FinColonnes:
        m.Trait(op.colonnes, '=');
        break;
      case Op::Genre::FinCadre:
        m.Cloture();
        break;
      case Op::Genre::SautPageSi:
        m.SautPageSi(op.n, op.sinonBlanc);
        break;
      case Op::Genre::SautPage:
        m.SautPage();
        break;
      case Op::Genre::SousTotal:
      case Op::Genre::Total:
        m.Cellules(op, true);
        break;
    }
    // The user may abandon while the pages are computed: nothing more is output.
    if (kd.Abandon()) {
      abandon = true;
      break;
    }
  }
  kd.EditionEnCours() = false;
  m.Fin();
  return !abandon;
}

bool ImprimeBalance(CgData& d, const OptionsBalance& o) {
  KyDec kd;
  kd.Abandon() = false;
  std::vector<OperationBalance> ops;
  EditionBalance(d, o, [&](const OperationBalance& op) {
    ops.push_back(op);
    return true;
  });
  FenetreEdition fenetre;
  KyEdition ed;
  std::string modes;
  const std::string orientation = o.BC ? "Paysage" : "Portrait";
  ed.ChoixModeEdition(orientation, false, false, modes);
  BracketListService l;
  const std::int32_t n = l.NbListe(modes);
  for (std::int32_t i = 1; i <= n; ++i) {
    std::string mode;
    l.ElemListe(modes, i, mode);
    if (!SortieEdition(ops, mode, o.BC, o.BC)) {
      fenetre.Rend();
      return false;
    }
  }
  fenetre.Rend();
  return true;
}

}  // namespace ky
