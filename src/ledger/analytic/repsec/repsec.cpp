// The secondary distribution without its screen: the sales table, the percentages, the shares,
// and the run that checks every movement of "X" before it deletes and posts any.
#include "ledger/analytic/repsec/repsec.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <unordered_map>

#include "layout/keyed_update.h"
#include "ledger/analytic/ana_internal.h"
#include "ledger/analytic/cg_analytic.h"
#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/posting/ecriture/ecriture.h"
#include "ledger/posting/engine/posting.h"
#include "ledger/posting/engine/totals_bound.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

constexpr std::size_t kCompte = CgLargeur::NCM;      // account numbers in keys
constexpr std::size_t kJournal = CgLargeur::CODJAM;  // journal codes
const std::string kSansCode = "  ";  // the internal code of a movement without analytic code

// What the user is told after a refusal: nothing was changed.
// Closes every refusal, after a colon: the text before it may end with a date.
std::string RienReparti() { return " : @Rien n'est Réparti@"_cp; }

// A percentage text read back as its number.
double Pourcentage(const std::string& texte) { return std::strtod(texte.c_str(), nullptr); }

// A movement of "X" to share out, as found before any change.
struct MouvementX {
  std::int32_t e = 0;
  std::int32_t jour = 0;
  std::string journal;  // 6 characters
  std::string colonne;  // 2 characters
  std::string ordre;    // packed, 3 characters
  std::string compte;   // 10 characters
  double montant = 0;   // in the company's currency
};

MouvementX Releve(CgData& d, std::int32_t e, std::int32_t jour) {
  const CgBuffers& b = d.buf;
  return {e,
          jour,
          FitLeft(b.CODJAM, kJournal),
          FitLeft(b.NOCOLM, 2),
          FitLeft(b.ORDM, 3),
          FitLeft(b.NCM, kCompte),
          KyNbCh::FA(KyNbCh::CVD(b.MTM), 2)};
}

// Every journal movement of the period that carries the internal code `x`. The movements that
// count on their account are found by their analytic key; a centralisation movement, found
// there too, only carries the total of movements of a centralised column, which are found by a
// walk of the journals that have such a column, in the period, and shared out themselves.
std::vector<MouvementX> MouvementsX(CgData& d, const std::string& x, std::int32_t noD,
                                    std::int32_t noF) {
  std::vector<MouvementX> out;
  DateService ds;
  std::string texte;
  std::int32_t jour = 0;
  for (std::int32_t e : layout::RecordsByPrefix(d.NBa(CgIndex::Ecrana), "O" + x)) {
    d.Lire(CgFile::Ecrit, e);
    if (d.buf.JALM != "O") continue;  // a centralisation movement
    ds.DateStockNo(d.buf.DATM, texte, jour);
    if (jour < noD || jour > noF) continue;
    out.push_back(Releve(d, e, jour));
  }
  const std::string debut = ds.DateTexteStock(ds.DateNoTexte(noD));
  for (std::int32_t j : layout::RecordsByPrefix(d.NBa(CgIndex::Ja), "")) {
    d.Lire(CgFile::Ja, j);
    const std::string journal = FitLeft(d.buf.CODJA, kJournal);
    bool centralise = false;
    for (std::int32_t c : layout::RecordsByPrefix(d.NBa(CgIndex::Jac), journal)) {
      d.Lire(CgFile::Jac, c);
      centralise = centralise || d.buf.COLCENT == "O";
    }
    if (!centralise) continue;
    KyBa ba;
    const std::string prefixe = "O" + journal;
    std::string cle = prefixe + debut;
    std::int32_t e = 0;
    std::int16_t st = 0;
    static const layout::Place dateCle = CgDesc(CgIndex::Ecrit).KeyPlace(CgPlace::DATM);
    for (ba.RGen(d.NBa(CgIndex::Ecrit), cle, e, st);
         st != StatutBa::Absent && cle.compare(0, prefixe.size(), prefixe) == 0;
         ba.Suiv(d.NBa(CgIndex::Ecrit), cle, e, st)) {
      ds.DateStockNo(dateCle.Of(cle), texte, jour);
      if (jour > noF) break;
      if (jour < noD) continue;
      d.Lire(CgFile::Ecrit, e);
      if (d.buf.CPTM != "N" || d.buf.CAIM != x) continue;  // those of the analytic key
      out.push_back(Releve(d, e, jour));
    }
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const MouvementX& a, const MouvementX& b) { return a.jour < b.jour; });
  return out;
}

// The movements of the account lettered with the movement in the Ecrit buffers (itself left
// out): the deletion takes their lettering off, and the shares, lettered on the same date and
// adding up to the same amount, give it back to them.
std::vector<std::int32_t> Lettres(CgData& d, std::int32_t e) {
  std::vector<std::int32_t> out;
  const std::string date = FitLeft(d.buf.DATLETM, CgLargeur::DATLETM);
  if (Trim(date).empty() || d.buf.COLCENTM == "O") return out;
  RecordFileService rf;
  std::string rec;
  for (std::int32_t m :
       layout::RecordsByPrefix(d.NBa(CgIndex::Ecrcpt), "O" + FitLeft(d.buf.NCM, kCompte))) {
    if (m == e) continue;
    rf.LireFichier(d.NF(CgFile::Ecrit), m, rec);
    if (CgPlace::DATLETM.In(rec) == date) out.push_back(m);
  }
  d.Lire(CgFile::Ecrit, e);
  return out;
}

void Relettre(CgData& d, const std::vector<std::int32_t>& lettres, const std::string& date) {
  RecordFileService rf;
  std::string rec;
  for (std::int32_t m : lettres) {
    rf.LireFichier(d.NF(CgFile::Ecrit), m, rec);
    constexpr layout::Place lettrage = CgPlace::DATLETM;
    if (EstSupprime(rec) || lettrage.In(rec) != "   ") continue;
    rec.replace(lettrage.at(), lettrage.size(), date);
    rf.EcrireFichier(d.NF(CgFile::Ecrit), m, rec);
  }
}

// The shares of `montant` that are posted: the index of each code, its amount.
std::vector<std::pair<std::size_t, double>> Postees(const std::vector<PartAna>& parts,
                                                    double montant) {
  std::vector<std::pair<std::size_t, double>> out;
  const std::vector<double> a = Partage(parts, montant);
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!KyNbCh::Zero(a[i])) out.emplace_back(i, a[i]);
  }
  return out;
}

// The highest movement number of the entry (journal + packed order number), 0 when none.
std::int64_t DernierMvt(CgData& d, const std::string& journal, const std::string& ordre) {
  std::string cle = journal + ordre + std::string(CgLargeur::NOMVTM, '\xFF');
  bool existe = false, infr = false;
  KyBa().RGenDCle(d.NBa(CgIndex::Ecrno), cle, 0, existe, infr);
  static const layout::Place mvt = CgDesc(CgIndex::Ecrno).KeyPlace(CgPlace::NOMVTM);
  const std::string entree = journal + ordre;
  if (!existe || cle.size() < mvt.end() || cle.compare(0, entree.size(), entree) != 0) return 0;
  return UnpackOrdMvt(mvt.Of(cle));
}

ResultatRepSec Refus(ResultatRepSec::Etat etat, const std::string& message) {
  ResultatRepSec r;
  r.etat = etat;
  r.message = message;
  return r;
}

}  // namespace

std::vector<VenteAna> VentesAna(CgData& d, std::int32_t noD, std::int32_t noF) {
  std::vector<VenteAna> table;
  std::unordered_map<std::string, std::size_t> rang;
  DateService ds;
  std::string texte;
  std::int32_t jour = 0;
  for (const char* racine : {"70", "71"}) {
    for (std::int32_t c : layout::RecordsByPrefix(d.NBa(CgIndex::Pct), std::string("N") + racine)) {
      d.Lire(CgFile::Pc, c);
      const std::string compte = FitLeft(d.buf.NCPC, kCompte);
      for (std::int32_t e : layout::RecordsByPrefix(d.NBa(CgIndex::Ecrcpt), "O" + compte)) {
        d.Lire(CgFile::Ecrit, e);
        const std::string interne = d.buf.CAIM;
        if (interne == kSansCode) continue;
        ds.DateStockNo(d.buf.DATM, texte, jour);
        if (jour < noD || jour > noF) continue;
        const std::string sens = d.buf.SENSM;
        const double montant = KyNbCh::CVD(d.buf.MTM);
        // A code no longer on file counts for no code (its anomaly is recorded).
        if (!LectCIAna(d, interne, true)) continue;
        const std::string code = FitLeft(d.buf.CACG, cgana::kCode);
        auto [at, nouveau] = rang.try_emplace(code, table.size());
        if (nouveau) table.push_back({code, 0});
        VenteAna& v = table[at->second];
        v.ventes = SommeSens(v.ventes, sens, montant);
      }
    }
  }
  return table;
}

bool PartsVentes(const std::vector<VenteAna>& ventes, std::vector<PartAna>& parts) {
  parts.clear();
  if (ventes.empty()) return false;
  double T = 0;
  for (const VenteAna& v : ventes) T = KyNbCh::FA(T + v.ventes, 2);
  // With two codes or more a zero total gives the percentages no base.
  if (ventes.size() > 1 && KyNbCh::Zero(T)) return false;
  std::string S = "0";
  for (std::size_t i = 0; i < ventes.size(); ++i) {
    PartAna p;
    p.code = TrimEnd(ventes[i].code);
    if (i + 1 < ventes.size()) {
      p.pourcentage = KyNbCh::ChaineNb(ventes[i].ventes * 100 / T, 2);
      S = KyNbCh::ChaineNb(Pourcentage(S) + Pourcentage(p.pourcentage), 2);
    } else {
      p.pourcentage = KyNbCh::ChaineNb(100 - Pourcentage(S), 2);
    }
    parts.push_back(std::move(p));
  }
  std::stable_sort(parts.begin(), parts.end(),
                   [](const PartAna& a, const PartAna& b) { return a.code < b.code; });
  return true;
}

std::vector<double> Partage(const std::vector<PartAna>& parts, double A) {
  std::vector<double> a;
  double R = A;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i + 1 < parts.size()) {
      a.push_back(KyNbCh::FA(Pourcentage(parts[i].pourcentage) * A / 100, 2));
      R = KyNbCh::FA(R - a.back(), 2);
    } else {
      a.push_back(R);
    }
  }
  return a;
}

ResultatRepSec RepartitionSecondaire(CgData& d, const std::string& DATD, const std::string& DATF) {
  using Etat = ResultatRepSec::Etat;
  DateService ds;
  const std::int32_t noD = ds.DateTexteNo(DATD), noF = ds.DateTexteNo(DATF);
  const std::string periode = " du " + DATD + " au " + DATF;

  // 1. The pooled code and its movements.
  if (!LectCAna(d, "X", false)) {
    return Refus(Etat::SansCodeX, "Code Analytique X Inconnu" + RienReparti());
  }
  const std::string x = d.buf.CAICG;
  const std::vector<MouvementX> mouvements = MouvementsX(d, x, noD, noF);
  if (mouvements.empty()) {
    return Refus(Etat::SansMouvement,
                 "Aucun Mouvement sur le Code Analytique X" + periode + RienReparti());
  }

  // 2. The sales and the shares.
  const std::vector<VenteAna> ventes = VentesAna(d, noD, noF);
  std::vector<PartAna> parts;
  if (!PartsVentes(ventes, parts)) {
    if (ventes.empty()) {
      return Refus(Etat::SansVentes, "Aucune Vente (Comptes 70 et 71) avec Code Analytique" +
                                         periode + RienReparti());
    }
    return Refus(Etat::VentesNulles,
                 "Total des Ventes par Code Analytique Nul" + periode + RienReparti());
  }
  std::vector<std::string> internes;
  for (const PartAna& p : parts) {
    if (!LectCAna(d, p.code, true)) {
      return Refus(Etat::SansVentes, p.code + " Code Analytique Inconnu" + RienReparti());
    }
    internes.push_back(d.buf.CAICG);
  }

  // 3. Every movement's journal and column, and room in its entry for the shares.
  std::map<std::string, std::int64_t> numeros;  // journal + order: the movement numbers needed
  CumulsPrevus cumuls(d);
  for (const MouvementX& m : mouvements) {
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::Ja), m.journal, d.NF(CgFile::Ja), trouve);
    if (!trouve) {
      SystemFileService().Anomalie(m.journal + "Journal Inconnu", "RepSec", true);
      return Refus(Etat::JournalInconnu,
                   "Journal " + TrimEnd(m.journal) + " Inconnu" + RienReparti());
    }
    KyBa().LectCle(d.NBa(CgIndex::Jac), m.journal + m.colonne, d.NF(CgFile::Jac), trouve);
    if (!trouve) {
      SystemFileService().Anomalie(
          "Journal " + TrimEnd(m.journal) + " - " + m.colonne + "Colonne Journal Inconnue",
          "RepSec", true);
      return Refus(Etat::ColonneInconnue, "Colonne " + Trim(m.colonne) + " du Journal " +
                                              TrimEnd(m.journal) + " Inconnue" + RienReparti());
    }
    // The shares go to the movement's account, which must still be in the chart.
    KyBa().LectCle(d.NBa(CgIndex::Pc), m.compte, d.NF(CgFile::Pc), trouve);
    if (!trouve) {
      return Refus(Etat::CompteInconnu, "Compte " + TrimEnd(m.compte) + " Inconnu" + RienReparti());
    }
    const std::size_t n = Postees(parts, m.montant).size();
    if (n > 1) numeros[m.journal + m.ordre] += static_cast<std::int64_t>(n) - 1;
    // The movement taken off and its shares posted in its place keep every kept total of the
    // account, of its title accounts and of their months below the bound.
    d.Lire(CgFile::Ecrit, m.e);
    if (std::optional<MouvementCumule> c = MouvementDe(MouvementLu(d)); c && n > 0) {
      std::string message = cumuls.Ajoute(*c, true);
      const bool debit = c->debit;
      for (const auto& [i, a] : Postees(parts, m.montant)) {
        if (!message.empty()) break;
        c->code = internes[i];
        c->debit = a < 0 ? !debit : debit;
        c->montant = std::fabs(a);
        message = cumuls.Ajoute(*c);
      }
      if (!message.empty()) return Refus(Etat::CumulTropGrand, message + RienReparti());
    }
  }
  for (const auto& [entree, plus] : numeros) {
    if (DernierMvt(d, entree.substr(0, kJournal), entree.substr(kJournal)) + plus > kMvtMax) {
      bool trouve = false;
      KyBa().LectCle(d.NBa(CgIndex::Ja), entree.substr(0, kJournal), d.NF(CgFile::Ja), trouve);
      const std::string ordre = std::to_string(UnpackOrdMvt(entree.substr(kJournal)));
      return Refus(Etat::NumeroPlein, MessageNumeroPlein(d, ordre) + RienReparti());
    }
  }

  // 4. The distribution, one update.
  ResultatRepSec r;
  {
    UpdateNotices notices;
    for (const MouvementX& m : mouvements) {
      const auto postees = Postees(parts, m.montant);
      if (postees.empty()) continue;  // nothing to share: the movement stays as it is
      d.Lire(CgFile::Ecrit, m.e);
      VariablesMvt v = MouvementLu(d);
      const std::string lettrage = FitLeft(d.buf.DATLETM, 3);
      const std::vector<std::int32_t> lettres = Lettres(d, m.e);
      // The shares go into the movement's own entry, journal and column: the first takes the
      // movement's numbers, the others the next numbers of the entry.
      Ecriture ecr(d, v);
      ecr.Retire();
      ecr.Journal(m.journal);
      ecr.ColonneSeule(m.colonne);
      const std::string sens = v.SENSM;
      // An amount keyed in euros is shared out by the same percentages, the last share posted
      // taking what the others leave, so that the shares keep the movement's keyed amount.
      const bool euro = v.DEVM == "E";
      const double cle = euro ? KyNbCh::FA(KyNbCh::CVD(v.MTDEVM), 2) : 0;
      double resteCle = cle;
      for (std::size_t k = 0; k < postees.size(); ++k) {
        const auto [i, a] = postees[k];
        // A share of the other sign (sales of both signs) is posted in the other sense.
        v.SENSM = a < 0 ? SensInverse(sens) : sens;
        v.MTECRM = KyNbCh::MKD(std::fabs(a));
        v.CODANAM = internes[i];
        if (euro) {
          const double c = k + 1 < postees.size()
                               ? KyNbCh::FA(Pourcentage(parts[i].pourcentage) * cle / 100, 2)
                               : resteCle;
          resteCle = KyNbCh::FA(resteCle - c, 2);
          v.MTDEVM = KyNbCh::MKD(std::fabs(c));
        }
        // Checked before the first change; a refusal all the same stops the run inside the
        // update, as a run cut short.
        const Numerotation n = k == 0 ? Numerotation::Donnee : Numerotation::MemeEcriture;
        if (const Verdict refus = ecr.Poste(n); refus.Refuse()) {
          throw KyError(kErrBadArgument, refus.message, "RepSec");
        }
        ++r.partages;
      }
      Relettre(d, lettres, lettrage);
      ++r.mouvements;
    }
  }
  r.message = std::to_string(r.mouvements) + " Mouvement(s) du Code Analytique X Réparti(s)"_cp +
              periode + " en " + std::to_string(r.partages) + " Mouvement(s)";
  return r;
}

}  // namespace ky
