// The entry files other programs write and the company addition's parameters: any bytes given as
// Ecr.txt, Fact.txt, TamponCG.Dat, a Pavlen or Tornik export or AC.Txt are either read into
// movements that fit the interface buffer's zones, or refused with faults naming lines of the file;
// a count never disagrees with the movements handed on, and no reading goes past the input. The
// same bytes as the address file AdrGc.Dat give addresses that fit their record, under an account
// that is never blank.
#include <algorithm>
#include <functional>
#include <string>

#include "fuzz/harness.h"
#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/interface/imports/adresses.h"
#include "ledger/interface/imports/imports.h"

namespace {

using namespace ky;

bool SansControle(const std::string& t) {
  for (char c : t) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) return false;
  }
  return true;
}

// What holds of every reading through the buffer, whatever the file.
template <typename Lecture>
void Verifie(const Lecture& lit, bool comptePresent) {
  std::int32_t vus = 0, derniere = 0;
  std::int64_t debit = 0, credit = 0;
  const LectureImport l = lit([&](const MouvementImport& m) {
    ++vus;
    KY_FUZZ_CHECK(m.ligne > derniere);  // in file order, one movement a line at most
    derniere = m.ligne;
    KY_FUZZ_CHECK(EstDateTamp(m.date));
    KY_FUZZ_CHECK(m.echeance.empty() || EstDateTamp(m.echeance));
    KY_FUZZ_CHECK(m.compte.size() <= 10 && (!comptePresent || !m.compte.empty()));
    KY_FUZZ_CHECK(m.sens == "D" || m.sens == "C");
    KY_FUZZ_CHECK(m.centimes > 0 && DansLimite(m.centimes));
    KY_FUZZ_CHECK(m.indicateur == "N" || m.indicateur == "O");
    KY_FUZZ_CHECK(!m.libelles.empty());
    for (const std::string& t : m.libelles) KY_FUZZ_CHECK(t.size() <= 40 && SansControle(t));
    KY_FUZZ_CHECK(m.journal.size() <= 6 && m.piece1.size() <= 15 && m.piece2.size() <= 15);
    KY_FUZZ_CHECK(m.colonne.size() <= 2);
    for (const std::string* t : {&m.compte, &m.nomCompte, &m.piece1, &m.piece2, &m.journal}) {
      KY_FUZZ_CHECK(SansControle(*t));
    }
    (m.sens == "D" ? debit : credit) += m.centimes;
  });
  KY_FUZZ_CHECK(vus == l.mouvements);
  KY_FUZZ_CHECK(debit == l.debit && credit == l.credit);
  KY_FUZZ_CHECK(DansLimite(l.debit) && DansLimite(l.credit));  // each side's total bounded
  KY_FUZZ_CHECK(derniere <= std::max(l.lignes, 1));
  KY_FUZZ_CHECK(l.Acceptee() == l.erreurs.empty());
  KY_FUZZ_CHECK(l.erreurs.size() <= static_cast<std::size_t>(l.nbErreurs));
  std::int32_t avant = 0;
  for (const IntegErreur& e : l.erreurs) {
    KY_FUZZ_CHECK(e.ligne >= std::max(avant, 1) && e.ligne <= std::max(l.lignes, 1));
    KY_FUZZ_CHECK(!e.message.empty() && SansControle(e.texte));
    avant = e.ligne;
  }
}

// The address file: each line handed on fits the address record and names an account; the faults
// and the lines set aside name lines of the file, in order.
void VerifieAdresses(const std::string& s) {
  std::int32_t vues = 0, derniere = 0;
  const LectureAdresses l = LitAdressesTexte(s, [&](const LigneAdresse& a) {
    ++vues;
    KY_FUZZ_CHECK(a.ligne > derniere);
    derniere = a.ligne;
    KY_FUZZ_CHECK(a.compte.size() == 10 && SansControle(a.compte));
    KY_FUZZ_CHECK(a.compte.find_first_not_of(' ') != std::string::npos);
    KY_FUZZ_CHECK(a.raisonSociale.size() == 30 && SansControle(a.raisonSociale));
    for (const std::string& t : a.lignes) KY_FUZZ_CHECK(t.size() == 30 && SansControle(t));
    KY_FUZZ_CHECK(a.nom.size() == 30 && SansControle(a.nom));
    KY_FUZZ_CHECK(a.nomPresent == (a.nom.find_first_not_of(' ') != std::string::npos));
  });
  KY_FUZZ_CHECK(vues == l.adresses);
  KY_FUZZ_CHECK(derniere <= std::max(l.lignes, 1));
  KY_FUZZ_CHECK(l.Acceptee() == l.erreurs.empty());
  for (const auto& [liste, nb] :
       {std::pair{&l.erreurs, l.nbErreurs}, {&l.ignorees, l.nbIgnorees}}) {
    KY_FUZZ_CHECK(liste->size() <= static_cast<std::size_t>(nb));
    std::int32_t avant = 0;
    for (const IntegErreur& e : *liste) {
      KY_FUZZ_CHECK(e.ligne > avant && e.ligne <= l.lignes);
      KY_FUZZ_CHECK(!e.message.empty() && SansControle(e.texte));
      avant = e.ligne;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Road();
  if (size > 1 << 16) return 0;
  const std::string s = fuzz::Text(data, size);
  using Rend = std::function<void(const MouvementImport&)>;
  Verifie([&](const Rend& f) { return LitEcrTexte(s, f); }, true);
  Verifie([&](const Rend& f) { return LitFactTexte(s, f); }, true);
  Verifie([&](const Rend& f) { return LitTamponCGTexte(s, "01", f); }, false);
  VerifieAdresses(s);
  Verifie([&](const Rend& f) { return LitPavlenTexte(s, f); }, true);
  Verifie([&](const Rend& f) { return LitTornikTexte(s, f); }, true);
  // AC.Txt: read, or refused with the line and what is wrong; each section's translations are
  // bracket lists the integration can read (balanced, one list at the top).
  ParamsAddition p;
  const std::string faute = LitParamsAddition(s, p);
  if (faute.empty()) {
    KY_FUZZ_CHECK(!p.codes.empty());
    for (const SectionAddition& sec : p.sections) {
      for (const std::string* liste : {&sec.LJal, &sec.LCol}) {
        int profondeur = 0;
        for (std::size_t i = 0; i < liste->size(); ++i) {
          profondeur += (*liste)[i] == '[' ? 1 : (*liste)[i] == ']' ? -1 : 0;
          KY_FUZZ_CHECK(profondeur > 0 || i + 1 == liste->size());
        }
        KY_FUZZ_CHECK(profondeur == 0 && liste->front() == '[');
      }
    }
  } else {
    KY_FUZZ_CHECK(faute.starts_with("Ligne "));
  }
  return 0;
}
