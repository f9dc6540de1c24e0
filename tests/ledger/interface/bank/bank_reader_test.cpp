// Bank statements read from their bytes alone: columns, dates, amounts and labels as the bank's
// parameters describe them, the keyword rules and the VAT of the accounts, the faulty files
// refused line by line, the resume file and the entry each operation becomes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ledger/interface/bank/bank.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"

namespace ky {

// googletest finds this printer by argument-dependent lookup, so it stands in the namespace of
// LigneBQ and outside the unnamed one. Without it a failed comparison of two lines would show raw
// bytes.
void PrintTo(const LigneBQ& l, std::ostream* os) {
  *os << l.date << ";" << l.dateVal << ";" << l.doc << ";";
  // Brackets around each label keep apart what a plain join would confuse: a line with no label
  // prints nothing here, a line with one empty label prints "[]".
  for (const std::string& s : l.libelles) *os << "[" << s << "]";
  *os << ";" << l.debit << ";" << l.credit << ";" << l.compte << ";" << l.nomCompte << ";" << l.tva
      << ";" << l.cptTva << ";" << l.ligneFichier;
}

}  // namespace ky

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

// A bank whose statements read "date;label;paid;received", operations from line 1; a 2024
// exercise; a small chart.
BanqueContexte Contexte() {
  // A new context is built at each call and returned by value, so a test can change the bank's
  // settings or add rules without touching what the next case gets.
  BanqueContexte c;
  c.banque.CBQ = "BQ1   ";
  c.banque.NCBQ = "512000";
  c.banque.SepBQ = ";";
  c.banque.SepMtBQ = ",";
  // Columns count from 1. A bank with a single amount column is described with ColCredBQ at 0, as
  // one of the reading cases does.
  c.banque.ColDateBQ = 1;
  c.banque.ColLibBQ = 2;
  c.banque.ColMtsOuDebBQ = 3;
  c.banque.ColCredBQ = 4;
  // With the merge off, a detailed label becomes a second label line. A case that wants the two
  // joined turns it on itself.
  c.banque.FusLibDetBQ = false;
  // Rates are in hundredths of a percent and amounts in cents, VAT included. At 2000 (20 %), 12000
  // cents hold 12000 * 2000 / 12000 = 2000 cents of VAT; at 550 (5.50 %), 10550 cents hold 550.
  c.banque.TNBQ = 2000;
  c.banque.TRBQ = 550;
  c.banque.NCTvaBSBQ = "445660";
  c.banque.NCTvaImmoBQ = "445620";
  // The bounds of the exercise are date numbers, not texts. They decide whether a number found in
  // a label can be a date: with 2024 here, 120324 is taken as 12/03/2024, while 010120 and 120399
  // stay plain label text.
  DateService ds;
  c.debutExer = ds.DateTexteNo("01/01/2024");
  c.finExer = ds.DateTexteNo("31/12/2024");
  // The chart is static because the lookup below uses it without capturing it: the contexts
  // returned go on calling that lookup after this function has ended. The third value is the VAT
  // code, TN for the normal rate, TR for the reduced one, empty for an account without VAT.
  static const std::map<std::string, CompteBQ> plan = {
      {"706000", {true, "Prestations", "TN"}},  {"606100", {true, "Fournitures", "TN"}},
      {"215400", {true, "Materiel", "TN"}},     {"601000", {true, "Achats", "TR"}},
      {"625100", {true, "Voyages", ""}},        {"411000", {true, "Clients", ""}},
      {"627800", {true, "Frais bancaires", ""}}};
  // An account outside the chart gives a default CompteBQ instead of failing. The cases with
  // 431000 and 999999 rest on this: the first keeps its number with no name, the second gets no
  // VAT.
  c.compte = [](const std::string& no) {
    const auto it = plan.find(no);
    return it == plan.end() ? CompteBQ{} : it->second;
  };
  return c;
}

// Joins the labels for a short comparison, at the price of some detail: the bar is added only once
// some text is there, so an empty first label leaves no trace, and no label looks like one empty
// label. Tests that care about that difference compare whole lines instead.
std::string Libelles(const LigneBQ& l) {
  std::string t;
  for (const std::string& s : l.libelles) t += (t.empty() ? "" : "|") + s;
  return t;
}

// ---- Files read whole -------------------------------------------------------------------------

struct CasLecture {
  const char* nom;
  // Changes the settings of a fresh Contexte() before the file is read, so a case states only what
  // differs from the common bank.
  std::function<void(ParamsBanque&)> params;
  std::string fichier;
  // date;value date;labels joined by "|";debit cents;credit cents, one per line of the table
  std::vector<std::string> attendu;
};

// Describes a line by its dates, labels and amounts only. The nature, the account, the VAT and the
// line number are left out, so a mistake in those does not show in the reading cases; other tests
// check them.
std::string Decrit(const LigneBQ& l) {
  return l.date + ";" + l.dateVal + ";" + Libelles(l) + ";" + std::to_string(l.debit) + ";" +
         std::to_string(l.credit);
}

// The sides are those of the bank account in the ledger, not the statement's columns: an amount
// paid (column 3) lands in credit and an amount received (column 4) in debit. So "ACHAT;1 234,56;"
// is expected as debit 0, credit 123456.
TEST(ReleveLecture, LignesColonnesDatesEtMontants) {
  auto rien = [](ParamsBanque&) {};
  // Expected lines come in label order, not in file order, so a new case with several operations
  // must list them sorted. Most cases name their labels OP A, OP B and so on, which makes both
  // orders the same.
  const std::vector<CasLecture> cas = {
      {"point-virgule, virgule décimale, blancs entre les milliers",
       rien,
       "12/03/2024;ACHAT;1 234,56;\n",
       {"12/03/2024;;ACHAT;0;123456"}},
      {"tabulation",
       [](ParamsBanque& p) { p.SepBQ = "T"; },
       "12/03/2024\tVIR\t\t15,00\n",
       {"12/03/2024;;VIR;1500;0"}},
      {"fins de ligne LF, CR LF et CR; dernière ligne sans fin",
       rien,
       "01/03/2024;OP A;1,00;\r\n02/03/2024;OP B;2,00;\n03/03/2024;OP C;3,00;\r04/03/2024;OP "
       "D;4,00;",
       {"01/03/2024;;OP A;0;100", "02/03/2024;;OP B;0;200", "03/03/2024;;OP C;0;300",
        "04/03/2024;;OP D;0;400"}},
      {"une fin de ligne finale n'ajoute rien, une ligne blanche est passée",
       rien,
       "01/03/2024;OP A;1,00;\n\n   \n02/03/2024;OP B;2,00;\n\n",
       {"01/03/2024;;OP A;0;100", "02/03/2024;;OP B;0;200"}},
      {"crochets et guillemets; un champ entre guillemets garde le séparateur",
       rien,
       "01/03/2024;\"REF [12] \"\"X\"\"; Y\";5,00;\n",
       {"01/03/2024;;REF {12} X; Y;0;500"}},
      {"dates: jj/mm/aa, jjmmaa, jjmmaaaa, aaaa-mm-jj, j/m/aaaa",
       rien,
       "12/03/24;OP A;1,00;\n120324;OP B;1,00;\n12032024;OP C;1,00;\n2024-03-12;OP "
       "D;1,00;\n2/3/2024;OP E;1,00;\n",
       {"12/03/2024;;OP A;0;100", "12/03/2024;;OP B;0;100", "12/03/2024;;OP C;0;100",
        "12/03/2024;;OP D;0;100", "02/03/2024;;OP E;0;100"}},
      {"date de valeur",
       [](ParamsBanque& p) { p.ColDateValBQ = 5; },
       "12/03/24;OP A;1,00;;14/03/24\n13/03/24;OP B;1,00;;\n",
       {"12/03/2024;14/03/2024;OP A;0;100", "13/03/2024;;OP B;0;100"}},
      {"date du libellé dans l'exercice (blancs réduits ensuite); le dernier mot n'est pas examiné",
       rien,
       "15/03/2024;PAIEMENT CB 120324 CARREFOUR;45,50;\n15/03/2024;RETRAIT DAB 120324;20,00;\n",
       {"12/03/2024;;PAIEMENT CB CARREFOUR|Date Relev\xE9 15/03/2024;0;4550",
        "15/03/2024;;RETRAIT DAB 120324;0;2000"}},
      // The bank's settings of the date in the label: not taken (the reference stays), taken
      // with its own separator, or taken without a year (on or before the statement's date).
      {"date du libellé non demandée",
       [](ParamsBanque& p) { p.DatExtLibBQ = false; },
       "26/03/2024;PRLV ABONNEMENT 010424 TELCOM;30,00;\n",
       {"26/03/2024;;PRLV ABONNEMENT 010424 TELCOM;0;3000"}},
      {"date du libellé avec son séparateur",
       [](ParamsBanque& p) { p.SepDatExtLibBQ = "."; },
       "26/03/2024;CB 24.03.24 CARREFOUR;30,00;\n26/03/2024;CB 24/03.24 GARE;5,00;\n",
       {"24/03/2024;;CB CARREFOUR|Date Relev\xE9 26/03/2024;0;3000",
        "24/03/2024;;CB GARE|Date Relev\xE9 26/03/2024;0;500"}},
      {"date du libellé sans année: l'année du relevé, ou celle d'avant",
       [](ParamsBanque& p) { p.AnDatExtLibBQ = false; },
       "05/03/2024;CB 0203 GARE;5,00;\n05/03/2024;CB 3012 HOTEL;80,00;\n05/03/2024;CB "
       "120324 BAR;3,00;\n",
       // (ordered by their labels as read, the date's word cut out leaving its two blanks)
       {"02/03/2024;;CB GARE|Date Relev\xE9 05/03/2024;0;500",
        "30/12/2023;;CB HOTEL|Date Relev\xE9 05/03/2024;0;8000",
        "05/03/2024;;CB 120324 BAR;0;300"}},
      {"date du libellé avec une date de valeur",
       [](ParamsBanque& p) {
         // A value date put in column 2 pushes the label and both amounts one column to the right,
         // so the four settings must move together.
         p.ColDateValBQ = 2;
         p.ColLibBQ = 3;
         p.ColMtsOuDebBQ = 4;
         p.ColCredBQ = 5;
       },
       "02/03/2024;02/03/2024;PAIEMENT CB 010324 STATION 1;10,00;;\r\n",
       {"01/03/2024;02/03/2024;PAIEMENT CB STATION 1|Date Relev\xE9 02/03/2024;0;1000"}},
      {"un nombre du libellé hors de l'exercice élargi n'est pas une date; un dernier caractère "
       "seul tombe",
       rien,
       "15/03/2024;CHQ 010120 X;10,00;\n",
       {"15/03/2024;;CHQ 010120;0;1000"}},
      {"une colonne, débits négatifs: signe, plus, zéro",
       [](ParamsBanque& p) {
         // With a single amount column the sign picks the side: "-45.50" gives credit 4550 and
         // "+100" gives debit 10000. The line whose amount is 0 yields no operation, which is why
         // four lines give three.
         p.DCSepBQ = false;
         p.ColCredBQ = 0;
       },
       "01/03/2024;OP A;-45.50\n02/03/2024;OP B;+100\n03/03/2024;OP C;0\n04/03/2024;OP D;-1 "
       "234,5\n",
       {"01/03/2024;;OP A;0;4550", "02/03/2024;;OP B;10000;0", "04/03/2024;;OP D;0;123450"}},
      {"deux colonnes remplies: la colonne crédit l'emporte",
       rien,
       "01/03/2024;OP A;-10,00;25,00\n02/03/2024;OP B;-10,00;\n",
       {"01/03/2024;;OP A;2500;0", "02/03/2024;;OP B;0;1000"}},
      {"points des milliers avec la virgule décimale",
       rien,
       "01/03/2024;OP A;1.234,56;\n02/03/2024;OP B;1.234.567;\n03/03/2024;OP C;12.5;\n",
       {"01/03/2024;;OP A;0;123456", "02/03/2024;;OP B;0;123456700", "03/03/2024;;OP C;0;1250"}},
      {"virgules des milliers avec le point décimal",
       [](ParamsBanque& p) { p.SepMtBQ = "."; },
       "01/03/2024;OP A;1,234.56;\n02/03/2024;OP B;12,5;\n",
       {"01/03/2024;;OP A;0;123456", "02/03/2024;;OP B;0;1250"}},
      {"libellé vide: ligne passée",
       rien,
       "01/03/2024;;5,00;\n02/03/2024;OP B;1,00;\n",
       {"02/03/2024;;OP B;0;100"}},
      {"libellé vide gardé quand on ne saute pas",
       [](ParamsBanque& p) { p.SLBQ = false; },
       "01/03/2024;;5,00;\n",
       {"01/03/2024;;;0;500"}},
      {"première ligne et lignes de fin",
       [](ParamsBanque& p) {
         p.NoLDebBQ = 2;
         p.NbLFinFichBQ = 1;
       },
       "Date;Libelle;Debit;Credit\n01/03/2024;OP A;1,00;\nSolde;;;999\n",
       {"01/03/2024;;OP A;0;100"}},
      {"libellé détaillé fusionné quand il commence par le libellé",
       [](ParamsBanque& p) {
         // The detailed label "VIR SEPA DUPONT" begins with the label "VIR", so it takes its place
         // and one label line is left. Both settings are needed: the column to read, and the merge
         // that Contexte() turns off.
         p.LibDetBQ = 5;
         p.FusLibDetBQ = true;
       },
       "01/03/2024;VIR;;10,00;VIR SEPA DUPONT\n",
       {"01/03/2024;;VIR SEPA DUPONT;1000;0"}},
      {"libellé détaillé en seconde ligne",
       [](ParamsBanque& p) { p.LibDetBQ = 5; },
       "01/03/2024;REMISE CB;;987,50;BT 1000,00 COM 12,50\n",
       {"01/03/2024;;REMISE CB|BT 1000,00 COM 12,50;98750;0"}},
      {"opérations rangées par libellé, celles de même libellé dans l'ordre du relevé",
       [](ParamsBanque& p) { p.LibDetBQ = 5; },
       "01/03/2024;ZED;1,00;;z1\n02/03/2024;ABC;2,00;;\n03/03/2024;ZED;3,00;;z3\n",
       {"02/03/2024;;ABC;0;200", "01/03/2024;;ZED|z1;0;100", "03/03/2024;;ZED|z3;0;300"}},
      {"longs numéros ôtés des libellés",
       rien,
       "01/03/2024;CB 12345678 ACHAT;1,00;\n",
       {"01/03/2024;;CB ACHAT;0;100"}},
  };
  for (const CasLecture& k : cas) {
    // Built again for each case, otherwise the settings changed by one case would still hold in
    // the next.
    BanqueContexte c = Contexte();
    k.params(c.banque);
    const LectureReleve r = LitReleve(c, k.fichier);
    // The refusals are gathered before the assertion so that its message can tell why a file
    // expected to be read was not.
    std::string erreurs;
    for (const ErreurReleve& e : r.erreurs) erreurs += e.Texte() + "\n";
    ASSERT_TRUE(r.Acceptee()) << k.nom << "\n" << erreurs;
    std::vector<std::string> vu;
    for (const LigneBQ& l : r.lignes) vu.push_back(Decrit(l));
    EXPECT_EQ(vu, k.attendu) << k.nom;
  }
}

// The text comes out in CP1252 whatever the file's encoding: the three UTF-8 bytes E2 82 AC become
// the single byte 80, and a character with no CP1252 form becomes a question mark. A leading byte
// order mark must not end up in the first date, or that line would be refused.
TEST(ReleveLecture, TexteUtf8DecodeEnCp1252) {
  // The byte order mark stands in a literal of its own because a hexadecimal escape takes in the
  // hexadecimal digits that follow it: written in one piece, \xBF and the "01" of the date would
  // be read as one escape.
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"01/03/2024;Caf\xC3\xA9 \xE2\x82\xAC;1,00;\n", "Caf\xE9 \x80"},
      {"\xEF\xBB\xBF"
       "01/03/2024;D\xC3\xA9j\xC3\xA0;1,00;\n",
       "D\xE9j\xE0"},
      {"01/03/2024;Caf\xE9;1,00;\n", "Caf\xE9"},   // CP1252 already
      {"01/03/2024;\xC5\x81odz;1,00;\n", "?odz"},  // no CP1252 form
  };
  for (const auto& [fichier, libelle] : cas) {
    const LectureReleve r = LitReleve(Contexte(), fichier);
    ASSERT_TRUE(r.Acceptee()) << fichier;
    ASSERT_EQ(r.lignes.size(), 1u);
    EXPECT_EQ(Libelles(r.lignes[0]), libelle);
  }
}

// A statement mixing UTF-8 characters with bytes that are not (a CP1252 line pasted into a UTF-8
// file) has no one reading: refused whole at the line of its first byte that is no UTF-8.
TEST(ReleveLecture, TexteMelantUtf8EtCp1252Refuse) {
  // The messages are CP1252 text as well, hence the escapes for their accented letters.
  const std::string mele =
      "Codage M\xEAl\xE9 : Octet Non UTF-8 dans un Relev\xE9 qui a aussi des Caract\xE8res UTF-8 "
      "(le Relev\xE9 doit \xEAtre d'un seul Codage)";
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"01/03/2024;Caf\xC3\xA9;1,00;\n02/03/2024;Th\xE9;2,00;\n",
       "Ligne No 2 - " + mele + " : ..Octet E9 en Position 14.."},
      {"01/03/2024;A;1,00;\r\n02/03/2024;B;1,00;\r03/03/2024;\x80 "
       "5;1,00;\r\n04/03/2024;\xC3\xA9;1,00;",
       "Ligne No 3 - " + mele + " : ..Octet 80 en Position 12.."},
      {"\xEF\xBB\xBF"
       "01/03/2024;Caf\xE9;1,00;\n",
       "Ligne No 1 - " + mele + " : ..Octet E9 en Position 18.."},
  };
  for (const auto& [fichier, erreur] : cas) {
    const LectureReleve r = LitReleve(Contexte(), fichier);
    std::vector<std::string> vu;
    for (const ErreurReleve& e : r.erreurs) vu.push_back(e.Texte());
    // The whole list is compared, so a second message for the same file would fail the test as
    // surely as a wrong one.
    EXPECT_EQ(vu, std::vector<std::string>{erreur}) << fichier;
    EXPECT_TRUE(r.lignes.empty()) << fichier;
  }
}

struct CasRefus {
  const char* nom;
  std::function<void(ParamsBanque&)> params;
  std::string fichier;
  std::vector<std::string> erreurs;  // Texte() of each
};

// One faulty line refuses the whole statement, yet the reading goes on to the end so that the user
// gets the faults of the other lines at once. Faults of the settings or of the file as a whole
// carry no line number.
TEST(ReleveLecture, FichiersRefusesLigneParLigne) {
  auto rien = [](ParamsBanque&) {};
  // The binary case gives its length, 12, because a string built from the literal alone would stop
  // at the first NUL, after 4 bytes. The heading line shows that one line can have two faults, the
  // amount being told before the date. An empty date is reported without the quoted value that the
  // other messages end with.
  const std::vector<CasRefus> cas = {
      {"fichier vide", rien, "", {"Fichier Vide"}},
      {"fichier de lignes blanches", rien, "\r\n  \n\t\n", {"Fichier Vide"}},
      {"fichier binaire",
       rien,
       std::string("PK\x03\x04\0\0ab;cd\n", 12),
       {"Fichier Binaire ou non Texte : Relev\xE9 Illisible"}},
      {"colonnes manquantes, montant et date faux: chaque ligne dite",
       rien,
       "01/03/2024;A;1,00;\n02/03/2024;B\n03/03/2024;C;12,3x;\n31/02/2024;D;1,00;\n;E;1,00;\n"
       "05/03/2024;F;;1 2,34,5\n",
       {"Ligne No 2 - Nombre de Colonnes Insuffisant : ..2 au lieu de 4..",
        "Ligne No 3 - Montant non Num\xE9rique : ..12,3x..",
        "Ligne No 4 - Date Invalide : ..31/02/2024..", "Ligne No 5 - Date Invalide",
        "Ligne No 6 - Montant non Num\xE9rique : ..1 2,34,5.."}},
      {"date de valeur impossible",
       [](ParamsBanque& p) { p.ColDateValBQ = 5; },
       "01/03/2024;A;1,00;;32/01/2024\n",
       {"Ligne No 1 - Date de Valeur Invalide : ..32/01/2024.."}},
      {"montant de 20 chiffres",
       rien,
       "01/03/2024;A;12345678901234567890;\n",
       {"Ligne No 1 - Montant Trop Grand (13 Chiffres au Plus) : ..12345678901234567890.."}},
      {"en-tête pris pour une opération",
       rien,
       "Date;Libelle;Debit;Credit\n",
       {"Ligne No 1 - Montant non Num\xE9rique : ..Credit..",
        "Ligne No 1 - Date Invalide : ..Date.."}},
      {"séparateur blanc",
       [](ParamsBanque& p) { p.SepBQ = "  "; },
       "01/03/2024 A 1,00\n",
       {"Le Separateur de Colonnes est Vide : Indiquez-le dans les Parametres de la Banque"}},
      {"séparateur virgule et virgule décimale",
       [](ParamsBanque& p) { p.SepBQ = ","; },
       "01/03/2024,A,1,00\n",
       {kTexteIncompatibiliteBQ}},
      {"compte de banque absent",
       [](ParamsBanque& p) { p.NCBQ.clear(); },
       "01/03/2024;A;1,00;\n",
       {"No de Compte de la Banque Absent des Parametres"}},
  };
  for (const CasRefus& k : cas) {
    BanqueContexte c = Contexte();
    k.params(c.banque);
    const LectureReleve r = LitReleve(c, k.fichier);
    std::vector<std::string> vu;
    for (const ErreurReleve& e : r.erreurs) vu.push_back(e.Texte());
    EXPECT_EQ(vu, k.erreurs) << k.nom;
    EXPECT_TRUE(r.lignes.empty()) << k.nom;
  }
}

TEST(ReleveLecture, FichiersHostilesDuProjet) {
  // The fixtures are looked for under KY_SOURCE_DIR, or under the current directory when it is not
  // set, in which case the test has to be run from the top of the source tree.
  const char* src = std::getenv("KY_SOURCE_DIR");
  const fs::path dir = fs::path(src ? src : ".") / "tests/fixtures/hostile";
  // A B-tree file and an interface buffer (its end line is NULs) are binary; a menu file is text
  // of one column: every line refused.
  for (const char* binaire : {"walk-loop-back.Dab", "buffer-two-sound-entries.Dat"}) {
    const LectureReleve r = LitFichierReleve(Contexte(), (dir / binaire).string());
    // Stops here when the list is empty, since the next check reads its first element.
    ASSERT_EQ(r.erreurs.size(), 1u) << binaire;
    EXPECT_EQ(r.erreurs[0].message, "Fichier Binaire ou non Texte : Relev\xE9 Illisible");
  }
  // Being text, this file passes the binary check and is then refused by its lines: 1 column found
  // where the amounts need 4.
  const LectureReleve menu = LitFichierReleve(Contexte(), (dir / "deep-nesting-5000.Men").string());
  ASSERT_FALSE(menu.Acceptee());
  EXPECT_TRUE(menu.lignes.empty());
  EXPECT_EQ(menu.erreurs[0].Texte(),
            "Ligne No 1 - Nombre de Colonnes Insuffisant : ..1 au lieu de 4..");
  // A file that cannot be opened comes back as a refusal in the same list as the others, so a
  // caller has one place to look.
  const LectureReleve absent = LitFichierReleve(Contexte(), (dir / "absent.csv").string());
  ASSERT_EQ(absent.erreurs.size(), 1u);
  EXPECT_EQ(absent.erreurs[0].message, "Fichier Illisible");
}

// Amounts at and past what the ledger holds: the largest amount of 13 digits is read; one just
// past it refuses its line; limit operations whose total passes the bound of every amount, or
// would wrap a 64-bit sum (received and paid then "equal" once wrapped), refuse the statement on
// the line where the total passes, told once.
TEST(ReleveLecture, TotauxBornesALaLimiteDesMontants) {
  // The largest amount in both forms used below: 13 digits before the comma as the statement
  // writes it, and 999999999999999 cents as the reader holds it.
  const std::string limite = "9999999999999,99";
  const std::int64_t L = 999'999'999'999'999;
  // Received amounts go in the fourth column and paid ones in the third. In the cases below the
  // received lines come first, so the line number expected for a refusal can be counted from the
  // arguments.
  auto recu = [](const std::string& m, int fois = 1) {
    std::string t;
    for (int i = 0; i < fois; ++i) t += "01/03/2024;REMISE;;" + m + "\n";
    return t;
  };
  auto paye = [](const std::string& m, int fois = 1) {
    std::string t;
    for (int i = 0; i < fois; ++i) t += "02/03/2024;ACHAT;" + m + ";\n";
    return t;
  };
  // 18447 limit amounts pass 2^64 by `reste` cents.
  const unsigned __int128 tour = static_cast<unsigned __int128>(1) << 64;
  // Division rounded up: 2^64 / L is a little over 18446.7, so 18447 is the smallest number of
  // limit amounts whose sum passes 2^64. That sum and its excess are worked out in 128 bits
  // because 64 cannot hold them.
  const int enTour = static_cast<int>((tour + L - 1) / L);
  const auto reste = static_cast<std::int64_t>(static_cast<unsigned __int128>(enTour) * L - tour);
  // Paid amount chosen to equal the received total once wrapped. The excess is 255926290429937
  // cents; with the 0,01 added it gives 255926290429938, written "2559262904299,38". It has 13
  // digits before the comma, so the line itself is acceptable and only the check of the totals can
  // refuse the file.
  std::string payeApresTour = std::to_string((reste + 1) / 100) + ",";
  // The two digits of the cents are written one by one so that a leading zero is kept: 5 cents
  // must give ",05", not ",5", which would be read as 50.
  payeApresTour += std::to_string((reste + 1) % 100 / 10) + std::to_string((reste + 1) % 10);
  const std::string totalRecu =
      "Ligne No 2 - Total des D\xE9"
      "bits Trop Grand (13 Chiffres au Plus) : .." +
      limite + "..";
  const struct {
    const char* nom;
    std::string fichier;
    std::vector<std::string> erreurs;  // none: read
  } cas[] = {
      {"la limite reçue et payée", recu(limite) + paye(limite), {}},
      {"juste au-delà",
       recu("10000000000000,00"),
       {"Ligne No 1 - Montant Trop Grand (13 Chiffres au Plus) : ..10000000000000,00.."}},
      {"deux limites reçues", recu(limite, 2) + paye(limite, 2), {totalRecu}},
      {"au-delà de 2^63", recu(limite, 9224) + paye(limite, 9224), {totalRecu}},
      {"égaux une fois passés 2^64",
       recu(limite, enTour) + recu("0,01") + paye(payeApresTour),
       {totalRecu}},
      {"payés au-delà de la borne",
       recu("1,00") + paye(limite, 3),
       {"Ligne No 3 - Total des Cr\xE9"
        "dits Trop Grand (13 Chiffres au Plus) : .." +
        limite + ".."}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const LectureReleve r = LitReleve(Contexte(), c.fichier);
    std::vector<std::string> vu;
    for (const ErreurReleve& e : r.erreurs) vu.push_back(e.Texte());
    EXPECT_EQ(vu, c.erreurs);
    if (c.erreurs.empty()) {
      ASSERT_EQ(r.lignes.size(), 2u);
      // The sums of both lines are compared because the result is sorted by label: ACHAT comes
      // before REMISE, though the file has them the other way round.
      EXPECT_EQ(r.lignes[0].debit + r.lignes[1].debit, L);
      EXPECT_EQ(r.lignes[0].credit + r.lignes[1].credit, L);
    } else {
      EXPECT_TRUE(r.lignes.empty());
    }
  }
}

// No fixed limit on the number of lines: past what 16 bits count, and to line numbers of six
// digits, all the operations are read; as many faulty lines are all counted, the first thousand
// told. (The speed of the reading over long statements is the benchmark's.)
TEST(ReleveLecture, PlusDeLignesQueSeizeBitsNenComptent) {
  constexpr int kLignes = 100'000;
  std::string f;
  // A line takes at most 22 bytes: 14 up to the amount, 3 digits, then 5 for the cents, the
  // separator and the line end. With 30 reserved per line the text is not moved while it grows.
  f.reserve(kLignes * 30);
  for (int i = 0; i < kLignes; ++i) {
    f += "01/03/2024;OP;";
    // Amounts run from 1,25 to 997,25 instead of being equal, so an operation lost or read twice
    // changes the total.
    f += std::to_string(i % 997 + 1);
    f += ",25;\n";
  }
  const LectureReleve r = LitReleve(Contexte(), f);
  ASSERT_TRUE(r.Acceptee());
  ASSERT_EQ(r.lignes.size(), static_cast<std::size_t>(kLignes));
  std::int64_t total = 0;
  for (const LigneBQ& l : r.lignes) total += l.credit;
  std::int64_t attendu = 0;
  for (int i = 0; i < kLignes; ++i) attendu += (i % 997 + 1) * 100 + 25;
  EXPECT_EQ(total, attendu);
  EXPECT_EQ(r.lignes.back().ligneFichier, kLignes);

  std::string faux;
  for (int i = 0; i < 100'000; ++i) faux += "01/03/2024;OP;x;\n";
  const LectureReleve n = LitReleve(Contexte(), faux);
  // 1000 faults told plus one closing line. That line carries the number left untold, 100000 -
  // 1000 = 99000, so the list stays bounded while the count stays exact.
  ASSERT_EQ(n.erreurs.size(), 1001u);
  EXPECT_EQ(n.erreurs[999].ligne, 1000);
  EXPECT_EQ(n.erreurs.back().Texte(), "Autres Lignes en Erreur : ..99000..");
  EXPECT_TRUE(n.lignes.empty());
}

// Operations come back ordered by their label, equal labels in statement order, whether the
// ordering fits in memory or sorts in runs on the disk (a bound of a few records: many runs, merged
// by groups); the last lines the parameters pass over and a last line without its end are read as
// ever.
TEST(ReleveLecture, OrdreDesLibellesEnMemoireOuSurLeDisque) {
  // The seed is fixed and the standard defines what this generator yields, so the same file is
  // built at each run and a failure can be reproduced.
  std::mt19937 alea(20261217);
  std::string f;
  struct Attendu {
    std::string libelle;
    std::int32_t ligne;
  };
  std::vector<Attendu> attendu;
  constexpr int kLignes = 3000;
  for (int i = 1; i <= kLignes; ++i) {
    // Few labels, many equal; some longer than the sort's 8-byte prefix and equal up to it.
    const int k = static_cast<int>(alea() % 40);
    // 40 labels for 3000 lines leave many equal ones, which is what tests the order among equals.
    // They compare as text, so "CB 10" comes before "CB 2".
    const std::string lib =
        k % 2 ? "VIREMENT SALAIRE " + std::to_string(k) : "CB " + std::to_string(k);
    // The amount is the line number in whole units. The final checks use it to see that a line's
    // amount travelled with its label through the sort.
    f += "0" + std::to_string(1 + i % 9) + "/03/2024;" + lib + ";" + std::to_string(i) + ",00;";
    f += i == kLignes ? "" : "\r\n";
    // The last two lines are left out of what is expected, to match NbLFinFichBQ = 2 set below.
    // The two figures must change together.
    if (i <= kLignes - 2) attendu.push_back({lib, i});
  }
  // The standard stable sort gives the reference order: by label, then by line number for equal
  // labels, because the lines were added in file order.
  std::stable_sort(attendu.begin(), attendu.end(),
                   [](const Attendu& a, const Attendu& b) { return a.libelle < b.libelle; });
  BanqueContexte c = Contexte();
  c.banque.NbLFinFichBQ = 2;
  for (const std::size_t memoire : {std::size_t{8} << 20, std::size_t{512}}) {
    // The call sets the new bound and returns the former one. It is put back just after the
    // reading and before the first assertion, because a failed ASSERT leaves the test at once and
    // would leave the small bound to the tests that follow.
    const std::size_t avant = MemoireTriReleve(memoire);
    const LectureReleve r = LitReleve(c, f);
    MemoireTriReleve(avant);
    ASSERT_TRUE(r.Acceptee()) << memoire;
    // The count of the file's lines includes the two passed over at the end, unlike the number of
    // operations.
    EXPECT_EQ(r.lignesFichier, kLignes);
    ASSERT_EQ(r.lignes.size(), attendu.size()) << memoire;
    for (std::size_t i = 0; i < attendu.size(); ++i) {
      ASSERT_EQ(r.lignes[i].ligneFichier, attendu[i].ligne) << memoire << " rang " << i;
      ASSERT_EQ(r.lignes[i].libelles.front(), attendu[i].libelle) << memoire << " rang " << i;
      ASSERT_EQ(r.lignes[i].credit, attendu[i].ligne * 100) << memoire << " rang " << i;
    }
  }
}

// ---- Keyword rules ----------------------------------------------------------------------------

RegleBQ Regle(std::string no, std::string mot, bool sup, bool suite, std::string nat,
              std::string compte, std::string sub = "") {
  // The values follow the order of RegleBQ's members, so a member added or moved there must be
  // followed here. The first flag cuts the word out of the label; the second cuts what follows the
  // word, which itself stays when the second flag is the only one set.
  return {std::move(no),  std::move(mot),    sup,           suite,
          std::move(nat), std::move(compte), std::move(sub)};
}

struct CasRegles {
  const char* nom;
  std::vector<RegleBQ> regles;
  std::vector<std::string> lib;
  std::string doc, compte;  // before
  // State expected once the rules have run. Comparing it with the state before also shows what a
  // rule must leave alone, such as an account already given.
  std::vector<std::string> libApres;
  std::string docApres, compteApres, nomApres;
};

// Each rule works on what the earlier ones left: in the first case "CB" is cut out, then the
// second rule finds "CARTE" in the shortened label and gives 606100. A nature or an account is
// only filled in when empty, so the order of the rules decides which one wins.
TEST(MotsCles, ReglesAppliqueesDansLOrdre) {
  const std::vector<CasRegles> cas = {
      {"mot ôté, compte donné quand il n'y en a pas",
       {Regle("0010", "CB", true, false, "", ""),
        Regle("0020", "CARTE", false, false, "", "606100")},
       {"CB CARTE 4512 CARREFOUR"},
       "",
       "",
       {"CARTE 4512 CARREFOUR"},
       "",
       "606100",
       "Fournitures"},
      {"un compte déjà là n'est pas remplacé",
       {Regle("0010", "CARTE", false, false, "", "606100")},
       {"CARTE X"},
       "",
       "625100",
       {"CARTE X"},
       "",
       "625100",
       "Voyages"},
      {"la première règle qui donne un compte l'emporte",
       {Regle("0010", "SNCF", false, false, "", "625100"),
        Regle("0020", "SNCF", false, false, "", "606100")},
       {"SNCF PARIS"},
       "",
       "",
       {"SNCF PARIS"},
       "",
       "625100",
       "Voyages"},
      {"mot vide: nature donnée aux lignes sans nature",
       {Regle("0010", "", false, false, "BQ", "")},
       {"ABC"},
       "",
       "",
       {"ABC"},
       "BQ",
       "",
       ""},
      {"la casse compte",
       {Regle("0010", "Vir", true, false, "VI", "411000")},
       {"VIR SEPA"},
       "",
       "",
       {"VIR SEPA"},
       "",
       "",
       ""},
      {"la suite ôtée aussi",
       {Regle("0010", "PRLV", false, true, "", "")},
       {"  PRLV   SEPA EDF "},
       "",
       "",
       {"PRLV"},
       "",
       "",
       ""},
      {"libellé de substitution, compte inconnu sans nom",
       {Regle("0010", "URSSAF", false, false, "", "431000", "Cotisations sociales")},
       {"PRLV URSSAF 123"},
       "",
       "",
       {"Cotisations sociales"},
       "",
       "431000",
       ""},
      {"chaque ligne du libellé",
       {Regle("0010", "X", true, false, "", "")},
       {"AX", "BX", "C"},
       "",
       "",
       {"A", "B", "C"},
       "",
       "",
       ""},
  };
  for (const CasRegles& k : cas) {
    BanqueContexte c = Contexte();
    c.regles = k.regles;
    // Copies are needed because the call rewrites its arguments in place while the case stays
    // constant.
    std::vector<std::string> lib = k.lib;
    std::string doc = k.doc, compte = k.compte, nom;
    MotsClesLibelle(c, lib, doc, compte, nom, false);
    EXPECT_EQ(lib, k.libApres) << k.nom;
    EXPECT_EQ(doc, k.docApres) << k.nom;
    // The account's name is filled in even when the account was there before the rules: 625100
    // comes in without a name and leaves with "Voyages".
    EXPECT_EQ(compte, k.compteApres) << k.nom;
    EXPECT_EQ(nom, k.nomApres) << k.nom;
  }
}

TEST(MotsCles, LongsNumerosOtes) {
  // The limit lies between 7 and 8 digits: 1234567 stays, 12345678 goes. Only the digits are cut,
  // so the blanks on both sides remain and "CB 12345678 ACHAT" keeps two; reading a statement
  // reduces them later. In "PAIEMENT 123456789 X" the number goes first, then the lone X with one
  // blank, which leaves one blank at the end.
  const std::vector<std::pair<std::string, std::string>> cas = {
      {"CB 12345678 ACHAT", "CB  ACHAT"},
      {"REF 1234567 X", "REF 1234567"},
      {"PAIEMENT 123456789 X", "PAIEMENT "},
      {"A", ""},
      {"  B  ", ""},
      {"", ""},
      {"12345678901234", ""},
      {"VIR 1 2 3", "VIR 1 2"},  // a last character alone falls
      {"X 99999999 Y 88888888 ZZ", "X  Y  ZZ"},
  };
  for (const auto& [avant, apres] : cas) {
    std::string s = avant;
    // The function both changes its argument and returns the text; the two results are checked
    // because a caller may use either.
    EXPECT_EQ(SupChiffresLongs(s), apres) << avant;
    EXPECT_EQ(s, apres);
  }
}

TEST(MotsCles, TvaIncluseSelonLeCompteEtLeMontant) {
  struct Cas {
    std::string compte;
    std::int64_t ttc;
    bool calTva;
    bool avecTva;
    std::int64_t tva;
    std::string cptTva;
  };
  // The VAT is taken out of an amount that includes it, then rounded to the nearest cent: 59999 *
  // 2000 / 12000 = 9999.83 gives 10000, 1 cent gives 0.17 and so 0, and 3 cents give exactly 0.5
  // and so 1. The account 445710 is not among the settings made by Contexte(), unlike 445660 and
  // 445620.
  const std::vector<Cas> cas = {
      {"706000", 12000, true, true, 2000, "445710"},   // class 7: collected VAT
      {"606100", 12000, true, true, 2000, "445660"},   // goods and services
      {"215400", 60000, true, true, 10000, "445620"},  // 600 or more: fixed assets
      {"606100", 59999, true, true, 10000, "445660"},  // 599.99: goods and services
      {"601000", 10550, true, true, 550, "445660"},    // reduced rate 5.50 %
      {"606100", 1, true, true, 0, "445660"},          // rounded to the cent
      {"606100", 3, true, true, 1, "445660"},          // 0.5 cent rounds up
      {"625100", 12000, true, false, 0, ""},           // no VAT code
      {"999999", 12000, true, false, 0, ""},           // unknown account
      {"706000", 12000, false, false, 0, ""},          // the bank computes no VAT
  };
  for (const Cas& k : cas) {
    BanqueContexte c = Contexte();
    c.banque.CalTvaBQ = k.calTva;
    // Both results start from values no case expects, so the test also sees that they are reset to
    // 0 and to an empty account when there is no VAT, and not left as they were.
    std::int64_t tva = -1;
    std::string cpt = "x";
    EXPECT_EQ(CalculTvaBQ(c, k.compte, c.compte(k.compte), k.ttc, tva, cpt), k.avecTva)
        << k.compte << " " << k.ttc;
    EXPECT_EQ(tva, k.tva) << k.compte << " " << k.ttc;
    EXPECT_EQ(cpt, k.cptTva) << k.compte << " " << k.ttc;
  }
}

TEST(MotsCles, ReglesEtTvaSurLeReleve) {
  BanqueContexte c = Contexte();
  // The second rule gives neither nature nor account: it only cuts "CB" out, so the payment stays
  // without an account until a rule is added further down.
  c.regles = {Regle("0010", "HONORAIRES", false, false, "FC", "706000"),
              Regle("0020", "CB", true, false, "", "")};
  const LectureReleve r =
      LitReleve(c, "01/03/2024;HONORAIRES DUPONT;;120,00\n02/03/2024;CB SHELL;50,00;\n");
  ASSERT_TRUE(r.Acceptee());
  ASSERT_EQ(r.lignes.size(), 2u);
  // The receipt comes first because the sort uses the labels as the rules left them: "HONORAIRES
  // DUPONT" comes before "SHELL", while "CB SHELL" would have come before it.
  const LigneBQ& h = r.lignes[0];
  EXPECT_EQ(Libelles(h), "HONORAIRES DUPONT");
  EXPECT_EQ(h.doc, "FC");
  EXPECT_EQ(h.compte, "706000");
  EXPECT_EQ(h.nomCompte, "Prestations");
  EXPECT_EQ(h.tva, 2000);
  EXPECT_EQ(h.cptTva, "445710");
  EXPECT_EQ(Libelles(r.lignes[1]), "SHELL");
  EXPECT_EQ(r.lignes[1].compte, "");

  // A new rule applied to the table again.
  std::vector<LigneBQ> table = r.lignes;
  c.regles.push_back(Regle("0030", "SHELL", false, false, "", "606100"));
  // The rules can run again on a table already read. The payment gets its account and then its
  // VAT, 5000 * 2000 / 12000 = 833.33 and so 833, while the receipt, which has its account, must
  // come out unchanged.
  MotsClesLignes(c, table);
  EXPECT_EQ(table[1].compte, "606100");
  EXPECT_EQ(table[1].tva, 833);
  EXPECT_EQ(table[1].cptTva, "445660");
  EXPECT_EQ(table[0], r.lignes[0]);
}

// The customers' (411) and suppliers' (401) names searched in the labels of the operations no
// rule gave an account, each only when the bank asks it: receipts look among the customers,
// payments among the suppliers; the longest name found wins; two of that length, none.
TEST(MotsCles, NomsDesComptesDeTiersDansLeLibelle) {
  // The names are in mixed case and the labels in capitals: this search ignores case, unlike the
  // keyword rules. "Alpha" and "Alpha Industrie" both fit the same label, which tests the choice
  // of the longest, and the two accounts named "Gamma SA" test the tie.
  const std::map<std::string, std::vector<std::pair<std::string, std::string>>> tiers = {
      {"411",
       {{"411100", "Alpha Industrie"},
        {"411200", "Alpha"},
        {"411300", "Beta"},
        {"411400", "Gamma SA"},
        {"411500", "Gamma SA"}}},
      {"401", {{"401100", "Telcom"}, {"401200", "Alpha Industrie Fournitures"}}}};
  struct Cas {
    const char* nom;
    bool rech401, rech411;
    const char* fichier;  // one operation
    const char* compte;
  };
  // The name must stand as whole words, so "ALPHABET" does not give "Alpha". In the TELCOM BETA
  // case both searches are on and both names are in the label; the payment must take the supplier
  // and ignore the customer.
  const std::vector<Cas> cas = {
      {"recu: le client nommé", false, true, "01/03/2024;VIR RECU ALPHA INDUSTRIE;;100,00\n",
       "411100"},
      {"recu: le nom le plus long", false, true, "01/03/2024;VIR ALPHA INDUSTRIE SA;;100,00\n",
       "411100"},
      {"recu: sans la recherche", true, false, "01/03/2024;VIR RECU ALPHA INDUSTRIE;;100,00\n", ""},
      {"recu: un mot qui contient le nom n'est pas le nom", false, true,
       "01/03/2024;VIR ALPHABET;;100,00\n", ""},
      {"recu: deux noms égaux", false, true, "01/03/2024;VIR GAMMA SA;;100,00\n", ""},
      {"payé: le fournisseur, pas le client", true, true, "01/03/2024;PRLV TELCOM BETA;30,00;\n",
       "401100"},
      {"payé: sans la recherche", false, true, "01/03/2024;PRLV TELCOM;30,00;\n", ""},
  };
  for (const Cas& k : cas) {
    BanqueContexte c = Contexte();
    c.banque.Rech401DebBQ = k.rech401;
    c.banque.Rech411CredBQ = k.rech411;
    // The map is captured by reference, which holds because it outlives each context made in the
    // loop. A root without accounts gives an empty list.
    c.comptesRacine = [&tiers](const std::string& racine) {
      const auto it = tiers.find(racine);
      return it == tiers.end() ? std::vector<std::pair<std::string, std::string>>{} : it->second;
    };
    const LectureReleve r = LitReleve(c, k.fichier);
    ASSERT_TRUE(r.Acceptee()) << k.nom;
    ASSERT_EQ(r.lignes.size(), 1u) << k.nom;
    EXPECT_EQ(r.lignes[0].compte, k.compte) << k.nom;
  }
  // A rule's account is kept: the name is looked for only when no rule gave one.
  BanqueContexte c = Contexte();
  c.banque.Rech411CredBQ = true;
  c.comptesRacine = [&tiers](const std::string& racine) { return tiers.at(racine); };
  // The label fits both this rule and the customer 411100, so the account found shows which of the
  // two went first.
  c.regles = {Regle("0010", "VIR", false, false, "", "706000")};
  const LectureReleve r = LitReleve(c, "01/03/2024;VIR RECU ALPHA INDUSTRIE;;100,00\n");
  ASSERT_EQ(r.lignes.size(), 1u);
  EXPECT_EQ(r.lignes[0].compte, "706000");
}

TEST(MotsCles, DateDuLibelle) {
  // A date is taken only when it is a word by itself, and the last word is not looked at. Cutting
  // it leaves the blanks around it, hence the two blanks expected, except at the start of the
  // label, where none is left.
  const std::vector<std::tuple<std::string, std::string, std::string>> cas = {
      {"PAIEMENT CB 120324 CARREFOUR", "12/03/2024", "PAIEMENT CB  CARREFOUR"},
      {"PAIEMENT CB CARREFOUR 120324", "", "PAIEMENT CB CARREFOUR 120324"},
      {"CB 12/03/24 X", "12/03/2024", "CB  X"},
      {"CB 12032024 X", "12/03/2024", "CB  X"},
      {"CB 311324 X", "", "CB 311324 X"},                    // no such day
      {"CB 120399 X", "", "CB 120399 X"},                    // 2099: out of the exercise
      {"REF120324 120324 X", "12/03/2024", "REF120324  X"},  // cut where it was found
      {"120324 A", "12/03/2024", "A"},
  };
  for (const auto& [lib, date, apres] : cas) {
    std::string l = lib;
    // The label is changed in place and the date returned; with no date the text returned is empty
    // and the label must stay as it was.
    EXPECT_EQ(ExtDateLibelle(Contexte(), l), date) << lib;
    EXPECT_EQ(l, apres) << lib;
  }
}

// ---- Resume file and entries ------------------------------------------------------------------

TEST(TableBQ, FichierDeRepriseRelu) {
  std::vector<LigneBQ> table(4);
  // Holds a comma and brackets inside its labels, the very characters the file uses as separators,
  // to show that they come back unchanged.
  table[0] = {"01/03/2024", "",       "FC",     {"HONORAIRES, DUPONT", "BT [1]"},
              12000,        0,        "706000", "Prestations",
              2000,         "445710", 1};
  table[1] = {"02/03/2024", "03/03/2024", "", {"CB"}, 0, 123456789, "", "", 0, "", 2};
  table[2] = {"04/03/2024", "", "", {""}, 5, 0, "411000", "Clients", 0, "", 3};
  // An empty first label before a detailed one: the card remittance line stays the second.
  table[3] = {"05/03/2024", "", "BQ", {"", "BT 112,50 COM 12,50"}, 10000, 0, "", "", 0, "", 4};
  const std::string t = TexteMemNoCpt(table);
  std::vector<LigneBQ> lu;
  std::string defaut;
  ASSERT_TRUE(LitTexteMemNoCpt(t, lu, defaut)) << defaut;
  ASSERT_EQ(lu.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    LigneBQ attendu = table[i];
    // The line number of the statement is not kept in the resume file, so it reads back as 0 and
    // has to be cleared before the comparison.
    attendu.ligneFichier = 0;
    EXPECT_EQ(lu[i], attendu) << i;
  }
  EXPECT_EQ(t.substr(0, 11), "[01/03/2024");
  // The whole text of one line is fixed here because files already on disk must stay readable.
  // Fields are padded to set widths, 10000 cents are written 100.00 with a point, a zero amount is
  // left blank, and a comma inside a label has the byte 1F before it to tell it from a separator.
  EXPECT_EQ(t.substr(t.rfind("[05/03/2024")),
            "[05/03/2024,          ,BQ    ,[,BT 112\x1F,50 COM 12\x1F,50],         100.00,"
            "               ,          ,                                        ,"
            "               ,          ]\r\n");
  // The commission is looked for in the second label line, so had the empty first one been lost on
  // the way, there would be two movements instead of three. Here 112,50 - 12,50 = 100,00, the
  // amount received.
  EXPECT_EQ(MouvementsBQ(Contexte().banque, lu[3]).size(), 3u);  // the fees apart

  // The first text is a good table with one bad line at its end: the four lines before it must not
  // be handed over either. The last one has both a debit and a credit, which an operation cannot
  // have.
  const std::vector<std::pair<std::string, std::string>> abimes = {
      {t + "[a,b]\r\n", "Ligne No 5 - Ligne Illisible"},
      {"[01/03/2024,,,[A],x,,,,,]\r\n", "Ligne No 1 - Montant Invalide"},
      {"[32/03/2024,,,[A],1.00,,,,,]\r\n", "Ligne No 1 - Date Invalide"},
      {"[01/03/2024,,,[A],1.00,2.00,,,,]\r\n", "Ligne No 1 - Montant Invalide"},
  };
  for (const auto& [texte, message] : abimes) {
    std::vector<LigneBQ> garde = lu;
    EXPECT_FALSE(LitTexteMemNoCpt(texte, garde, defaut)) << texte;
    EXPECT_EQ(defaut, message);
    EXPECT_EQ(garde, lu);  // nothing taken from a damaged file
  }
}

TEST(TableBQ, MouvementsDUneOperation) {
  struct Cas {
    const char* nom;
    LigneBQ l;
    std::vector<std::string> attendu;  // account sense cents
  };
  // Builds an operation from what decides its movements: the side, the labels, the account and the
  // VAT.
  auto L = [](std::int64_t deb, std::int64_t cred, std::vector<std::string> lib, std::string cpt,
              std::int64_t tva, std::string cptTva) {
    LigneBQ l;
    l.date = "01/03/2024";
    l.debit = deb, l.credit = cred, l.libelles = std::move(lib), l.compte = std::move(cpt);
    l.tva = tva, l.cptTva = std::move(cptTva);
    return l;
  };
  // A card remittance is split only when its label agrees with the amount: 1000,00 - 12,50 =
  // 987,50, so the customer is credited with 100000, the fees take 1250 and the bank 98750. With
  // COM 10,00 the result would be 990,00, so the net amount is posted with no fees. With VAT, the
  // account gets 12000 - 2000 = 10000. The bank's movement is expected last.
  const std::vector<Cas> cas = {
      {"remise carte et sa commission",
       L(98750, 0, {"REMISE CB", "BT 1000,00 COM 12,50"}, "411000", 0, ""),
       {"411000 C 100000", "627810 D 1250", "512000 D 98750"}},
      {"commission qui ne tombe pas juste: pas de frais",
       L(98750, 0, {"REMISE CB", "BT 1000,00 COM 10,00"}, "411000", 0, ""),
       {"411000 C 98750", "512000 D 98750"}},
      {"recette avec TVA",
       L(12000, 0, {"HONORAIRES"}, "706000", 2000, "445710"),
       {"706000 C 10000", "445710 C 2000", "512000 D 12000"}},
      {"paiement", L(0, 4550, {"CB"}, "606100", 0, ""), {"606100 D 4550", "512000 C 4550"}},
  };
  ParamsBanque p;
  p.NCBQ = "512000";
  for (const Cas& k : cas) {
    std::vector<std::string> vu;
    std::int64_t solde = 0;
    for (const MouvementBQ& m : MouvementsBQ(p, k.l)) {
      vu.push_back(m.compte + " " + m.sens + " " + std::to_string(m.montant));
      // Debits count as plus and credits as minus, so the sum must come to 0: an operation whose
      // movements do not balance would put the ledger out of balance.
      solde += m.sens == "D" ? m.montant : -m.montant;
    }
    EXPECT_EQ(vu, k.attendu) << k.nom;
    EXPECT_EQ(solde, 0) << k.nom;
  }
}

}  // namespace
}  // namespace ky::testing
