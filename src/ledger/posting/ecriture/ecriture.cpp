// The entry being built: its journal and column, the numbers of its next movement, the one call
// that posts a movement into it and the one that takes a movement out, and its balances.
#include "ledger/posting/ecriture/ecriture.h"

#include <cstdlib>
#include <utility>

#include "ledger/core/CgData.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/posting/engine/totals_bound.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "shared/numtext/KyNbCh.h"
#include "treebase/KyBa.h"

namespace ky {

// The entry starts on whatever journal and column the Ja and Jac buffers hold, so a caller that
// has just read them can post without calling Journal or Colonne.
Ecriture::Ecriture(CgData& d, VariablesMvt& v)
    : d_(d),
      v_(v),
      journal_(FitLeft(d.buf.CODJA, CgLargeur::CODJA)),
      colonne_(FitLeft(d.buf.NOCOL, CgLargeur::NOCOL)) {}

bool Ecriture::Journal(const std::string& code) {
  // The code is kept even when the lookup below fails; Poste compares the buffers with it before
  // writing anything.
  journal_ = FitLeft(TrimEnd(code), CgLargeur::CODJA);
  bool trouve = false;
  KyBa().LectCle(d_.NBa(CgIndex::Ja), journal_, d_.NF(CgFile::Ja), trouve);
  return trouve;
}

Verdict Ecriture::Colonne(const std::string& colonne, std::string& compte) {
  // At most two characters remain after trimming, then right-justified: "1" becomes " 1", the form
  // the keys use.
  const std::string c = KyNbCh::FCD(Trim(colonne).substr(0, 2), 2);
  const Verdict r = VerdictColonneCompte(d_, journal_, c, compte);
  // A refusal over the account still selects the column; only an unknown column leaves the former
  // one in place. A warning counts as acceptance for NCM.
  if (r.motif != Motif::ColonneInconnue) colonne_ = c;
  if (!r.Refuse()) v_.NCM = TrimEnd(compte);
  return r;
}

bool Ecriture::ColonneSeule(const std::string& colonne) {
  colonne_ = KyNbCh::FCD(Trim(colonne).substr(0, 2), 2);
  bool trouve = false;
  KyBa().LectCle(d_.NBa(CgIndex::Jac), journal_ + colonne_, d_.NF(CgFile::Jac), trouve);
  return trouve;
}

void Ecriture::Montant(std::int64_t centimes, bool euro) { Montant(DeCentimes(centimes), euro); }

void Ecriture::Montant(double montant, bool euro) {
  if (euro) {
    v_.DEVM = "E";
    v_.MTDEVM = Packe(montant);
    // A company that keeps its books in euros takes the euro amount as it is.
    v_.MTECRM = monnaieEuro_ ? v_.MTDEVM : Packe(EuroEnFranc(montant));
  } else {
    // Both euro fields are reset so that nothing stays from an earlier euro movement: Poste reads
    // DEVM to decide whether the euro balance moves too.
    v_.DEVM.clear();
    v_.MTDEVM = Packe(0);
    v_.MTECRM = Packe(montant);
  }
}

bool Ecriture::Equilibree() const { return KyNbCh::Zero(v_.SoldeEcriture, 2); }

std::int32_t Ecriture::SoldeDesMouvements() {
  v_.SoldeEcriture = 0;
  v_.SoldeEcritureEuro = 0;
  std::string ordre(3, ' '), mvt;
  // The key prefix is the journal's 6 characters and the order packed on 3. The movement part is
  // left out, so the list covers the whole entry.
  CodeOrdMvt(v_.NOORDM, "0", ordre, mvt);
  std::string liste;
  KyBa().ListeHomonymeCle(d_.NBa(CgIndex::Ecrno), journal_ + ordre, liste, false);
  BracketListService bl;
  std::int32_t dernier = 0;
  while (bl.NbListe(liste) > 0) {
    // PreList takes the element off the list as it returns it, which is what ends the loop.
    dernier = static_cast<std::int32_t>(std::strtol(bl.PreList(liste).c_str(), nullptr, 10));
    d_.Lire(CgFile::Ecrit, dernier);
    const CgBuffers& b = d_.buf;
    CumuleSoldes(v_.SoldeEcriture, v_.SoldeEcritureEuro, TrimEnd(b.SENSM), ky::Montant(b.MTM),
                 TrimEnd(b.DEVM) == "E", ky::Montant(b.MTDEVM));
  }
  return dernier;
}

std::int32_t Ecriture::ReprendNonEquilibree() {
  std::string cle = journal_;
  bool existe = false, infr = false;
  KyBa().RGenDCle(d_.NBa(CgIndex::Ecrno), cle, 0, existe, infr);
  static const layout::Place ordre = CgDesc(CgIndex::Ecrno).KeyPlace(CgPlace::ORDM);
  // The key found may be too short to hold an order or belong to another journal; either way there
  // is nothing to resume.
  if (!existe || cle.size() < ordre.end() || cle.compare(0, journal_.size(), journal_) != 0) {
    return 0;
  }
  // SoldeDesMouvements overwrites the balances in v_, so a copy is needed to put everything back
  // when the last entry turns out complete.
  VariablesMvt avant = v_;
  v_.NOORDM = std::to_string(UnpackOrdMvt(ordre.Of(cle)));
  const std::int32_t dernier = SoldeDesMouvements();
  if (dernier == 0 || Equilibree()) {
    v_ = avant;
    return 0;
  }
  return dernier;
}

void Ecriture::Nouvelle() {
  v_.NOORDM = "0";
  v_.SoldeEcriture = 0;
  v_.SoldeEcritureEuro = 0;
}

Verdict Ecriture::Numerote(Numerotation n) {
  if (n == Numerotation::Donnee) return Verdict::Ok();
  if (n == Numerotation::Suite && Equilibree()) v_.NOORDM = "0";
  // CalOrdEcr receives no journal code, so the buffers must be on this entry's journal first.
  Buffers();
  if (!CalOrdEcr(d_, v_.NOORDM, v_.NOMVTM)) {
    return Verdict::Refus(Motif::NumeroPlein, MessageNumeroPlein(d_, v_.NOORDM));
  }
  return Verdict::Ok();
}

void Ecriture::Buffers() {
  CgBuffers& b = d_.buf;
  bool trouve = false;
  if (FitLeft(b.CODJA, CgLargeur::CODJA) != journal_) {
    KyBa().LectCle(d_.NBa(CgIndex::Ja), journal_, d_.NF(CgFile::Ja), trouve);
  }
  // The journal is compared as well as the column, since two journals can have the same column
  // number.
  if (FitLeft(b.CODJAC, CgLargeur::CODJAC) != journal_ ||
      FitLeft(b.NOCOL, CgLargeur::NOCOL) != colonne_) {
    KyBa().LectCle(d_.NBa(CgIndex::Jac), journal_ + colonne_, d_.NF(CgFile::Jac), trouve);
  }
}

Verdict Ecriture::Poste(Numerotation n) {
  std::int32_t e = 0;
  return Poste(e, n);
}

Verdict Ecriture::Poste(std::int32_t& e, Numerotation n) {
  // Checked before numbering, so a refusal here leaves NOORDM and NOMVTM untouched.
  if (std::string m = VerifieCumuls(d_, v_); !m.empty()) {
    return Verdict::Refus(Motif::CumulTropGrand, std::move(m));
  }
  if (Verdict r = Numerote(n); r.Refuse()) return r;
  // Needed again because Numerote returns before loading the buffers when the numbers are given
  // (Donnee).
  Buffers();
  // The journal or the column may be gone since they were chosen: nothing is posted under
  // another one.
  if (FitLeft(d_.buf.CODJA, CgLargeur::CODJA) != journal_) {
    return Verdict::Refus(Motif::JournalInconnu, "Code Journal Inconnu");
  }
  if (FitLeft(d_.buf.CODJAC, CgLargeur::CODJAC) != journal_ ||
      FitLeft(d_.buf.NOCOL, CgLargeur::NOCOL) != colonne_) {
    return Verdict::Refus(Motif::ColonneInconnue,
                          "Colonne " + Trim(colonne_) + " Absente du Journal");
  }
  EnrEcr(d_, v_, e);
  // Balances move only after the write: a debit of 120.00 gives 120.00, the matching credit brings
  // it back to 0, and the next Suite posting opens a new entry.
  CumuleSoldes(v_.SoldeEcriture, v_.SoldeEcritureEuro, v_.SENSM, ky::Montant(v_.MTECRM),
               v_.DEVM == "E", ky::Montant(v_.MTDEVM));
  return Verdict::Ok();
}

// Unlike Poste, no balance is adjusted here: SupEcr receives v_ and does it, so a caller must not
// subtract the movement again.
void Ecriture::Retire() { SupEcr(d_, v_); }

}  // namespace ky
