// Tax-audit entries files: any bytes are either read into movements that fit the interface
// buffer's zones, or refused with faults naming lines of the file; a refused file gives no count
// that disagrees with its movements, and the reading never goes past the input.
#include <string>

#include "fuzz/harness.h"
#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/interface/imports/imports.h"

namespace {

bool SansControle(const std::string& t) {
  for (char c : t) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ky;
  fuzz::Road();
  if (size > 1 << 16) return 0;
  const std::string s = fuzz::Text(data, size);
  std::int32_t vus = 0;
  std::int64_t debit = 0, credit = 0;
  std::int32_t derniere = 1;
  const LectureImport l = LitFecTexte(s, [&](const MouvementFec& m) {
    ++vus;
    KY_FUZZ_CHECK(m.ligne > derniere);  // entries come after the header, in file order
    derniere = m.ligne;
    KY_FUZZ_CHECK(EstDateTamp(m.date));
    KY_FUZZ_CHECK(!m.compte.empty() && m.compte.size() <= 10);
    KY_FUZZ_CHECK(m.nomCompte.size() <= 40 && m.libelle.size() <= 40);
    KY_FUZZ_CHECK(m.libelleJournal.size() <= 40 && m.piece.size() <= 15);
    KY_FUZZ_CHECK(m.sens == "D" || m.sens == "C");
    KY_FUZZ_CHECK(m.centimes > 0 && DansLimite(m.centimes));
    for (const std::string* t :
         {&m.compte, &m.nomCompte, &m.libelle, &m.libelleJournal, &m.piece}) {
      KY_FUZZ_CHECK(SansControle(*t));
    }
    (m.sens == "D" ? debit : credit) += m.centimes;
  });
  KY_FUZZ_CHECK(vus == l.mouvements);
  KY_FUZZ_CHECK(debit == l.debit && credit == l.credit);
  KY_FUZZ_CHECK(DansLimite(l.debit) && DansLimite(l.credit));  // each side's total bounded
  KY_FUZZ_CHECK(l.mouvements <= l.entrees && l.entrees < std::max(l.lignes, 1));
  KY_FUZZ_CHECK(l.Acceptee() == l.erreurs.empty());
  KY_FUZZ_CHECK(l.erreurs.size() <= static_cast<std::size_t>(l.nbErreurs));
  std::int32_t avant = 0;
  for (const IntegErreur& e : l.erreurs) {
    KY_FUZZ_CHECK(e.ligne >= std::max(avant, 1) && e.ligne <= std::max(l.lignes, 1));
    KY_FUZZ_CHECK(!e.message.empty() && SansControle(e.texte));
    avant = e.ligne;
  }
  return 0;
}
