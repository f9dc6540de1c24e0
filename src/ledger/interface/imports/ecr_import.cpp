// The direct entries file Ecr.txt of the firm's own export: its reader (the journal and column
// tables) and its import through the interface buffer.
#include <filesystem>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/interface/imports/imports.h"
#include "ledger/interface/imports/imports_internal.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"

namespace ky {
namespace {

namespace fs = std::filesystem;

// A line with fewer fields is a fault. The reader uses fields 0 to 8 and 11 (counted from 0); 9
// and 10 must be present but are not read.
constexpr int kChampsEcr = 12;

}  // namespace

// Translates the file's journal code first, then picks the column from the translated journal and
// the account. Code "VE" with account 70100000 gives "VENT" and " 3". A journal without a column
// table leaves `colonne` empty, which LitEcrTexte reports as a fault.
void JournalColonneEcr(const std::string& code, const std::string& compte, const std::string& sens,
                       std::string& journal, std::string& colonne) {
  if (code == "AN") {
    journal = " A-N";
  } else if (code == "B1") {
    journal = "BNP";
  } else if (code == "ODR" || code == "OD" || code == "CONT" || code == "PA") {
    journal = "O.D";
  } else if (code == "VE") {
    journal = "VENT";
  } else {
    journal = code;
  }
  const std::string c = TrimEnd(compte);
  const char premier = c.empty() ? ' ' : c[0];
  colonne.clear();
  if (journal == "AC") {
    colonne = c == "44566000" ? "2" : premier == '4' ? "1" : "3";
  } else if (journal == "O.D" || journal == " A-N") {
    colonne = "1";
  } else if (journal == "BNP") {
    // The sense matters for this account alone: a debit goes to " 2", a credit to " 4".
    if (c == "51217100") {
      colonne = sens == "D" ? "2" : "4";
    } else {
      colonne = c.starts_with("41") ? "1" : "3";
    }
  } else if (journal == "VENT") {
    colonne = c.starts_with("4457") ? "2" : premier == '7' ? "3" : "1";
  }
  if (!colonne.empty()) colonne = " " + colonne;
}

LectureImport LitEcrTexte(std::string_view contenu,
                          const std::function<void(const MouvementImport&)>& mouvement) {
  LectureImport r;
  imports::LitLignesTexte(
      contenu, ';', r,
      [&](std::int32_t n, const std::string& texte, const imports::ErreurLigne& erreur) {
        // Twelve fields, each ended by ";".
        std::vector<std::string> f;
        std::size_t at = 0;
        while (static_cast<int>(f.size()) < kChampsEcr) {
          // Quotes have no special meaning here, so a ";" inside a text shifts the fields after
          // it. Text after the twelfth ";" is ignored, while a twelfth field lacking its ";" is
          // not counted.
          const std::size_t pv = texte.find(';', at);
          if (pv == std::string::npos) break;
          f.push_back(Trim(std::string_view(texte).substr(at, pv - at)));
          at = pv + 1;
        }
        if (static_cast<int>(f.size()) < kChampsEcr) {
          erreur("Nombre de Champs Incorrect (12 Champs Terminés par ;)"_cp,
                 std::to_string(f.size()));
          return;
        }
        // The fault count before this line's checks: comparing it afterwards lets one line report
        // several faults and still be held back.
        const std::int32_t avant = r.nbErreurs;
        MouvementImport m;
        m.ligne = n;
        m.compte = f[0];
        m.nomCompte = f[1].substr(0, 40);
        imports::VerifieCompteImport(m.compte, erreur);
        m.date = f[2];
        if (!EstDateTamp(m.date)) erreur("Date Incorrecte", f[2]);
        m.echeance = f[11];
        if (!m.echeance.empty() && !EstDateTamp(m.echeance)) {
          erreur("Date Echéance/Valeur Incorrecte"_cp, f[11]);
        }
        // Must come before JournalColonneEcr, which needs the sense set here to choose a bank
        // column.
        const std::int64_t montant = imports::MontantDebitCredit(f[7], f[8], m.sens, erreur);
        JournalColonneEcr(f[3], m.compte, m.sens, m.journal, m.colonne);
        if (m.colonne.empty()) erreur("Code Journal Sans Table de Colonnes", f[3]);
        // A zero amount is dropped silently, but only after the checks, so a bad date on such a
        // line still counts as a fault.
        if (r.nbErreurs != avant || montant == 0) return;
        m.centimes = montant;
        m.piece1 = f[4].substr(0, 15);
        m.piece2 = f[5].substr(0, 15);
        m.libelles = {f[6].substr(0, 40)};
        if (!imports::CompteMouvement(r, m.sens, montant, erreur)) return;
        if (mouvement) mouvement(m);
      });
  return r;
}

namespace imports {

// `nomBas` must already be in lower case, since only the names on disk are lowered. The first
// folder holding a match wins, and "" means none was found.
std::string TrouveDansDossiers(const ContexteEntreprise& e, const std::string& nomBas) {
  for (const std::string& d : DossiersImport(e)) {
    // The name as the other program wrote it, in any case.
    std::error_code ec;
    // With `ec`, a folder that cannot be opened gives an empty loop and the search moves on to the
    // next.
    for (const auto& f : fs::directory_iterator(NomDisque(d), ec)) {
      const std::string nom = NomSysteme(f.path().filename().string());
      std::string bas;
      for (char c : nom) bas += static_cast<char>(Cp1252Lower(static_cast<unsigned char>(c)));
      // is_regular_file follows links, so the separate symlink test is what excludes a link to a
      // regular file.
      if (bas == nomBas && f.is_regular_file(ec) && !f.is_symlink(ec)) {
        return d + (d.ends_with('/') ? "" : "/") + nom;
      }
    }
  }
  return "";
}

}  // namespace imports

std::string CheminEcr(const ContexteEntreprise& e) {
  return imports::TrouveDansDossiers(e, "ecr.txt");
}

ImportResultat ImporteEcr(CgData& d, const std::string& chemin, IntegSuivi& suivi,
                          const IntegrationTamp& integre) {
  return imports::ImporteTexte(d, chemin, LitEcrTexte, "IntegEcr", suivi, integre);
}

}  // namespace ky
