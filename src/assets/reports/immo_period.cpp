// The figures of one asset for the period of a report: the stored cumul and dotation carried to
// the chosen exercise, the end of its depreciation or its disposal, the dotation of the exercise
// spread by days into the part before the period and the part inside it; and the figures of
// every asset of a run's groups with the disposals and the entries of the period, computed
// before the report prints them and the posting writes them.
#include <algorithm>

#include "assets/core/ImmoData.h"
#include "assets/reports/immo_reports.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// Computes the figures of the assets of a run and gathers what they add to the disposals and the
// entries. CalculePeriode reads each record, ChiffresPeriode derives its figures, and Ecritures
// collects disposals, disposal entries and one dotation sum per nature; Termine turns those sums
// into entries and so must follow the last asset. The results go into one PeriodeSuite in reading
// order, with no asset number beside the figures, so a reader must walk the groups and sections in
// the same order. The Code and Decode pairs write and read these rows as bytes.
void Anomalie(const std::string& texte) { SystemFileService().Anomalie(texte, "EDTIMO.IMO", true); }

// Adds one entry line (an amount of 0 at 2 decimals adds nothing); an account missing or not in
// the fixed-asset chart is recorded as an anomaly and the line kept.
template <class Lignes>
void AdjEcr(ImmoData& d, Lignes& lignes, const std::string& NoCompte, const std::string& LL,
            const std::string& Sens, double Montant, const std::string& NomCompte) {
  SystemFileService sf;
  if (TrimEnd(NoCompte).empty()) {
    sf.Anomalie("Ecriture " + LL +
                    " - No Compte Non Mentionné dans la Nature d'Immo ou dans la Fiche "
                    "d'Immobilisation"_cp,
                "AdjEcr", true);
  }
  bool trouve = false;
  KyBa().LectCle(d.NBa(ImmoIndex::Pcimo), FitLeft(NoCompte, 10), d.NF(ImmoFile::Pcimo), trouve);
  // The chart's name wins; NomCompte serves only when the account is not found, and giving one
  // also keeps the unknown account from being recorded as an anomaly.
  std::string nom = trouve ? d.buf.NOMCPTCG : NomCompte;
  if (!trouve && NomCompte.empty()) {
    sf.Anomalie("No Compte <" + NoCompte + "> Inconnu dans le Plan Comptable Immo", "AdjEcr", true);
  }
  // Tested after the account, so a faulty account is recorded even when its amount is 0.
  if (KyNbCh::Zero(Montant, 2)) return;
  const LigneEcriture l{TrimEnd(NoCompte), TrimEnd(nom), LL, Sens, KyNbCh::FA(Montant, 2)};
  // The same code serves a vector (push_back) and a Suite (Ajoute), chosen at compile time.
  if constexpr (requires { lignes.push_back(l); }) {
    lignes.push_back(l);
  } else {
    lignes.Ajoute(l);
  }
}

// What the figures of one asset add to the disposals, the dotations and the disposals' entries.
class Ecritures {
 public:
  Ecritures(ImmoData& d, const BornesEdition& b, bool compta, PeriodeSuite& p)
      : d_(d), b_(b), compta_(compta), p_(p) {}

  // a must be a copy of the record, not d_.buf itself, because the reads of the nature and of the
  // chart below go through that buffer.
  void Ajoute(const ImmoBuffers& a, const ChiffresActif& c, Section s) {
    DateService ds;
    if (s == Section::C) {
      // Both bounds count; a disposal outside the period adds neither a disposal line nor an
      // entry.
      if (c.Ces < b_.ODATDEB || c.Ces > b_.ODATFIN) return;
      std::string acq, ces;
      std::int32_t no = 0;
      ds.DateStockNo(a.DATACQ, acq, no);
      ds.DateStockNo(a.DATCES, ces, no);
      const double prix = KyNbCh::CVD(a.MTCESS);
      p_.cessions.Ajoute({TrimEnd(a.CODNATI), acq, TrimEnd(a.NUMNATI), TrimEnd(a.NOMFRN),
                          TrimEnd(a.DESCRI), TrimEnd(a.REMIMO), TrimEnd(a.NOMCLT), ces, c.VNC,
                          KyNbCh::FA(prix, 2)});
      if (!LitNatureImmo(d_, a.CODNATI)) {
        Anomalie("Code Nature Inconnu pour Compta " + a.CODNATI);
      }
      BracketListService bl;
      const bool vendu = !KyNbCh::Zero(prix, 2);
      // The first element says how the asset left, and EcrAmort prints it beside the account; the
      // others describe the asset and follow on lines of their own.
      std::string LC = bl.Crelist(
          {vendu ? "Cession à "_cp + TrimEnd(a.NOMCLT) : std::string("Sortie sans Cession")});
      for (const std::string* l : {&a.NOMFRN, &a.DESCRI, &a.REMIMO}) {
        if (!TrimEnd(*l).empty()) bl.AdjQList(LC, TrimEnd(*l));
      }
      if (compta_) {
        const ImmoBuffers& n = d_.buf;
        // The accounts are copied out first because AdjEcr reads the chart through the same
        // buffer.
        const std::string amo = n.NCIAMO, mat = n.NCIMAT, vnc = n.NCIVNC, prod = n.NCIPROD;
        // Each pair balances. For an asset of 1000 with a cumul of 600, sold for 500: 600 from amo
        // to mat, 400 from vnc to mat, which clears the 1000, then 500 from the treasury account
        // to prod.
        AdjEcr(d_, p_.ecrituresCession, amo, LC, "D", c.CumFin, "");
        AdjEcr(d_, p_.ecrituresCession, mat, LC, "C", c.CumFin, "");
        AdjEcr(d_, p_.ecrituresCession, vnc, LC, "D", c.VNC, "");
        AdjEcr(d_, p_.ecrituresCession, mat, LC, "C", c.VNC, "");
        if (vendu) {
          // A blank treasury account is replaced by a visible text, and the buyer's name serves as
          // the account's name when the chart has none.
          const std::string tres = TrimEnd(a.NCTRES).empty() ? FitLeft("No Ct Omis", 10) : a.NCTRES;
          AdjEcr(d_, p_.ecrituresCession, tres, LC, "D", prix, TrimEnd(a.NOMCLT));
          AdjEcr(d_, p_.ecrituresCession, prod, LC, "C", prix, "");
        }
      }
    } else if (compta_) {
      if (!LitNatureImmo(d_, a.CODNATI)) {
        Anomalie("Code Nature Inconnu pour Compta " + a.CODNATI);
      }
      const std::string code = TrimEnd(a.CODNATI);
      // One line per nature, in the order the natures are first met; its two accounts are those
      // read at that first asset.
      auto it = std::find_if(p_.dotations.begin(), p_.dotations.end(),
                             [&](const LigneDotation& l) { return l.nature == code; });
      if (it == p_.dotations.end()) {
        p_.dotations.push_back({code, d_.buf.NCIDOT, d_.buf.NCIAMO, 0});
        it = p_.dotations.end() - 1;
      }
      it->montant = KyNbCh::FA(it->montant + c.DotBorn, 2);
    }
  }

  // The dotations' entries, then the disposals'.
  void Termine() {
    if (!compta_) return;
    const std::string libelle =
        BracketListService().Crelist({"Dotation du " + b_.DATDEB + " au " + b_.DATFIN});
    // Debit and credit carry the same amount, so a nature whose sum is 0 loses both lines and the
    // entries stay balanced.
    for (const LigneDotation& l : p_.dotations) {
      AdjEcr(d_, p_.ecrituresDotation, l.debit, libelle, "D", l.montant, "");
      AdjEcr(d_, p_.ecrituresDotation, l.credit, libelle, "C", l.montant, "");
    }
  }

 private:
  ImmoData& d_;
  const BornesEdition& b_;
  bool compta_;
  PeriodeSuite& p_;
};

// The bytes are copied as they lie in memory, so a value comes back unchanged, with no rounding
// through text.
void Double(ByteWriter& w, double v) { w.Raw(&v, sizeof v); }
double Double(ByteReader& r) {
  double v = 0;
  r.Raw(&v, sizeof v);
  return v;
}

}  // namespace

// Expects a period lying inside the chosen exercise, with its start not after its end. The work
// goes in order: carry the cumul and the dotation to the exercise, find where the asset's life
// ends, then share the dotation by days.
ChiffresActif ChiffresPeriode(const ImmoBuffers& a, const BornesEdition& b, const TabExer& t,
                              Section s) {
  DateService ds;
  ChiffresActif c;
  const std::string mode = TrimEnd(a.MODAMO);
  std::string acq, ces;
  ds.DateStockNo(a.DATACQ, acq, c.Acq);
  ds.DateStockNo(a.DATCES, ces, c.Ces);
  c.VAL = KyNbCh::CVD(a.VALACQ);

  // From the current exercise (what the record holds) to the chosen one.
  c.CumExer = KyNbCh::CVD(a.CUMAMO);
  c.DOT = KyNbCh::CVD(a.DOTAMO);
  // Each pass adds the previous dotation to the cumul, then finds the next one; exercise 1 needs
  // no pass. In mode "E", 1000 with a cumul of 700 and a dotation of 200 gives 900 and 100 for
  // exercise 2, then 1000 and 0 for exercise 3: the dotation never exceeds what is left.
  for (int n = 2; n <= t.NoExer; ++n) {
    c.CumExer = KyNbCh::FA(c.CumExer + c.DOT, 2);
    if (mode == "E") {
      c.DOT = std::min(KyNbCh::FA(c.VAL - c.CumExer, 2), c.DOT);
    } else {
      std::string cum = KyNbCh::MKD(c.CumExer), dot;
      CalAmortExer(t(n), a.MODAMO, a.VALACQ, cum, false, a.TAUX, acq, ces, dot);
      c.DOT = KyNbCh::CVD(dot);
    }
  }

  const Exercice& ex = t.Choisi();
  if (mode == "L" || mode == "D") {
    FINAM(a.MODAMO, a.TAUX, acq, c.FinAm);
  } else {
    // Other modes have no computed end, so the end of the exercise stands for it and does not
    // shorten the spread.
    c.FinAm = ex.OFin;
  }

  // The end of the asset's life for the period.
  if (c.Ces != 0 && c.Ces <= c.FinAm) {
    c.Fin = c.Ces;
    c.Avant = c.Ces < b.ODATDEB;
  } else if (c.FinAm < b.ODATDEB) {
    // Depreciation ended before the period: Fin takes the later disposal date, or 0 when there is
    // none, and Avant sends the whole dotation to the part before.
    c.Fin = c.Ces;
    c.Avant = true;
  } else {
    c.Fin = c.FinAm;
  }

  // The days over which the dotation is spread, and those of the period.
  std::int32_t exDeb = ex.ODeb, exFin = ex.OFin, perDeb = b.ODATDEB, perFin = b.ODATFIN;
  // An asset acquired during the exercise is spread from its acquisition. When that falls inside
  // the period both starts move to it, so perDeb - exDeb is 0 and nothing goes to the part before.
  if (c.Acq >= exDeb) {
    if (c.Acq <= b.ODATDEB) {
      exDeb = c.Acq;
    } else if (c.Acq <= b.ODATFIN) {
      exDeb = perDeb = c.Acq;
    } else {
      Anomalie("Cas non Prévu s/Acquisition"_cp);
    }
  }
  // An end after the period shortens only the spread; an end inside it also closes the period, so
  // the days after it take no share.
  if (c.Fin != 0 && c.Fin <= exFin) {
    if (c.Fin >= b.ODATFIN) {
      exFin = c.Fin;
    } else if (c.Fin >= b.ODATDEB) {
      exFin = perFin = c.Fin;
    } else if (c.Fin >= ex.ODeb) {
      perFin = c.Fin;
    } else {
      Anomalie("Cas non Prévu s/Cession"_cp);
    }
  }
  // Both end days count, hence the 1. With an exercise of 365 days, a dotation of 3650 and a
  // period from day 182 to day 365, 181 days give 1810 before the period and 184 days give 1840
  // inside it.
  const std::int32_t jours = exFin - exDeb + 1;
  if (c.Avant) {
    c.DotAnt = c.DOT;
  } else if (jours > 0) {
    c.DotAnt = KyNbCh::FA(static_cast<double>(perDeb - exDeb) * c.DOT / jours, 2);
    c.DotBorn = KyNbCh::FA(static_cast<double>(perFin - perDeb + 1) * c.DOT / jours, 2);
  }
  if (s == Section::A) c.CumExer = 0;  // an acquisition of the period has no earlier cumul
  c.CumFin = KyNbCh::FA(c.DotAnt + c.CumExer + c.DotBorn, 2);
  c.VNC = KyNbCh::FA(c.VAL - c.CumFin, 2);
  return c;
}

// On an unknown code the nature's record is blanked, so the caller finds empty accounts and not
// those of the nature read before.
bool LitNatureImmo(ImmoData& d, const std::string& code) {
  bool trouve = false;
  KyBa().LectCle(d.NBa(ImmoIndex::Nature), FitLeft(code, 6), d.NF(ImmoFile::Nature), trouve);
  if (!trouve) d.Blank(ImmoFile::Nature);
  return trouve;
}

void CalculePeriode(ImmoData& d, const TabExer& t, const BornesEdition& b,
                    const std::vector<GroupeImmo>& groupes, bool compta, PeriodeSuite& p) {
  // Empties what an earlier run left in p but keeps its borne.
  p = PeriodeSuite(p.borne);
  Ecritures ecritures(d, b, compta, p);
  for (const GroupeImmo& g : groupes) {
    auto section = [&](const std::vector<std::int32_t>& L, Section s) {
      for (std::int32_t E : L) {
        d.Lire(ImmoFile::Immo, E);
        const ImmoBuffers a = d.buf;
        const ChiffresActif c = ChiffresPeriode(a, b, t, s);
        p.chiffres.Ajoute(c);
        ecritures.Ajoute(a, c, s);
      }
    };
    // This order is a contract: the overload below reads the figures back as AN, A, C for each
    // group.
    section(g.ANouv, Section::AN);
    section(g.Acq, Section::A);
    section(g.Ces, Section::C);
  }
  ecritures.Termine();
}

PeriodeImmo CalculePeriode(ImmoData& d, const TabExer& t, const BornesEdition& b,
                           const std::vector<GroupeImmo>& groupes, bool compta) {
  PeriodeSuite s;
  CalculePeriode(d, t, b, groupes, compta, s);
  PeriodeImmo p;
  Suite<ChiffresActif>::Lecteur chiffres(s.chiffres);
  auto section = [&](const std::vector<std::int32_t>& L, std::vector<ChiffresActif>& v) {
    v.resize(L.size());
    // The number of figures is known from the groups, so running out of them means the Suite is
    // damaged. One reader runs through all the groups and must not be restarted between them.
    for (ChiffresActif& c : v) {
      if (!chiffres.Suivant(c)) SuiteEndommagee();
    }
  };
  for (const GroupeImmo& g : groupes) {
    ChiffresGroupe& cg = p.groupes.emplace_back();
    section(g.ANouv, cg.ANouv);
    section(g.Acq, cg.Acq);
    section(g.Ces, cg.Ces);
  }
  Suite<LigneCession>::Lecteur cessions(s.cessions);
  for (LigneCession c; cessions.Suivant(c);) p.cessions.push_back(c);
  p.dotations = s.dotations;
  // The dotations' entries come first and the disposals' after them, the order in which
  // PourChaqueEcriture also gives them.
  p.ecritures = s.ecrituresDotation;
  Suite<LigneEcriture>::Lecteur ecritures(s.ecrituresCession);
  for (LigneEcriture l; ecritures.Suivant(l);) p.ecritures.push_back(l);
  return p;
}

// The fields carry no names or marks, so Decode must read the same fields in the same order and
// types; a field added to one must be added to the other at the same place.
void Code(ByteWriter& w, const ChiffresActif& c) {
  for (double v : {c.VAL, c.CumExer, c.DOT, c.DotAnt, c.DotBorn, c.CumFin, c.VNC}) Double(w, v);
  for (std::int32_t v : {c.Acq, c.Ces, c.FinAm, c.Fin}) w.I32(v);
  w.U8(c.Avant ? 1 : 0);
}

void Decode(ByteReader& r, ChiffresActif& c) {
  for (double* v : {&c.VAL, &c.CumExer, &c.DOT, &c.DotAnt, &c.DotBorn, &c.CumFin, &c.VNC}) {
    *v = Double(r);
  }
  for (std::int32_t* v : {&c.Acq, &c.Ces, &c.FinAm, &c.Fin}) *v = r.I32();
  c.Avant = r.U8() != 0;
}

void Code(ByteWriter& w, const LigneCession& c) {
  for (const std::string* t : {&c.CODNATI, &c.DateAcq, &c.NUMNATI, &c.NOMFRN, &c.DESCRI, &c.REMIMO,
                               &c.NOMCLT, &c.DateCes}) {
    w.Text(*t);
  }
  Double(w, c.VNC);
  Double(w, c.MTCESS);
}

void Decode(ByteReader& r, LigneCession& c) {
  for (std::string* t : {&c.CODNATI, &c.DateAcq, &c.NUMNATI, &c.NOMFRN, &c.DESCRI, &c.REMIMO,
                         &c.NOMCLT, &c.DateCes}) {
    *t = r.Text();
  }
  c.VNC = Double(r);
  c.MTCESS = Double(r);
}

void Code(ByteWriter& w, const LigneEcriture& l) {
  for (const std::string* t : {&l.compte, &l.nom, &l.LL, &l.sens}) w.Text(*t);
  Double(w, l.montant);
}

void Decode(ByteReader& r, LigneEcriture& l) {
  for (std::string* t : {&l.compte, &l.nom, &l.LL, &l.sens}) *t = r.Text();
  l.montant = Double(r);
}

}  // namespace ky
