// The opening lines of a new exercise, account by account, from the movements up to the closing
// date; the new exercise's dates; the origin label of a carried movement.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "ledger/buffer/buffer_records.h"
#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/journals/cg_journals.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/posting/numbering/numbering.h"
#include "ledger/yearend/closing/closing.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"

namespace ky {

bool LibOrigine(const std::string& JL, const std::string& X, const std::string& D) {
  const std::size_t p = X.find(" du ");
  if (p == std::string::npos) return false;
  if (!BracketListService().DansList(JL, X.substr(0, p))) return false;
  const std::string jourMois = X.substr(p + 4, 6);
  if (jourMois != D.substr(0, 6) && jourMois != "01/01/") return false;
  const std::string annee = X.substr(std::min(X.size(), p + 10), 4);
  if (annee.size() != 4 || annee[0] < '1' || annee[0] > '9') return false;
  for (char c : annee) {
    if (c < '0' || c > '9') return false;
  }
  const std::string reste = X.substr(std::min(X.size(), p + 14));
  return reste.find_first_not_of(' ') == std::string::npos;
}

bool NouvelExercice(const std::string& DATF, std::string& F, std::string& L) {
  F.clear();
  L.clear();
  DateService ds;
  const std::int32_t fin = ds.DateTexteNo(DATF);
  if (fin == 0 || ds.FinMoisTexte(DATF) != DATF) return false;
  F = ds.DateNoTexte(fin + 1);
  if (F.empty()) return false;  // beyond the last date the system knows
  std::string jour, mois, annee;
  ds.EclateDate(F, jour, mois, annee);
  const std::string unAn = ds.ComposeDate(jour, mois, std::to_string(std::stoi(annee) + 1));
  L = ds.DateNoTexte(ds.DateTexteNo(unAn) - 1);
  if (L.empty()) {
    F.clear();
    L.clear();
    return false;
  }
  return true;
}

JournalClot VerifieJournalClot(CgData& d, const std::string& CJ) {
  const std::string code = FitLeft(CJ, 6);
  KyBa ba;
  std::int32_t e = 0;
  std::int16_t st = 0;
  ba.Lect(d.NBa(CgIndex::Jac), code + " 1", e, st);
  if (st != 0) return JournalClot::ColonneInconnue;
  d.Lire(CgFile::Jac, e);
  return d.buf.COLIB == "O" ? JournalClot::Bon : JournalClot::ColonneFixe;
}

namespace {

// What the opening makes of a movement up to the closing date, by its account's flags.
enum class Sort {
  Solde,    // lettered by the closing date: its group balances it
  Partiel,  // partly lettered by then: summed into the partial-lettering line
  Un,       // carried one by one, with its labels
  Cumul,    // summed into the carry-forward balance
};

struct Drapeaux {
  bool lettrable = false, detail = false;
};

Sort SortDe(const Drapeaux& f, std::string_view e, std::int32_t fin) {
  const clot::PlacesEcrit& p = clot::Ecrit();
  if (f.lettrable) {
    const std::int32_t lettre = clot::LitDate(p.lettrage.Of(e)).no;
    if (lettre > 0 && lettre <= fin) return Sort::Solde;
    if (lettre == 0) {
      const std::int32_t partiel = clot::LitDate(p.partiel.Of(e)).no;
      if (partiel > 0 && partiel <= fin) return Sort::Partiel;
    }
    return Sort::Un;
  }
  return f.detail ? Sort::Un : Sort::Cumul;
}

Drapeaux DrapeauxDe(std::string_view pc) {
  const clot::PlacesPc& c = clot::Pc();
  return {c.lettrable.Of(pc) == "O", c.detail.Of(pc) == "O"};
}

// Every movement of an account of the chart that is not a title, in the order of the index by
// account (account, date, order, movement): the movements file walked in record order, sorted
// on the disk. A movement after the closing date keeps its key alone: it ends its account's
// walk, as it would end a walk by the index. The labels are read for the movements carried one
// by one only.
class MouvementsParCompte {
 public:
  MouvementsParCompte(CgData& d, std::int32_t fin) {
    const std::int16_t nf = d.NF(CgFile::Ecrit);
    const std::int16_t pcs = d.NF(CgFile::Pc);
    const std::int16_t nba = d.NBa(CgIndex::Pc);
    const clot::PlacesEcrit& p = clot::Ecrit();
    const clot::Place cpt = clot::PlaceOf(CgFile::Ecrit, &CgBuffers::CPTM);
    RecordFileService rf;
    // The chart's answer for each account met, looked up once.
    std::map<std::string, std::optional<Drapeaux>, std::less<>> comptes;
    std::string enr;
    clot::Libelles libelles(d);
    clot::ParcoursFichier(nf, [&](std::int32_t e, std::string_view r) {
      if (cpt.Of(r) != "O") return;  // not in the index by account
      const std::string_view numero = p.compte.Of(r);
      auto it = comptes.find(numero);
      if (it == comptes.end()) {
        std::optional<Drapeaux> f;
        KyBa ba;
        std::int32_t x = 0;
        std::int16_t st = 0;
        ba.Lect(nba, std::string(numero), x, st);
        if (st == 0) {
          rf.LireFichier(pcs, x, enr);
          if (clot::Pc().titre.Of(enr) == "N") f = DrapeauxDe(enr);
        }
        it = comptes.emplace(std::string(numero), f).first;
      }
      if (!it->second) return;  // not walked: a title, or not in the chart
      clot::MvtTrie m;
      m.cle = clot::CleStockee(CgIndex::Ecrcpt, r, e);
      if (clot::LitDate(p.date.Of(r)).no <= fin) {
        m.enr = std::string(r);
        if (SortDe(*it->second, r, fin) == Sort::Un) m.libelles = libelles.De(e, r);
      }
      tri_.Ajoute(std::move(m));
    });
    aTete_ = tri_.Suivant(tete_);
  }

  // The next movement of account `numero` (its 10 bytes) into m; false after its last.
  bool Suivant(std::string_view numero, clot::MvtTrie& m) {
    while (aTete_ && Compte() < numero) aTete_ = tri_.Suivant(tete_);
    if (!aTete_ || Compte() != numero) return false;
    m = std::move(tete_);
    aTete_ = tri_.Suivant(tete_);
    return true;
  }

 private:
  std::string_view Compte() const {
    static const layout::Place compte = CgDesc(CgIndex::Ecrcpt).KeyPlace(CgPlace::NCM);
    return compte.In(tete_.cle);
  }

  clot::TriMvt tri_;
  clot::MvtTrie tete_;
  bool aTete_ = false;
};

// The lines of one account, written as they come, cut into entries of at most `parEcriture`
// lines besides the counterpart's.
class Ouverture {
 public:
  Ouverture(CgData& d, const std::string& DATF, const std::string& CJ, std::int32_t parEcriture,
            OuvertureResultat& r)
      : d_(d), CJ_(CJ), parEcriture_(std::max(parEcriture, 1)), r_(r) {
    DateService ds;
    fin_ = ds.DateTexteNo(DATF);
    std::string L;
    NouvelExercice(DATF, F_, L);
    JL_ = ListeJa(d);
    nomReport_ = kNomCompteReport;
    KyBa ba;
    std::int32_t e = 0;
    std::int16_t st = 0;
    ba.Lect(d.NBa(CgIndex::Pc), FitLeft(kCompteReport, CgLargeur::NCPC), e, st);
    if (st == 0) {
      d.Lire(CgFile::Pc, e);
      nomReport_ = TrimBlanksEnd(d.buf.NOMPC);
    }
    mouvements_.emplace(d, fin_);
  }

  void Compte(const std::string& pc, ClotSuivi& suivi) {
    const clot::PlacesPc& c = clot::Pc();
    ++r_.comptes;
    numero_ = std::string(c.numero.Of(pc));
    nom_ = TrimBlanksEnd(c.nom.Of(pc));
    suivi.Compte(TrimBlanksEnd(numero_), nom_);
    if (c.titre.Of(pc) != "N") return;
    const Drapeaux drapeaux = DrapeauxDe(pc);
    double B = 0, P = 0, S = 0;
    std::string D1, D2;
    const clot::PlacesEcrit& p = clot::Ecrit();
    clot::MvtTrie m;
    bool fini = false;
    while (mouvements_->Suivant(numero_, m)) {
      if (fini) continue;
      const std::string& e = m.enr;
      // The walk is in date order: the first movement after the closing date ends it.
      if (e.empty()) {
        fini = true;
        continue;
      }
      const clot::DateLue date = clot::LitDate(p.date.Of(e));
      ++r_.mouvements;
      const std::string sens(p.sens.Of(e));
      const double montant = KyNbCh::CVD(p.montant.Of(e));
      switch (SortDe(drapeaux, e, fin_)) {
        case Sort::Solde:
          S = SommeSens(S, sens, montant);
          break;
        case Sort::Partiel:
          P = SommeSens(P, sens, montant);
          D2 = date.texte;
          if (D1.empty()) D1 = D2;
          break;
        case Sort::Un:
          Un(e, date.texte, m.libelles);
          break;
        case Sort::Cumul:
          B = SommeSens(B, sens, montant);
          break;
      }
    }
    // Settled movements that do not balance each other keep their balance as a carry-forward:
    // the account's balance never changes through a closing.
    if (!KyNbCh::Zero(S, 2)) {
      SystemFileService().Anomalie("Mouvements Lettrés Non Soldés sur le Compte "_cp +
                                       TrimBlanksEnd(numero_) + " : " + FormMtSens(S) +
                                       " Repris dans l'A Nouveau",
                                   "CLOTAN", false);
      B = SommeSens(B, "D", S);
    }
    if (!KyNbCh::Zero(B, 2)) {
      Ligne("", "", "", Liste({"A NOUVEAU AU " + F_}), B, "", "", " ");
    }
    if (!KyNbCh::Zero(P, 2)) {
      DateService ds;
      Ligne("", "", "",
            Liste({"LETTRAGE PARTIEL DU " + ds.DateCourte(D1) + " AU " + ds.DateCourte(D2)}), P, "",
            F_, "P");
    }
  }

 private:
  static std::string Liste(const std::vector<std::string>& elements) {
    BracketListService bl;
    std::string l = "[]";
    for (const std::string& x : elements) bl.AdjQList(l, x);
    return l;
  }

  // A movement carried one by one: its labels without the origin texts an earlier closing gave
  // them, behind its own origin text.
  void Un(const std::string& e, const std::string& date, std::string tous) {
    const clot::PlacesEcrit& p = clot::Ecrit();
    BracketListService bl;
    std::string x;
    std::vector<std::string> gardes;
    while (bl.NbListe(tous) > 0) {
      bl.PremList(tous, x);
      if (!LibOrigine(JL_, x, F_)) gardes.push_back(x);
    }
    const std::string T = TrimBlanksEnd(p.journal.Of(e)) + " du " + date;
    if (!(LibOrigine(JL_, T, F_) && !gardes.empty())) gardes.insert(gardes.begin(), T);
    const clot::DateLue lettrage = clot::LitDate(p.lettrage.Of(e));
    const clot::DateLue partiel = clot::LitDate(p.partiel.Of(e));
    const std::string DL = lettrage.no != 0 ? lettrage.texte : partiel.texte;
    const std::string MLP = lettrage.no == 0 && partiel.no != 0 ? "P" : " ";
    const double montant = KyNbCh::CVD(p.montant.Of(e));
    Ecrit(std::string(p.nature.Of(e)), std::string(p.piece1.Of(e)), std::string(p.piece2.Of(e)),
          Liste(gardes), std::string(p.sens.Of(e)), montant, clot::LitDate(p.echeance.Of(e)).texte,
          DL, MLP);
  }

  // A balance line: its sense from the sign.
  void Ligne(const std::string& CND, const std::string& P1, const std::string& P2,
             const std::string& LL, double solde, const std::string& E, const std::string& DL,
             const std::string& MLP) {
    Ecrit(CND, P1, P2, LL, solde > 0 ? "D" : "C", std::fabs(solde), E, DL, MLP);
  }

  // A line of the account in hand; the entry in hand is closed first when it is full, and the
  // next one opened by the report of the balance.
  void Ecrit(const std::string& CND, const std::string& P1, const std::string& P2, std::string LL,
             const std::string& S, double M, const std::string& E, const std::string& DL,
             const std::string& MLP) {
    if (KyNbCh::Zero(M, 2)) return;  // no line
    if (dansEcriture_ == parEcriture_) {
      // Closed by the opposite of what it holds; the report opens the next one.
      Report(solde_ > 0 ? "C" : "D", " - A REPORTER");
      ++r_.ecritures;
      dansEcriture_ = 0;
      Report(solde_ > 0 ? "D" : "C", " - REPORT");
    }
    if (r_.ecritures == 0) r_.ecritures = 1;
    if (Ligne(numero_, nom_, CND, P1, P2, LL, S, M, E, DL, MLP)) {
      ++dansEcriture_;
      const std::int64_t centimes = std::llround(KyNbCh::FA(M, 2) * 100);
      solde_ += S == "D" ? centimes : -centimes;
    }
  }

  // A line on the counterpart account for the balance of the lines written so far (none when it
  // is zero); not counted among the lines of the entry.
  void Report(const std::string& S, const char* quoi) {
    if (solde_ == 0) return;
    std::string LL = Liste({"A NOUVEAU AU " + F_ + quoi});
    const double M = static_cast<double>(solde_ < 0 ? -solde_ : solde_) / 100;
    if (Ligne(FitLeft(kCompteReport, CgLargeur::NCPC), nomReport_, "", "", "", LL, S, M, "", "",
              " ")) {
      ++r_.reports;
    }
  }

  bool Ligne(const std::string& numero, const std::string& nom, const std::string& CND,
             const std::string& P1, const std::string& P2, std::string& LL, const std::string& S,
             double M, const std::string& E, const std::string& DL, const std::string& MLP) {
    const TampEnrStatut s =
        EnrTampCG(CJ_, " 1", F_, numero, nom, CND, P1, P2, LL, S, M, "", "", E, DL, MLP);
    if (s.code == TampEnrStatut::Ecrit) ++r_.lignes;
    if (!s.Ok()) r_.refus.push_back({TrimBlanksEnd(numero), F_, s.message, s.valeur});
    return s.code == TampEnrStatut::Ecrit;
  }

  CgData& d_;
  std::string CJ_, F_, JL_, nomReport_;
  std::int32_t fin_ = 0;
  const std::int32_t parEcriture_;
  OuvertureResultat& r_;
  std::string numero_, nom_;
  std::optional<MouvementsParCompte> mouvements_;
  // The lines of the entry in hand, and the balance in cents (debit above 0) of every line
  // written so far but the counterpart's.
  std::int32_t dansEcriture_ = 0;
  std::int64_t solde_ = 0;
};

}  // namespace

OuvertureResultat LignesOuverture(CgData& d, const std::string& DATF, const std::string& CJ,
                                  ClotSuivi& suivi, std::int32_t parEcriture) {
  OuvertureResultat r;
  Ouverture o(d, DATF, CJ, parEcriture, r);
  for (clot::Parcours pc(d.NBa(CgIndex::Pc), d.NF(CgFile::Pc), ""); pc.Trouve(); pc.Suivant()) {
    o.Compte(pc.Enr(), suivi);
  }
  return r;
}

}  // namespace ky
