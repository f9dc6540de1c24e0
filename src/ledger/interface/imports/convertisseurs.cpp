// The two firms' exports turned into the company's interface buffer: the delimited file of the
// Pavlen system and the fixed-column file of the Tornik system (a Clipper export). Neither checks
// accounts, journals or balances: each line becomes one buffer movement, and the integration
// checks and posts the whole file. What cannot become a sound buffer movement (a date, a sense or
// an amount that does not read, an account too long, a line cut short) is told with its line, and
// nothing is written.
#include <filesystem>
#include <string>
#include <vector>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/util/cg_amounts.h"
#include "ledger/interface/imports/imports.h"
#include "ledger/interface/imports/imports_internal.h"
#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "shared/context/KyDec.h"
#include "ui/picker/file_picker.h"

namespace ky {
namespace {

// The title of the converters' screens.
constexpr const char* kTitreConvertisseur = "INTEGRATION DANS LA COMPTA K-Y";

// A line of the Pavlen file: fields numbered from 1 (the table in imports.h).
constexpr std::size_t kChampsPavlenMin = 12;  // up to the first amount
constexpr std::size_t kChampsPavlen = 16;

// Tornik columns (from 1, width).
struct Colonnes {
  std::size_t pos, largeur;
};
constexpr Colonnes kTornikJournal{1, 6}, kTornikDate{7, 10}, kTornikCompte{19, 10},
    kTornikPiece{75, 15}, kTornikLibelle{115, 30}, kTornikSens{145, 1}, kTornikMontant{148, 15},
    kTornikEcheance{233, 10};
// A line must hold its amount whole.
constexpr std::size_t kTornikLongueurMin = kTornikMontant.pos + kTornikMontant.largeur - 1;

constexpr const char* kNomInconnu = "<Nom de Compte Inconnu>";

std::string Zone(const std::string& ligne, Colonnes c) {
  if (ligne.size() < c.pos) return "";
  return Trim(std::string_view(ligne).substr(c.pos - 1, c.largeur));
}

bool Chiffres(const std::string& t) {
  if (t.empty()) return false;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// a / b rounded half towards plus infinity, b > 0 (as FA rounds).
std::int64_t DivArrondie(std::int64_t a, std::int64_t b) {
  const std::int64_t n = 2 * a + b, d = 2 * b;
  std::int64_t q = n / d;
  if (n % d != 0 && n < 0) --q;
  return q;
}

std::string EnMinuscules(std::string t) {
  for (char& c : t) c = static_cast<char>(Cp1252Lower(static_cast<unsigned char>(c)));
  return t;
}

// The column of an account by its roots: the first root list gives " 1", the second " 2", any
// other account " 3".
std::string ColonneParRacines(const std::string& compte, std::initializer_list<const char*> un,
                              std::initializer_list<const char*> deux) {
  for (const char* r : un) {
    if (compte.starts_with(r)) return " 1";
  }
  for (const char* r : deux) {
    if (compte.starts_with(r)) return " 2";
  }
  return " 3";
}

// The amount once read: its cents, its sense (a negative amount on the other side), counted in
// the reading and handed on, unless it takes its side's total to the bound (a fault told by
// `erreur`). Zero: nothing.
void Rend(LectureImport& r, MouvementImport& m, std::int64_t centimes,
          const imports::ErreurLigne& erreur,
          const std::function<void(const MouvementImport&)>& mouvement) {
  if (centimes < 0) {
    m.sens = m.sens == "D" ? "C" : "D";
    centimes = -centimes;
  }
  m.centimes = centimes;
  if (!imports::CompteMouvement(r, m.sens, centimes, erreur)) return;
  if (mouvement) mouvement(m);
}

// The file to import, chosen in the import folders: the list opens on `sousDossier` of the folder
// chosen when it has one. "" when the user left a list or chose a file outside those folders.
std::string ChoixFichier(const ContexteEntreprise& e, const std::string& filtre,
                         const std::string& sousDossier, const std::string& nom) {
  const std::string dossier = imports::ChoixDossier(e);
  if (dossier.empty()) return "";
  std::string depart = dossier + (dossier.ends_with('/') ? "" : "/") + sousDossier + "/";
  std::error_code ec;
  if (!std::filesystem::is_directory(NomDisque(depart), ec)) depart = dossier;
  std::string chemin = ExplorateurFichier(filtre, depart, nom, dossier);
  if (!chemin.empty() && !DansDossiersImport(e, chemin)) chemin.clear();
  return chemin;
}

void Convertit(const ContexteEntreprise& e, CgData& d, const std::string& filtre,
               const std::string& sousDossier, const std::string& nom,
               ImportResultat (*importe)(CgData&, const std::string&, IntegSuivi&,
                                         const IntegrationTamp&)) {
  const std::string chemin = ChoixFichier(e, filtre, sousDossier, nom);
  if (chemin.empty()) return;
  IntegSuivi rien;
  imports::MontreImport(importe(d, chemin, rien, imports::IntegreEcran(d)), chemin);
}

}  // namespace

namespace imports {

std::string DateImport(const std::string& jour, const std::string& mois, const std::string& annee) {
  if (!Chiffres(jour) || !Chiffres(mois) || !Chiffres(annee)) return "";
  if (jour.size() > 2 || mois.size() > 2 || (annee.size() != 2 && annee.size() != 4)) return "";
  auto deux = [](const std::string& t) { return t.size() == 1 ? "0" + t : t; };
  std::string a = annee;
  if (a.size() == 2) a = (a < "50" ? "20" : "19") + a;
  const std::string date = deux(jour) + "/" + deux(mois) + "/" + a;
  return EstDateTamp(date) ? date : "";
}

std::string DateImport(const std::string& texte) {
  const std::size_t a = texte.find('/');
  const std::size_t b = a == std::string::npos ? a : texte.find('/', a + 1);
  if (b == std::string::npos || texte.find('/', b + 1) != std::string::npos) return "";
  return DateImport(texte.substr(0, a), texte.substr(a + 1, b - a - 1), texte.substr(b + 1));
}

}  // namespace imports

std::vector<std::string> ChampsPavlen(const std::string& ligne) {
  std::vector<std::string> f;
  std::string champ;
  bool guillemets = false;
  for (std::size_t i = 0; i < ligne.size(); ++i) {
    const char c = ligne[i];
    if (c == '"') {
      // Inside quotes a doubled quote is one quote of the text.
      if (guillemets && i + 1 < ligne.size() && ligne[i + 1] == '"') {
        champ += '"';
        ++i;
      } else {
        guillemets = !guillemets;
      }
    } else if (!guillemets && (c == ';' || c == ',')) {
      f.push_back(Trim(champ));
      champ.clear();
    } else {
      champ += c;
    }
  }
  f.push_back(Trim(champ));
  return f;
}

LectureImport LitPavlenTexte(std::string_view contenu,
                             const std::function<void(const MouvementImport&)>& mouvement) {
  LectureImport r;
  imports::LitLignesTexte(
      contenu, ';', r,
      [&](std::int32_t n, const std::string& texte, const imports::ErreurLigne& erreur) {
        std::vector<std::string> f = ChampsPavlen(texte);
        if (f.size() < kChampsPavlenMin) {
          erreur("Nombre de Champs Incorrect (12 Champs au Moins)", std::to_string(f.size()));
          return;
        }
        f.resize(std::max(f.size(), kChampsPavlen));
        const std::int32_t avant = r.nbErreurs;
        MouvementImport m;
        m.ligne = n;
        m.journal = f[0];
        if (m.journal.size() > 6) erreur("Code Journal de Plus de 6 Caractères"_cp, m.journal);
        m.date = imports::DateImport(f[1], f[2], f[3]);
        if (m.date.empty()) erreur("Date Incorrecte", f[1] + "/" + f[2] + "/" + f[3]);
        m.compte = f[4] == "411" ? f[5] : f[4];
        imports::VerifieCompteImport(m.compte, erreur);
        if (!(f[13].empty() && f[14].empty() && f[15].empty())) {
          m.echeance = imports::DateImport(f[13], f[14], f[15]);
          if (m.echeance.empty()) {
            erreur("Date Echéance/Valeur Incorrecte"_cp, f[13] + "/" + f[14] + "/" + f[15]);
          }
        }
        std::int64_t premier = 0, second = 0;
        for (auto [t, c] : {std::pair{&f[11], &premier}, std::pair{&f[12], &second}}) {
          if (const std::string e = imports::LitMontantImport(*t, *c, false); !e.empty()) {
            erreur(e, *t);
          }
        }
        const std::int64_t montant = premier + second;
        if (r.nbErreurs == avant && !DansLimite(montant)) {
          erreur(MessageMontantTropGrand(), f[11] + " + " + f[12]);
        }
        m.sens = f[10];
        if (montant != 0 && m.sens != "D" && m.sens != "C") {
          erreur("Sens Incorrect (D ou C)", m.sens);
        }
        if (r.nbErreurs != avant || montant == 0) return;
        m.colonne = ColonneParRacines(m.compte, {"411"}, {"4457"});
        m.piece1 = f[7].substr(0, 15);
        m.piece2 = f[8].substr(0, 15);
        m.libelles = {f[9].substr(0, 40)};
        // The account's name: the label up to its first "/".
        m.nomCompte = Trim(f[9].substr(0, f[9].find('/'))).substr(0, 40);
        Rend(r, m, montant, erreur, mouvement);
      });
  return r;
}

LectureImport LitTornikTexte(std::string_view contenu,
                             const std::function<void(const MouvementImport&)>& mouvement) {
  LectureImport r;
  imports::LitLignesTexte(
      contenu, ' ', r,
      [&](std::int32_t n, const std::string& texte, const imports::ErreurLigne& erreur) {
        if (Trim(texte) == "0") return;  // a line the export writes between its records
        if (texte.size() < kTornikLongueurMin) {
          erreur("Ligne Incomplète (162 Caractères au Moins)"_cp, std::to_string(texte.size()));
          return;
        }
        const std::int32_t avant = r.nbErreurs;
        MouvementImport m;
        m.ligne = n;
        m.journal = Zone(texte, kTornikJournal);
        if (m.journal == "ACH") m.journal = "ACS";
        const std::string date = Zone(texte, kTornikDate);
        m.date = imports::DateImport(date);
        if (m.date.empty()) erreur("Date Incorrecte", date);
        m.compte = Zone(texte, kTornikCompte);
        imports::VerifieCompteImport(m.compte, erreur);
        if (const std::string e = Zone(texte, kTornikEcheance); !e.empty()) {
          m.echeance = imports::DateImport(e);
          if (m.echeance.empty()) erreur("Date Echéance/Valeur Incorrecte"_cp, e);
        }
        // The amount is written in hundredths: its value divided by 100, rounded half up.
        const std::string t = Zone(texte, kTornikMontant);
        std::int64_t centiemes = 0;
        if (const std::string e = imports::LitMontantImport(t, centiemes, false); !e.empty()) {
          erreur(e, t);
        }
        const std::int64_t montant = DivArrondie(centiemes, 100);
        m.sens = Zone(texte, kTornikSens);
        if (montant != 0 && m.sens != "D" && m.sens != "C") {
          erreur("Sens Incorrect (D ou C)", m.sens);
        }
        if (r.nbErreurs != avant || montant == 0) return;
        m.colonne = ColonneParRacines(m.compte, {"411", "401"}, {"445"});
        m.piece1 = Zone(texte, kTornikPiece);
        const std::string libelle = EnMinuscules(Zone(texte, kTornikLibelle));
        m.libelles = {libelle};
        m.nomCompte = m.colonne == " 1" ? libelle : kNomInconnu;
        Rend(r, m, montant, erreur, mouvement);
      });
  return r;
}

ImportResultat ImportePavlen(CgData& d, const std::string& chemin, IntegSuivi& suivi,
                             const IntegrationTamp& integre) {
  return imports::ImporteTexte(d, chemin, LitPavlenTexte, "IntPavlen", suivi, integre);
}

ImportResultat ImporteTornik(CgData& d, const std::string& chemin, IntegSuivi& suivi,
                             const IntegrationTamp& integre) {
  return imports::ImporteTexte(d, chemin, LitTornikTexte, "IntTornik", suivi, integre);
}

void IntPavlen(CgData& d) {
  // Only the text files an export gives: the company's own record and index files, in the
  // company folder that the list may open on, are never offered.
  KyDec().NCE() = kTitreConvertisseur;
  Convertit(ContexteEntrepriseCourant(), d, "Interface Compta|*.csv;*.txt", "Interface_comptable",
            "*.csv;*.txt", ImportePavlen);
}

void IntTornik(CgData& d) {
  KyDec().NCE() = kTitreConvertisseur;
  Convertit(ContexteEntrepriseCourant(), d, "Interface Clipper|*.Txt", "IM", "*.Txt",
            ImporteTornik);
}

}  // namespace ky
