// The list of all companies: each company's data files measured (total size, date of last use,
// date of last entry in the application's main file), shown as a choice list (the consultation
// that F8 opens on the company screens) or printed as a report.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "company/KyEnt.h"
#include "company/ent_internal.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "ui/choice/KyChoix.h"

namespace ky {
namespace {

constexpr int kLargeurTaille = 12;

char Majuscule(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string EnMajuscules(std::string s) {
  for (char& c : s) c = Majuscule(c);
  return s;
}

// The consultation list's header, with the application's main file named.
std::string EnteteConsultation() {
  return "[[G,2,Code],[G,25,Nom Entreprise],[D,12,Octets],[G,10,Utilisation],[G,10,Saisie : " +
         EscapeListText(KyDec().NomFichierPrincipal()) + "]]";
}

const char* const kCadreListe =
    "[MS,1,[[C,Code,A,2,G],[N,Nom,A,25,G],[@Dates d'Exercice,[D,D\xE9"
    "but,A,8,D],[F,Fin,A,8,D],[B,Blocage,A,8,D]],[@Utilisation,[T,Octets,A,12,D],"
    "[U,Date,A,8,D],[S,Saisie,A,8,D]]],[]]";

// The report members the list prints with, reached by name on the report object.
const char* const kMembresEdition[] = {"OuvEdt", "EdTitre", "CadrEdt",     "ACol",
                                       "Elc",    "Lvt",     "EdtFinCadre", "CloEdt"};

Value Texte(const std::string& s) { return Value(s); }

}  // namespace

std::string KyEnt::TailleTexte(double octets) {
  const double total = std::floor(octets + 0.5);
  // Twelve characters hold up to 999 999 999 999 bytes, grouped while room remains; a larger
  // company is shown in megabytes rather than ending the run on a number too wide.
  if (total < 1e12) return KyNbCh::FormatNum(total, 0, kLargeurTaille, true);
  const double mo = std::floor(total / 1e6 + 0.5);
  return KyNbCh::FormatNum(mo, 0, kLargeurTaille - 3, true) + " Mo";
}

void KyEnt::CalListEnt(bool Complet, std::string& M, std::string& LC) {
  KyDec kd;
  SystemFileService sf;
  RecordFileService rf;
  DateService ds;
  BracketListService bl;
  std::string L = sf.ListeEnts();
  M = "[]";
  LC = "[]";
  const std::string principal = EnMajuscules(kd.FichierPrincipal());
  while (bl.NbListe(L) > 0) {
    std::string code;
    bl.PremList(L, code);
    if (!sf.ExisteEnt(code)) {
      KyAno().AnoCom("Code Entreprise Inconnu dans @ListeNomEntCodes@", "ConsEnt");
    }
    const std::string c = CodeSansFin(kd.CodeEnt());
    std::string fichiers = "[]";
    // Only a valid code names a folder: the mask can name nothing outside the data folder.
    if (CodeValide(c)) rf.ListeFichiers(ent::DossierEnt(c) + "/" + c + "*.DAT", fichiers, false);

    double total = 0;
    std::string utilisation = "Aucune", saisie = "Aucune";
    std::int32_t plusRecent = 0;
    while (bl.NbListe(fichiers) > 0) {
      std::string f, nom, date, taille;
      bl.PremList(fichiers, f);
      bl.ElemListe(f, 1, nom);
      bl.ElemListe(f, 2, date);
      bl.ElemListe(f, 3, taille);
      total = std::floor(total + std::strtod(taille.c_str(), nullptr) + 0.5);
      const std::int32_t jour = ds.DateTexteNo(date);
      if (jour > plusRecent) {
        plusRecent = jour;
        utilisation = date;
      }
      std::string base = nom.substr(0, nom.find('.'));
      base = base.size() > 2 ? base.substr(2) : std::string();
      // The main file is made empty when the application first opens the company (its
      // parameters saved): its date tells of an entry only once it holds one.
      if (EnMajuscules(base) == principal && std::strtod(taille.c_str(), nullptr) > 0) {
        saisie = date;
      }
    }

    std::string ligne = bl.Crelist({kd.CodeEnt(), kd.NomEnt()});
    if (Complet) {
      ligne =
          bl.ConcList(ligne, bl.Crelist({kd.DateDebExer(), kd.DateFinExer(), kd.DateCloExer()}));
    }
    ligne = bl.ConcList(ligne, bl.Crelist({TailleTexte(total), utilisation, saisie}));
    bl.AdjQList(M, ligne);
    bl.AdjQList(LC, kd.CodeEnt());
  }
}

void KyEnt::ConsEnt(std::string& Code) {
  KyDec kd;
  BracketListService bl;
  std::string M, LC;
  CalListEnt(false, M, LC);
  std::int32_t n = bl.PosListe(LC, kd.Cp());
  // A company the caller cannot take is not proposed: the line after it (the first after the
  // last), when there is another.
  const std::int32_t exclue = Code.empty() ? 0 : bl.PosListe(LC, Code);
  if (exclue != 0 && bl.NbListe(LC) > 1) n = exclue % bl.NbListe(LC) + 1;
  if (n == 0) n = 1;
  ObjectRef choix = kd.DllChoix() ? kd.DllChoix() : std::make_shared<KyChoix>();
  std::vector<Value> args{Texte("Liste des Entreprises"),
                          Texte(EnteteConsultation()),
                          Texte(M),
                          Texte("S"),
                          Value(std::int64_t{n}),
                          Value(false),
                          Texte("[]"),
                          Texte(""),
                          Texte(""),
                          Texte(""),
                          Texte(""),
                          Value(std::int64_t{0}),
                          Texte(""),
                          Value(std::int64_t{0})};
  ky::CallByName(choix, "ChoixListe", args);
  n = static_cast<std::int32_t>(AsLong(args[4]));
  Code.clear();
  if (n > 0 && n <= bl.NbListe(M)) {
    std::string ligne;
    bl.ElemListe(M, n, ligne);
    bl.ElemListe(ligne, 1, Code);
  }
}

void KyEnt::ListEnt() {
  KyDec kd;
  BracketListService bl;
  DateService ds;
  const ObjectRef imp = kd.DllImp();
  // Until the report library answers every member the list needs, the user is told so.
  for (const char* membre : kMembresEdition) {
    if (!imp || !imp->HasMember(membre)) {
      ent::Dire(
          "Information", "Liste des Entreprises",
          "L'édition des listes n'est pas encore installée (membre @"_cp + membre +
              "@ absent de l'édition) : la Liste des Entreprises ne peut pas être imprimée."_cp);
      return;
    }
  }
  std::string M, LC;
  CalListEnt(true, M, LC);
  // Building the list read every company's record into the context: the company this
  // workstation works on is read again, so that the page header names it, not the last listed.
  if (!kd.Cp().empty()) SystemFileService().ExisteEnt(kd.Cp());
  kd.NCE() = "Liste des Entreprises";
  CallByNameV(
      imp, "OuvEdt",
      {Value(std::int64_t{0}), Value(std::int64_t{0}), Value(std::int64_t{0}), Texte(kd.NCE()),
       Value(true), Value(false), Value(false), Value(false), Value(false)});
  CallByNameV(imp, "EdTitre", {Texte(kd.NCE()), Texte("G"), Value(false)});
  CallByNameV(imp, "CadrEdt", {Texte(kCadreListe)});
  const auto colonne = [&imp](const char* c, const std::string& v, bool mg) {
    CallByNameV(imp, "ACol",
                {Texte(c), Texte(v), Texte("@"), Value(mg), Value(std::int64_t{0}), Value(true),
                 Value(false)});
  };
  // A date column: its 8-character form; a text that is no date ("Aucune") as it is.
  const auto courte = [&ds](const std::string& v) {
    return ds.DateTexteNo(v) != 0 ? ds.DateCourte(v) : v;
  };
  bool complet = !kd.Abandon();
  if (complet) {
    const std::int32_t n = bl.NbListe(M);
    for (std::int32_t i = 1; i <= n; ++i) {
      std::string ligne, v[8];
      bl.ElemListe(M, i, ligne);
      for (int k = 0; k < 8; ++k) bl.ElemListe(ligne, k + 1, v[k]);
      colonne("C", v[0], true);
      colonne("N", v[1], true);
      colonne("D", courte(v[2]), false);
      colonne("F", courte(v[3]), false);
      colonne("B", courte(v[4]), false);
      colonne("T", v[5], false);
      colonne("U", courte(v[6]), false);
      colonne("S", courte(v[7]), false);
      CallByNameV(imp, "Elc", {});
      if (kd.Abandon()) {
        complet = false;
        break;
      }
      CallByNameV(imp, "Lvt", {Value(std::int64_t{1})});
    }
  }
  if (complet) CallByNameV(imp, "EdtFinCadre", {Texte("[]"), Value(true)});
  CallByNameV(imp, "CloEdt", {Value(false)});
}

}  // namespace ky
