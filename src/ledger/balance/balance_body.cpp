// The lines of one trial balance: the walk over the account ranges with the stack of the title
// accounts of the current group (each given as a footer when its group ends), which yields the
// account figures; the layout of those figures as report operations (spacing, rules, the
// balance-sheet subtotal and result); and the closing totals of each balance.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "ledger/balance/balance.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

using Cel = CelluleBalance;
using Op = OperationBalance;

// The elements of a list of texts (no nested list) in one pass, each read as the list service
// reads it: an escape byte gives the byte after it, and the escaped blank alone is the empty
// text; each element handed to `prend` as it is read. False when the list is not one of texts
// (the list service then reads it).
template <class F>
bool ElementsSimples(std::string_view l, F&& prend) {
  std::size_t i = l.find_first_not_of(' ');
  if (i == std::string_view::npos || l[i] != '[') return false;
  ++i;
  std::string x;
  bool escaped = false, any = false;
  std::size_t n = 0;
  for (; i < l.size(); ++i) {
    const char c = l[i];
    if (c == kListEscape) {
      if (++i == l.size()) return false;
      x += l[i];
      escaped = true;
      any = true;
    } else if (c == '[') {
      return false;
    } else if (c == ']' || c == ',') {
      // The escaped blank alone is the empty element; "[]" has none.
      const bool vide = escaped && x == " " && any;
      if (c == ']' && n == 0 && !any) break;
      prend(vide ? std::string_view() : std::string_view(x));
      ++n;
      if (c == ']') break;
      x.clear();
      escaped = false;
      any = true;
    } else {
      x += c;
      any = true;
    }
  }
  if (i >= l.size()) return false;  // not closed
  return l.find_first_not_of(' ', i + 1) == std::string_view::npos;
}

// R is a root of N: R without trailing blanks is a prefix of N.
bool Racine(std::string_view r, std::string_view n) {
  return n.starts_with(TrimEndView(r, kBlank));
}

struct TitreEmpile {
  std::string numero;  // 10 characters
  bool compte = false;
  std::optional<std::pair<double, double>> paire;  // sums of debit and of credit balances
};

// The walk over the ranges: each account with movement and each title closing its group, in the
// order of the report, with its figures.
class Comptes {
 public:
  Comptes(CgData& d, const OptionsBalance& o, const PeriodeCumul& p, const SelectionAna& ana,
          const SortieComptes& sortie)
      : d_(d), o_(o), p_(p), ana_(ana), sortie_(sortie) {}

  // The Pc buffers are left holding the last record walked, as if each had been read into them.
  bool Run() {
    struct Fin {
      Comptes& c;
      ~Fin() {
        if (c.enAttente_) c.d_.FillFrom(CgFile::Pc, c.fiche_.enr);
      }
    } fin{*this};
    BracketListService l;
    std::string bornes = o_.bornes;
    const std::int32_t n = l.NbListe(bornes);
    for (std::int32_t i = 1; i <= n; ++i) {
      std::string b;
      l.ElemListe(bornes, i, b);
      std::string rd, rf, ordre, comptes;
      l.ElemListe(b, 1, rd);
      l.ElemListe(b, 2, rf);
      l.ElemListe(b, 3, ordre);
      l.ElemListe(b, 4, comptes);
      if (!Plage(rd, rf, ordre, comptes)) return false;
    }
    return true;
  }

 private:
  // ---- One range ----------------------------------------------------------------------------
  bool Plage(const std::string& rd, const std::string& rf, const std::string& ordre,
             std::string comptes) {
    BracketListService l;
    KyBa ba;
    ordre_ = ordre;
    haut_.clear();
    pile_.clear();
    if (ordre == "A") {
      // Titles of the common root of the two roots, not above the start root, in front.
      std::string a = TrimBlanksEnd(rd), b = TrimBlanksEnd(rf);
      std::string c = a.size() < b.size() ? a : b;
      a.resize(c.size());
      b.resize(c.size());
      while (!a.empty() && a != b) {
        a.pop_back();
        b.pop_back();
      }
      if (!a.empty()) {
        std::string devant = "[]";
        for (std::int32_t e : NumerosDePrefixe(d_.NBa(CgIndex::Pct), "O" + a)) {
          Prend(e);
          const std::string t = TrimBlanksEnd(fiche_.NCPC());
          if (t <= TrimBlanksEnd(rd) && static_cast<int>(t.size()) <= o_.LNT) {
            l.AdjQList(devant, KyNbCh::FRedNb(e));
          }
        }
        comptes = l.ConcList(devant, comptes);
      }
    }
    // The record numbers of the codes, read in one pass when the list allows it (the list
    // service would first keep a copy of the list and the place of each of its elements).
    std::vector<std::int32_t> numeros;
    numeros.reserve(static_cast<std::size_t>(std::count(comptes.begin(), comptes.end(), ',')) + 1);
    if (!ElementsSimples(comptes,
                         [&](std::string_view code) { numeros.push_back(KyNbCh::FRecNb(code)); })) {
      numeros.clear();
      const std::int32_t n = l.NbListe(comptes);
      for (std::int32_t i = 1; i <= n; ++i) {
        std::string code;
        l.ElemListe(comptes, i, code);
        numeros.push_back(KyNbCh::FRecNb(code));
      }
    }
    if (numeros.empty()) return true;
    // The last account within the end root.
    {
      std::string cle = TrimBlanksEnd(rf);
      bool exist = false, infr = false;
      ba.RGenDCle(d_.NBa(CgIndex::Pc), cle, d_.NF(CgFile::Pc), exist, infr);
      enAttente_ = false;  // the buffers hold the record found
      if (!exist && !infr) {
        dernierPlage_.clear();
        videPlage_ = true;
      } else {
        videPlage_ = false;
        const std::string t = TrimBlanksEnd(cle);
        dernierPlage_ = t < TrimBlanksEnd(rd) ? TrimBlanksEnd(rd) : t;
      }
    }
    for (const std::int32_t e : numeros) {
      if (e <= 0) continue;
      Prend(e);
      if (!(fiche_.CPTIT() == "O" ? Titre(e) : Compte(e))) return false;
    }
    while (!pile_.empty()) {
      if (!Ferme()) return false;
    }
    return true;
  }

  // Makes chart record e the entry walked: from the run's memory when held there, else read.
  void Prend(std::int32_t e) {
    fiche_.enr = LectureGroupee::Vue(CgFile::Pc, e);
    if (fiche_.enr.empty()) {
      RecordFileService().LireFichier(d_.NF(CgFile::Pc), e, lu_);
      fiche_.enr = lu_;
    }
    enAttente_ = true;
  }

  // ---- One entry ----------------------------------------------------------------------------
  bool Titre(std::int32_t e) {
    const std::string numero(fiche_.NCPC());
    const std::string t = TrimBlanksEnd(numero);
    {
      KyBa ba;
      std::string cle = t;
      bool exist = false, infr = false;
      ba.RGenDCle(d_.NBa(CgIndex::Pc), cle, 0, exist, infr);
      if (!exist) {
        // Named by the title itself, not by whatever account the search stopped on.
        SystemFileService().Anomalie(t + " N'est pas racine", "EDTBAL", true);
      }
      const bool au_dela = videPlage_ || TrimBlanksEnd(cle) > dernierPlage_;
      Prend(e);
      if (au_dela) return true;
    }
    bool compte = false;
    if (ordre_ == "T") {
      if (!haut_.empty() && Racine(haut_, numero)) {
        compte = false;
      } else {
        compte = true;
        haut_ = numero;
      }
    }
    if (static_cast<int>(t.size()) > o_.LNT) return true;
    while (!pile_.empty() && !Racine(pile_.back().numero, numero)) {
      if (!Ferme()) return false;
      Prend(e);
    }
    pile_.push_back(TitreEmpile{numero, compte, std::nullopt});
    return true;
  }

  bool Compte(std::int32_t e) {
    const std::string numero(fiche_.NCPC());
    while (!pile_.empty() && !Racine(pile_.back().numero, numero)) {
      if (!Ferme()) return false;
      Prend(e);
    }
    const CumulsCompte c = CumulsPeriode(d_, fiche_, p_, ana_);
    if (!c.MvtPer) return true;
    for (TitreEmpile& t : pile_) {
      if (!t.paire) t.paire = std::make_pair(0.0, 0.0);
      if (c.SoldePer > 0) {
        t.paire->first = KyNbCh::FA(t.paire->first + std::fabs(c.SoldePer), 2);
      } else {
        t.paire->second = KyNbCh::FA(t.paire->second + std::fabs(c.SoldePer), 2);
      }
    }
    if (KyNbCh::Zero(c.SoldePer, 2) && !o_.ECS) return true;
    return Ligne(c, true, std::nullopt);
  }

  // Closes the innermost stacked title: its footer.
  bool Ferme() {
    const TitreEmpile t = pile_.back();
    pile_.pop_back();
    std::int32_t e = 0;
    std::int16_t st = 0;
    KyBa().Lect(d_.NBa(CgIndex::Pc), t.numero, e, st);
    if (st != 0) {
      // Without its record the footer would show another account's figures: none is printed.
      SystemFileService().Anomalie(t.numero + "Empilé Inconnu "_cp, "EDTBAL", false);
      return true;
    }
    Prend(e);
    const CumulsCompte c = CumulsPeriode(d_, fiche_, p_, ana_);
    if (!c.MvtPer) return true;
    return Ligne(c, t.compte, t.paire);
  }

  // ---- One line -----------------------------------------------------------------------------
  // The line of the account or title walked.
  bool Ligne(const CumulsCompte& c, bool compte,
             const std::optional<std::pair<double, double>>& paire) {
    LigneCompte& l = ligne_;  // its storage kept from one line to the next
    l.numero = fiche_.NCPC();
    l.nom = fiche_.NOMPC().substr(0, 35);
    l.titre = fiche_.CPTIT() == "O";
    l.CumD = c.CumD;
    l.CumC = c.CumC;
    l.SoldePer = c.SoldePer;
    l.SoldeN1 = c.SoldeN1;
    l.compte = compte;
    l.paire = paire;
    if (pile_.empty()) {
      l.ouvert.clear();
    } else {
      l.ouvert = pile_.back().numero;
    }
    return sortie_(l);
  }

 private:
  CgData& d_;
  const OptionsBalance& o_;
  const PeriodeCumul& p_;
  const SelectionAna& ana_;
  const SortieComptes& sortie_;
  std::string ordre_;
  std::string haut_;
  std::string dernierPlage_;
  bool videPlage_ = false;
  std::vector<TitreEmpile> pile_;  // innermost last
  LigneCompte ligne_;
  // The chart record walked, in the run's memory or in `lu_`; read into the buffers only when
  // the walk ends (enAttente_: not yet).
  FichePc fiche_;
  std::string lu_;
  bool enAttente_ = false;
};

}  // namespace

MiseEnPageBalance::MiseEnPageBalance(const OptionsBalance& o, EtatBalance& etat,
                                     const SortieBalance& sortie)
    : o_(o), etat_(etat), sortie_(sortie), colonnes_(ColonnesTotal(o.BC)) {}

void MiseEnPageBalance::Montant(Op& op, std::string_view col, double x, bool compte) {
  Cel& c = Cellule(op);
  c.col = col;
  c.montant = x;
  if (compte) {
    c.genre = Cel::Genre::Compte;
    c.texte.clear();
    etat_.Ajoute(col, x);
  } else {
    c.genre = Cel::Genre::Affiche;
    KyNbCh::ChaiNum(x, 2, c.texte);
  }
}

namespace {

void Texte(Cel& c, std::string_view col, std::string_view texte) {
  c.col = col;
  c.genre = Cel::Genre::Texte;
  c.montant = 0;
  c.texte = texte;
}

}  // namespace

CelluleBalance& MiseEnPageBalance::Cellule(Op& op) {
  if (&op != &ligne_) return op.cellules.emplace_back();
  if (utilisees_ < op.cellules.size()) return op.cellules[utilisees_++];
  ++utilisees_;
  return op.cellules.emplace_back();
}

void MiseEnPageBalance::NouvelleLigne() {
  Op& op = ligne_;
  op.genre = Op::Genre::Ligne;
  op.texte.clear();
  op.numero.clear();
  op.titre = false;
  op.n = 0;
  op.double_ = op.sinonBlanc = op.libelles = false;
  op.colonnes.clear();
  utilisees_ = 0;  // the cells stay, to be written over
}

bool MiseEnPageBalance::Emet(Op& op) {
  if (&op == &ligne_) op.cellules.resize(utilisees_);
  return sortie_(op);
}

bool MiseEnPageBalance::Ligne(const LigneCompte& l) {
  const std::string& numero = l.numero;
  const bool titre = l.titre;
  if (!etat_.dernier.empty() && etat_.dernier[0] <= '5' && numero.size() > 0 && numero[0] >= '6') {
    if (!Bilan()) return false;
  }
  if (!etat_.dernier.empty()) {
    if (titre && Racine(numero, etat_.dernier)) {
      Op s;
      s.genre = Op::Genre::SautPageSi;
      s.n = 2;
      sortie_(s);
      Op r;
      r.genre = Op::Genre::Trait;
      r.colonnes = colonnes_;
      r.double_ = true;
      sortie_(r);
    } else {
      const bool horsGroupe =
          l.ouvert.empty() || !Racine(l.ouvert, etat_.dernier) || !Racine(l.ouvert, numero);
      int blancs = 0;
      if (titre) {
        blancs = etat_.dernierTitre && horsGroupe ? 2 : 1;
      } else if (etat_.dernierTitre || (!l.ouvert.empty() && horsGroupe)) {
        blancs = 2;
      }
      if (blancs > 0) {
        Op b;
        b.genre = Op::Genre::Blancs;
        b.n = blancs;
        sortie_(b);
      }
    }
  }
  etat_.dernier = numero;
  etat_.dernierTitre = titre;

  const bool compte = l.compte;
  Op& op = ligne_;
  NouvelleLigne();
  op.cellules.reserve(12);  // every cell a line can have: no moves while it grows
  op.numero = numero;
  op.titre = titre;
  Texte(Cellule(op), titre ? "TITRE" : "NCPC", numero);
  Texte(Cellule(op), "NOMPC", l.nom);
  if (!KyNbCh::Zero(l.CumD, 2)) Montant(op, "D", l.CumD, compte);
  if (!KyNbCh::Zero(l.CumC, 2)) Montant(op, "C", l.CumC, compte);
  if (o_.BC) {
    const std::string s = SensMt(l.SoldePer), sa = SensMt(l.SoldeN1);
    double e = 0;
    std::optional<double> pe;
    if (s == sa || s == "Z" || sa == "Z") {
      e = KyNbCh::FA(std::fabs(l.SoldePer) - std::fabs(l.SoldeN1), 2);
      if (!KyNbCh::Zero(l.SoldeN1, 2)) {
        pe = std::strtod(KyNbCh::ChaineNb(e * 100 / std::fabs(l.SoldeN1), 2).c_str(), nullptr);
      }
    }
    if (!KyNbCh::Zero(l.SoldeN1, 2)) Montant(op, "S" + sa + "A", std::fabs(l.SoldeN1), compte);
    Montant(op, "E", e, compte);
    if (pe) {
      // A percentage is never added into a total, whatever the line.
      Cel& cp = Cellule(op);
      cp.col = "PE";
      cp.genre = Cel::Genre::Affiche;
      cp.montant = *pe;
      cp.texte = KyNbCh::ChaineNb(*pe, 2);
    }
  }
  const double b = KyNbCh::FA(l.CumD - l.CumC, 2);
  const auto& paire = l.paire;
  if (paire && !KyNbCh::Zero(paire->first, 2) && !KyNbCh::Zero(paire->second, 2)) {
    Montant(op, "SD", paire->first, false);
    Montant(op, "SC", paire->second, false);
    if (!Emet(op)) return false;
    Op& second = ligne_;
    NouvelleLigne();
    second.titre = titre;
    Montant(second, b == 0 ? "SC" : (b > 0 ? "SD" : (b < 0 ? "SC" : "SZ")), std::fabs(b), compte);
    if (!Emet(second)) return false;
    if (!KyNbCh::Zero(paire->first - paire->second - b, 2)) {
      SystemFileService().Anomalie("Différence de Cumul des Soldes avec Solde de CALMT"_cp,
                                   "EDTBAL", true);
    }
    return true;
  }
  if (!KyNbCh::Zero(b, 2)) Montant(op, b > 0 ? "SD" : "SC", std::fabs(b), compte);
  return Emet(op);
}

bool MiseEnPageBalance::Bilan() {
  Op s;
  s.genre = Op::Genre::SautPageSi;
  s.n = 6;
  s.sinonBlanc = true;
  sortie_(s);
  const double r = KyNbCh::FA(etat_.Total("SD") - etat_.Total("SC"), 2);
  Op t;
  t.genre = Op::Genre::Trait;
  t.colonnes = colonnes_;
  sortie_(t);
  sortie_(TotalOp(Op::Genre::SousTotal, "SOUS TOTAL COMPTES DE BILAN", etat_, o_.BC));
  const std::string sens = r < 0 ? "C" : "D";
  Op res;
  res.genre = Op::Genre::Ligne;
  Texte(Cellule(res), "NOMPC", std::string("RESULTAT ") + (sens == "D" ? "POSITIF" : "NEGATIF"));
  Montant(res, sens, std::fabs(r), false);
  Montant(res, "S" + sens, std::fabs(r), false);
  if (!sortie_(res)) return false;
  Op fin;
  fin.genre = Op::Genre::Trait;
  fin.colonnes = "[D,C,SD,SC]";
  fin.double_ = true;
  sortie_(fin);
  return true;
}

OperationBalance MiseEnPageBalance::TotalOp(Op::Genre g, const std::string& libelle,
                                            const EtatBalance& etat, bool bc) {
  Op op;
  op.genre = g;
  Texte(op.cellules.emplace_back(), "NOMPC", libelle);
  std::vector<std::string> cols = {"D", "C", "SD", "SC"};
  if (bc) cols.insert(cols.end(), {"SDA", "SCA", "E"});
  for (const std::string& col : cols) {
    Cel c;
    c.col = col;
    c.genre = Cel::Genre::Affiche;
    c.montant = etat.Total(col);
    KyNbCh::ChaiNum(c.montant, 2, c.texte);
    op.cellules.push_back(std::move(c));
  }
  return op;
}

double EtatBalance::Total(std::string_view col) const {
  for (const auto& [c, x] : totaux)
    if (c == col) return x;
  return 0;
}

void EtatBalance::Ajoute(std::string_view col, double x) {
  for (auto& [c, t] : totaux) {
    if (c == col) {
      t = KyNbCh::FA(t + x, 2);
      return;
    }
  }
  totaux.emplace_back(col, KyNbCh::FA(x, 2));
}

std::string TexteMontant(double x, int width) {
  // Too long for its column even without groups: shown whole, in plain digits, rather than
  // stopping the report.
  if (!MontantTient(x, width)) {
    char b[64];
    std::snprintf(b, sizeof b, "%.2f", x);
    return b;
  }
  return KyNbCh::FormatNum(x, 2, width, true);
}

std::string ColonnesTotal(bool BC) { return BC ? "[D,C,SD,SC,SDA,SCA,E]" : "[D,C,SD,SC]"; }

std::string CadreBalance(bool BC, const std::string& debN1, const std::string& finN1) {
  std::string s =
      "[PS,1,[[@NO COMPTES et TITRES,[TITRE,TITRE,A,10,G],[NCPC,COMPTE,A,15,G]],"
      "[NOMPC,NOM,A,35,G],[@CUMULS,[D,DEBIT,M,13,2,D],[C,CREDIT,M,13,2,D]],"
      "[@SOLDES,[SD,DEBIT,M,13,2,D],[SC,CREDIT,M,13,2,D]]";
  if (BC) {
    s += ",[@Soldes AN-1 Du " + debN1 + " Au " + finN1 +
         ",[SDA,DEBIT,M,13,2,D],[SCA,CREDIT,M,13,2,D],[E,Ecart,M,13,2,D],[PE,% Ecart,M,13,2,D]]";
  }
  s += "],[D,C,SD,SC";
  if (BC) s += ",SDA,SCA,E";
  s += "]]";
  return s;
}

PeriodeCumul PeriodeBalance(const std::string& DATD, const std::string& DATF) {
  DateService ds;
  PeriodeCumul p;
  p.NoDebPer = ds.DateTexteNo(DATD);
  p.NoFinPer = ds.DateTexteNo(DATF);
  return p;
}

bool ComptesBalance(CgData& d, const OptionsBalance& o, const PeriodeCumul& p,
                    const SelectionAna& ana, const SortieComptes& sortie) {
  return Comptes(d, o, p, ana, sortie).Run();
}

bool CorpsBalance(CgData& d, const OptionsBalance& o, const PeriodeCumul& p,
                  const SelectionAna& ana, EtatBalance& etat, const SortieBalance& sortie) {
  MiseEnPageBalance mise(o, etat, sortie);
  return ComptesBalance(d, o, p, ana, [&](const LigneCompte& l) { return mise.Ligne(l); });
}

bool EditionBalance(CgData& d, const OptionsBalance& o, const SortieBalance& sortie) {
  DateService ds;
  const std::string nce = "Edition de la Balance des Comptes";
  PeriodeCumul p = PeriodeBalance(o.DATD, o.DATF);
  std::string debN1, finN1;
  ds.DecaleDateMois(o.DATD, -12, debN1, p.NoDebPerN1);
  ds.DecaleDateMois(o.DATF, -12, finN1, p.NoFinPerN1);
  p.AvecN1 = o.BC;
  const LectureGroupee lecture(d);
  std::vector<BalanceAna> balances = o.balances;
  if (!o.SANA || balances.empty()) balances = {BalanceAna{}};
  BracketListService l;
  for (const BalanceAna& b : balances) {
    const SelectionAna ana(o.SANA, b.LCodesAna);
    EtatBalance etat;
    auto emet = [&](Op op) { return sortie(op); };
    Op titre;
    titre.genre = Op::Genre::Titre;
    titre.texte = nce + " DU " + o.DATD + " AU " + o.DATF;
    emet(titre);
    auto ligneTexte = [&](const std::string& t) {
      Op op;
      op.genre = Op::Genre::LigneTexte;
      op.texte = t;
      emet(op);
    };
    if (o.SANA) {
      std::string liste = "[]";
      for (const std::string& c : b.codes) l.AdjQList(liste, c);
      ligneTexte("Sélection Analytique "_cp +
                 (b.codes.size() == 1 ? b.codes[0] + " : " + b.libelle : liste));
    }
    std::string bornes = o.bornes, rd, rf;
    const std::int32_t nb = l.NbListe(bornes);
    for (std::int32_t i = 1; i <= nb; ++i) {
      std::string e, ordre;
      l.ElemListe(bornes, i, e);
      l.ElemListe(e, 1, rd);
      l.ElemListe(e, 2, rf);
      l.ElemListe(e, 3, ordre);
      const std::string labels[] = {"ORDRE NOS DE COMPTES", "ORDRE ALPHABETIQUE",
                                    "TITRES SEULEMENT"};
      const int k = ordre == "A" ? 1 : (ordre == "T" ? 2 : 0);
      ligneTexte("Edition de " + rd + " à "_cp + rf + " - " + labels[k]);
    }
    if (o.LNT < 10) {
      ligneTexte("Edition de " + rd + " à "_cp + rf + " - " +
                 (o.LNT == 0 ? std::string("Pas d'Edition des Titres")
                             : "Edition des Titres limitée à "_cp + std::to_string(o.LNT) +
                                   " Caractère(s)"_cp));
    }
    if (!o.ECS) {
      ligneTexte("Pas d'Edition des Comptes soldés Mais Totalisation dans Cumuls des Titres"_cp);
    }
    Op cadre;
    cadre.genre = Op::Genre::Cadre;
    cadre.texte = CadreBalance(o.BC, debN1, finN1);
    if (!emet(cadre)) return false;
    if (!CorpsBalance(d, o, p, ana, etat, sortie)) return false;

    // Closing totals.
    const double bal = KyNbCh::FA(etat.Total("SD") - etat.Total("SC"), 2);
    const double balN1 = KyNbCh::FA(etat.Total("SDA") - etat.Total("SCA"), 2);
    Op s;
    s.genre = Op::Genre::SautPageSi;
    s.n = 6;
    emet(s);
    Op blancs;
    blancs.genre = Op::Genre::Blancs;
    blancs.n = 2;
    emet(blancs);
    Op fc;
    fc.genre = Op::Genre::FinCadre;
    fc.colonnes = ColonnesTotal(o.BC);
    fc.double_ = true;
    emet(fc);
    emet(MiseEnPageBalance::TotalOp(Op::Genre::Total, "TOTAL DE LA BALANCE", etat, o.BC));
    Op fcol;
    fcol.genre = Op::Genre::FinColonnes;
    fcol.colonnes = ColonnesTotal(o.BC);
    emet(fcol);
    if (!KyNbCh::Zero(bal, 2)) {
      Op solde;
      solde.genre = Op::Genre::Total;
      solde.libelles = true;
      const std::string sens = bal > 0 ? "D" : "C";
      Cel lib;
      lib.col = "NOMPC";
      lib.texte = "SOLDE";
      solde.cellules.push_back(lib);
      for (const std::string& col : {sens, "S" + sens}) {
        Cel c;
        c.col = col;
        c.genre = Cel::Genre::Affiche;
        c.montant = std::fabs(bal);
        c.texte = TexteMontant(std::fabs(bal));
        solde.cellules.push_back(c);
      }
      if (o.BC && !KyNbCh::Zero(balN1, 2)) {
        Cel c;
        c.col = std::string("S") + (balN1 > 0 ? "D" : "C") + "A";
        c.genre = Cel::Genre::Affiche;
        c.montant = std::fabs(balN1);
        c.texte = TexteMontant(std::fabs(balN1));
        solde.cellules.push_back(c);
      }
      emet(solde);
    }
    Op fin;
    fin.genre = Op::Genre::SautPage;
    emet(fin);
  }
  return true;
}

}  // namespace ky
