// The invoice file Fact.txt that another accounting program exports: its reader and its import
// through the interface buffer, in the sales journal "VTE" with the document nature "FACT".
#include <algorithm>
#include <vector>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/interface/imports/imports.h"
#include "ledger/interface/imports/imports_internal.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"

namespace ky {
namespace {

// A record of the file, fields apart:
//   1 journal  2 date  3 invoice number  4 account  5 -  6 label  7 -  8 debit  9 credit
constexpr std::size_t kChampsFactMin = 8;
constexpr const char* kJournalFact = "VTE";
constexpr const char* kNatureFact = "FACT";

std::vector<std::string> Champs(const std::string& texte) {
  std::vector<std::string> f;
  std::size_t at = 0;
  for (;;) {
    const std::size_t tab = texte.find('\t', at);
    f.push_back(Trim(std::string_view(texte).substr(at, tab - at)));
    if (tab == std::string::npos) break;
    at = tab + 1;
  }
  return f;
}

// The column of a sales invoice's account: the customer, the VAT, the sale.
std::string ColonneFact(const std::string& compte) {
  if (compte.starts_with("411")) return " 1";
  if (compte.starts_with("445")) return " 2";
  return " 3";
}

}  // namespace

LectureImport LitFactTexte(std::string_view contenu,
                           const std::function<void(const MouvementImport&)>& mouvement) {
  LectureImport r;
  imports::LitLignesTexte(
      contenu, '\t', r,
      [&](std::int32_t n, const std::string& texte, const imports::ErreurLigne& erreur) {
        std::vector<std::string> f = Champs(texte);
        if (f.size() < kChampsFactMin) {
          erreur("Nombre de Champs Incorrect (9 Champs Séparés par TAB)"_cp,
                 std::to_string(f.size()));
          return;
        }
        f.resize(9);
        const std::int32_t avant = r.nbErreurs;
        MouvementImport m;
        m.ligne = n;
        // Another journal is told; the invoice still goes to the sales journal.
        if (f[0] != kJournalFact) {
          r.remarques.push_back("Code Journal Different de VTE Dans " + texte);
        }
        m.journal = kJournalFact;
        m.date = f[1];
        if (!EstDateTamp(m.date)) erreur("Date Incorrecte", f[1]);
        m.compte = f[3];
        imports::VerifieCompteImport(m.compte, erreur);
        // The exporting program may have written a decimal comma as ";".
        for (std::string* t : {&f[7], &f[8]}) std::replace(t->begin(), t->end(), ';', ',');
        const std::int64_t montant = imports::MontantDebitCredit(f[7], f[8], m.sens, erreur);
        if (r.nbErreurs != avant || montant == 0) return;
        m.centimes = montant;
        m.colonne = ColonneFact(m.compte);
        m.piece1 = f[2].substr(0, 15);
        m.libelles = {f[5].substr(0, 40)};
        m.nomCompte = f[5].substr(0, 40);
        m.nature = kNatureFact;
        if (!imports::CompteMouvement(r, m.sens, montant, erreur)) return;
        if (mouvement) mouvement(m);
      });
  return r;
}

std::string CheminFact(const ContexteEntreprise& e) {
  return imports::TrouveDansDossiers(e, "fact.txt");
}

ImportResultat ImporteFact(CgData& d, const std::string& chemin, IntegSuivi& suivi,
                           const IntegrationTamp& integre) {
  return imports::ImporteTexte(d, chemin, LitFactTexte, "IntegSorbex", suivi, integre);
}

}  // namespace ky
