// The verdicts of the entry engine: date, month, column and account, amount, sense, alert
// threshold and duplicate. Each reads what it needs and says; none asks or draws.
#include <cmath>
#include <cstdlib>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/posting/ecriture/ecriture.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {
namespace {

// Each check runs its tests in a fixed order and returns at the first one that decides, as a
// Verdict holding a level, a Motif and a message. The account, column and duplicate checks load
// records into the shared buffers of CgData and test their fields right after the lookup, so those
// buffers are changed when the call returns. VerdictAlerte does no lookup and relies on alert
// fields already loaded. ProposeSens stands apart: it chooses a debit or credit side instead of
// judging one.
constexpr std::size_t kNumeroCompte = CgLargeur::NCPC;  // an account number in keys

// An empty date counts as day 0, so an unset closing date closes no positive day.
std::int32_t Jour(const std::string& o) { return o.empty() ? 0 : std::atoi(o.c_str()); }

// The account read into the Pc buffers; false when it is not in the chart (or cannot be an
// account number).
bool LitCompte(CgData& d, const std::string& compte) {
  const std::string n = TrimEnd(compte);
  // A number that is too long is refused here, because FitLeft would cut it and the lookup could
  // find another account.
  if (n.empty() || n.size() > kNumeroCompte) return false;
  bool trouve = false;
  KyBa().LectCle(d.NBa(CgIndex::Pc), FitLeft(n, kNumeroCompte), d.NF(CgFile::Pc), trouve);
  return trouve;
}

bool DansBornes(const std::string& bornes, const std::string& compte) {
  std::string l = TrimEnd(bornes);
  // Blank bounds are passed on as an empty bracket list.
  if (l.empty()) l = "[]";
  bool r = false;
  DansListeBornes(l, FitLeft(TrimEnd(compte), kNumeroCompte), r);
  return r;
}

}  // namespace

// Even an acceptance can carry a Motif, as with SensContraire or SousAlerte, so the caller can
// react without a question being put.
Verdict Verdict::Ok(Motif m, std::string message) {
  return Verdict{Niveau::Accepte, m, std::move(message)};
}
Verdict Verdict::Refus(Motif m, std::string message) {
  return Verdict{Niveau::Refus, m, std::move(message)};
}
Verdict Verdict::Avertissement(Motif m, std::string message) {
  return Verdict{Niveau::Avertissement, m, std::move(message)};
}

Verdict VerdictDate(std::int32_t jour, bool horsExerciceAdmis) {
  KyDec kd;
  // Both ends of the year are inside it. horsExerciceAdmis lifts this test only; the closing test
  // below still applies. With a closing day of 120, day 120 is refused and day 121 passes.
  if (!horsExerciceAdmis && (jour < Jour(kd.ODebExer()) || jour > Jour(kd.OFinExer()))) {
    return Verdict::Refus(Motif::HorsExercice, "Date Hors Exercice");
  }
  if (jour <= Jour(kd.OCloExer())) return Verdict::Refus(Motif::Cloturee, "Date Clôturée"_cp);
  return Verdict::Ok();
}

Verdict VerdictMois(const std::string& mois, const std::string& an, const std::string& moisDernier,
                    const std::string& anDernier, bool enCours, bool reprise) {
  // With no last month and year there is nothing to compare. The comparison is on the raw texts,
  // so "3" and "03" count as different months.
  if ((TrimEnd(moisDernier).empty() && TrimEnd(anDernier).empty()) ||
      (mois == moisDernier && an == anDernier)) {
    return Verdict::Ok();
  }
  // The change is a question only when neither flag is set; either one turns it into a refusal.
  if (!enCours && !reprise) {
    return Verdict::Avertissement(Motif::ChangementMois, "Changement de Mois ? ");
  }
  return Verdict::Refus(Motif::MoisInterdit, "Changement de Mois/Année Interdit"_cp);
}

Verdict VerdictCompte(CgData& d, const std::string& compte, const std::string& bornes) {
  const std::string n = TrimEnd(compte);
  // This must come first: it also fills CPTIT, which the title test below reads.
  if (!LitCompte(d, n)) return Verdict::Refus(Motif::CompteInconnu, "Compte " + n + " Inconnu");
  if (!DansBornes(bornes, n)) {
    return Verdict::Refus(Motif::CompteHorsColonne, "Compte Interdit dans cette Colonne");
  }
  if (TrimEnd(d.buf.CPTIT) == "O") {
    return Verdict::Refus(Motif::CompteTitre, "On ne peut pas Mouvementer un Compte Titre");
  }
  return Verdict::Ok();
}

// For a fixed column, compte is overwritten with the column's own account, even when a refusal
// follows. For a free column it is input only.
Verdict VerdictColonneCompte(CgData& d, const std::string& journal6, const std::string& colonne,
                             std::string& compte) {
  bool trouve = false;
  // The journal is fitted to its key width but colonne is appended as given, so it must arrive in
  // the form the key uses.
  KyBa().LectCle(d.NBa(CgIndex::Jac), FitLeft(journal6, CgLargeur::CODJAC) + colonne,
                 d.NF(CgFile::Jac), trouve);
  if (!trouve) {
    return Verdict::Refus(Motif::ColonneInconnue,
                          "Colonne " + Trim(colonne) + " Absente du Journal");
  }
  if (TrimEnd(d.buf.COLIB) == "O") {
    if (TrimEnd(compte).empty()) {
      return Verdict::Refus(Motif::ColonneSansCompte,
                            "Colonne " + Trim(colonne) + " Libre sans Compte");
    }
    // The bounds are taken out of the buffers before VerdictCompte reads the account into them.
    const std::string bornes = d.buf.LBORNESJAC;
    return VerdictCompte(d, compte, bornes);
  }
  // A fixed column posts on its own account, which must be in the chart and no title account.
  compte = TrimEnd(d.buf.NCJAC);
  if (!LitCompte(d, compte)) {
    return Verdict::Refus(Motif::CompteInconnu,
                          "Compte " + compte + " de la Colonne Inconnu dans le Plan Comptable");
  }
  if (TrimEnd(d.buf.CPTIT) == "O") {
    return Verdict::Refus(Motif::CompteTitre,
                          "Compte " + compte + " : Compte Titre dans la Colonne");
  }
  return Verdict::Ok();
}

// Size is tested before zero and sign, so an oversized negative amount is refused, not questioned.
// An amount keyed in euros for a company in francs is also tested after conversion, since it can
// pass in euros and exceed the limit in francs.
Verdict VerdictMontant(std::int64_t centimes, bool euro, bool monnaieEuro,
                       const std::string& motSens) {
  // 14 integer digits or more are refused, in the company's currency too.
  if (!DansLimite(centimes) ||
      (euro && !monnaieEuro &&
       std::fabs(EuroEnFranc(DeCentimes(centimes))) >= DeCentimes(kLimiteCentimes))) {
    return Verdict::Refus(Motif::MontantTropGrand, MessageMontantTropGrand());
  }
  // The message is empty, so the caller can tell this refusal only by its Motif.
  if (centimes == 0) return Verdict::Refus(Motif::MontantNul, "");
  if (centimes < 0) {
    return Verdict::Avertissement(Motif::MontantNegatif, motSens + " Négatif ? "_cp);
  }
  return Verdict::Ok();
}

Verdict VerdictSens(const std::string& sens, const std::string& scol, bool inverse,
                    const std::string& propose) {
  // A column marked "L" takes either side, and an inverted one is not checked against its own
  // side.
  if (sens == scol || scol == "L" || inverse) return Verdict::Ok();
  // A firm proposal against the column turns the column over for the rest of the entry.
  if (propose != "?") return Verdict::Ok(Motif::SensContraire);
  return Verdict::Avertissement(Motif::SensContraire, "Confirmez le Sens du Mouvement");
}

Verdict VerdictAlerte(const CgData& d, double solde) {
  const CgBuffers& b = d.buf;
  const std::string sens = TrimEnd(b.SENSALERTE);
  if (TrimEnd(b.ALERTE) != "O" || SensMt(solde) != sens) return Verdict::Ok();
  const double seuil = Montant(b.MTALERTE);
  // The threshold itself is still within bounds: at 1000.00, a balance of 1000.00 on the watched
  // side gives SousAlerte and 1000.01 gives the warning.
  if (std::fabs(solde) <= seuil) return Verdict::Ok(Motif::SousAlerte);
  std::string t;
  KyNbCh::ChaiNum(seuil, 2, t);
  return Verdict::Avertissement(Motif::AlerteDepassee,
                                "Cote d'Alerte Dépassée "_cp + t + " " + LibSens(sens));
}

Verdict VerdictDoublon(CgData& d, const std::string& journal6, const VariablesMvt& v) {
  const std::string journal = FitLeft(journal6, CgLargeur::CODJA);
  bool ja = false;
  KyBa().LectCle(d.NBa(CgIndex::Ja), journal, d.NF(CgFile::Ja), ja);
  // Duplicates are looked for only in journals whose DOUBLON is "O".
  if (!ja || TrimEnd(d.buf.DOUBLON) != "O") return Verdict::Ok();
  BracketListService bl;
  const std::string compte = TrimEnd(v.NCM);
  const std::string date = DateService().DateTexteStock(v.DATM);
  std::string enr;
  // The key prefix narrows the candidates to one account and one stored date; journal, side and
  // amount are compared record by record below.
  KyBa().ListeHomonymeCle(d.NBa(CgIndex::Ecrcpt), "O" + FitLeft(compte, kNumeroCompte) + date, enr,
                          false);
  // The loop ends when enr is empty, so it depends on PreList removing the element it returns.
  while (bl.NbListe(enr) > 0) {
    // Each candidate replaces the movement in the buffers, and a match leaves the existing
    // movement there.
    d.Lire(CgFile::Ecrit, std::atoi(bl.PreList(enr).c_str()));
    const CgBuffers& b = d.buf;
    // Amounts are compared in packed form, without decoding.
    if (TrimEnd(b.CODJAM) == TrimEnd(journal) && TrimEnd(b.NCM) == compte && b.DATM == date &&
        b.SENSM == v.SENSM && b.MTM == v.MTECRM) {
      std::string ordre, mvt;
      DecodeOrdMvt(b.ORDM, b.NOMVTM, ordre, mvt);
      return Verdict::Avertissement(
          Motif::Doublon, "Mouvement déjà existant sur ce compte Ordre @"_cp + ordre + " @");
    }
  }
  return Verdict::Ok();
}

SensPropose ProposeSens(const std::string& scol, const std::string& sensDoc,
                        const std::string& sensCpt, double solde, bool balance, bool inverse) {
  // A balance that is not zero to two decimals means the entry is under way.
  const bool enCours = !KyNbCh::Zero(solde, 2);
  SensPropose r;
  if (scol != "L") {
    if (inverse) {
      // Inversion outranks both the running balance and the document's side.
      r.sens = SensInverse(scol);
    } else if (enCours || sensDoc == "N" || sensDoc == "L" || sensDoc == scol) {
      // Once the entry is under way the column's side wins, even over a document that asks for the
      // opposite.
      r.sens = scol;
    } else if (sensDoc == "O") {
      r.sens = SensInverse(scol);
    } else {
      r.sens = sensDoc;
    }
  } else if (enCours && balance) {
    // Proposes the side that brings the entry back to balance: a debit balance of 500.00 gives
    // "C". This comes before the document's side.
    r.sens = SensInverse(SensMt(solde));
  } else if (sensDoc == "C" || sensDoc == "D") {
    r.sens = sensDoc;
  } else if (sensDoc == "O") {
    r.provisoire = true;
    // Here the account's usual side is only a hint, so the result is marked provisional; an "L"
    // account has none and falls back to "C", against "D" in the ordinary case below.
    r.sens = sensCpt == "L" ? "C" : SensInverse(sensCpt);
  } else {
    r.provisoire = true;
    r.sens = sensCpt == "L" || sensCpt.empty() ? "D" : sensCpt;
  }
  return r;
}

}  // namespace ky
