// The tax-audit entries file: the forms of its values, then files written from small ledgers
// posted through the posting service and read back byte for byte or cell by cell, a write that
// fails and a run killed at every write, which never leave half a file.
#include "ledger/yearend/fec/fec.h"

#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <random>
#include <set>

#include "ledger/yearend/fec/fec_controle.h"
#include "ledger/yearend/yearend_fixture.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

std::int32_t Jour(const std::string& date) { return DateService().DateTexteNo(date); }

// ---- Values --------------------------------------------------------------------------------

TEST(FecValeurs, DatesAmountsAndTotals) {
  EXPECT_EQ(DateFec(Jour("15/03/2024")), "20240315");
  EXPECT_EQ(DateFec(Jour("01/01/1900")), "19000101");
  EXPECT_EQ(DateFec(Jour("31/12/2999")), "29991231");
  EXPECT_EQ(DateFec(0), "");
  const struct {
    std::int64_t c;
    const char *montant, *total;
  } cas[] = {{0, "0,00", "0.00"},
             {5, "0,05", "0.05"},
             {-5, "0,05", "-0.05"},
             {123450, "1234,50", "1 234.50"},
             {-123450, "1234,50", "-1 234.50"},
             {100000000, "1000000,00", "1 000 000.00"},
             // Past fifteen characters: totals of a large ledger are still written right.
             {1234567890123456, "12345678901234,56", "12 345 678 901 234.56"},
             {INT64_MIN + 1, "92233720368547758,07", "-92 233 720 368 547 758.07"}};
  for (const auto& c : cas) {
    EXPECT_EQ(MontantFec(c.c), c.montant) << c.c;
    EXPECT_EQ(TotalFec(c.c), c.total) << c.c;
  }
}

TEST(FecValeurs, TextsAreCleanedAndConverted) {
  const struct {
    std::string valeur, champ;
  } champs[] = {{"  FACTURE DURAND   ", "FACTURE DURAND"},
                {"\tA\tB\r\nC\x7F", "A B  C"},
                {std::string("X\0Y", 3), "X Y"},
                {"", ""},
                {" \t ", ""}};
  for (const auto& c : champs) EXPECT_EQ(ChampFec(c.valeur), c.champ) << c.valeur;

  // CP1252 to ISO-8859-15: the euro and the French ligatures move, accents stay, the characters
  // ISO-8859-15 lacks become their nearest text, bytes without a character a blank.
  const struct {
    std::string cp1252, iso;
  } textes[] = {{"R\xE9gl\xE9 \xE0 l'\xE9"
                 "ch\xE9"
                 "ance",
                 "R\xE9gl\xE9 \xE0 l'\xE9"
                 "ch\xE9"
                 "ance"},
                {"\x80 \x8C\x9C \x9F \x8A\x9A \x8E\x9E", "\xA4 \xBC\xBD \xBE \xA6\xA8 \xB4\xB8"},
                {"\x85", "..."},
                {"\x92\x93\x94\x96", "'\"\"-"},
                {"\x81\x8D\x8F\x90\x9D", "     "},
                {"\xA4\xBD",
                 "?\x20"
                 "1/2 "},
                {"ABC xyz 0123 ;|", "ABC xyz 0123 ;|"}};
  for (const auto& c : textes) EXPECT_EQ(Iso885915(c.cp1252), c.iso) << c.cp1252;
}

// Each mandatory column of the legal layout, left empty (or blank, or without a date), is named.
TEST(FecValeurs, EveryMandatoryColumnLeftEmptyIsNamed) {
  LigneFec plein;
  plein.JournalCode = "VE";
  plein.JournalLib = "Ventes";
  plein.EcritureNum = "VE-1";
  plein.EcritureDate = plein.PieceDate = plein.ValidDate = Jour("15/03/2024");
  plein.CompteNum = "411000";
  plein.CompteLib = "Clients";
  plein.PieceRef = "F1";
  plein.EcritureLib = "Facture";
  EXPECT_EQ(ColonnesVidesFec(plein), "");
  const struct {
    void (*vide)(LigneFec&);
    const char* colonnes;
  } cas[] = {
      {[](LigneFec& l) { l.JournalCode = "  "; }, "JournalCode"},
      {[](LigneFec& l) { l.JournalLib.clear(); }, "JournalLib"},
      {[](LigneFec& l) { l.EcritureNum.clear(); }, "EcritureNum"},
      {[](LigneFec& l) { l.EcritureDate = 0; }, "EcritureDate"},
      {[](LigneFec& l) { l.CompteNum = "          "; }, "CompteNum"},
      {[](LigneFec& l) { l.CompteLib = " \t "; }, "CompteLib"},
      {[](LigneFec& l) { l.PieceRef.clear(); }, "PieceRef"},
      {[](LigneFec& l) { l.PieceDate = 0; }, "PieceDate"},
      {[](LigneFec& l) { l.EcritureLib.clear(); }, "EcritureLib"},
      {[](LigneFec& l) { l.ValidDate = 0; }, "ValidDate"},
      {[](LigneFec& l) { l.CompteLib.clear(), l.JournalLib.clear(); }, "JournalLib, CompteLib"},
      // Optional columns: the lettering, and amounts of zero.
      {[](LigneFec& l) { l.EcritureLet.clear(), l.DateLet = 0, l.Debit = l.Credit = 0; }, ""},
  };
  for (const auto& c : cas) {
    LigneFec l = plein;
    c.vide(l);
    EXPECT_EQ(ColonnesVidesFec(l), c.colonnes) << c.colonnes;
  }
}

TEST(FecValeurs, TheEntrysPieceFromThePiecesOfItsLines) {
  const std::int32_t date = Jour("15/03/2024");
  const struct {
    std::vector<std::string_view> pieces;
    const char* piece;
  } cas[] = {
      {{"F24-118"}, "F24-118"},
      {{"F24-118", "F24-118", "F24-118"}, "F24-118"},
      // Lines without a piece take the others' piece.
      {{"", "F24-118", ""}, "F24-118"},
      {{"F24-118", ""}, "F24-118"},
      // Two different pieces: the entry's number; an empty line between them changes nothing.
      {{"F24-118", "F24-119"}, "VE-125"},
      {{"F24-118", "", "F24-119"}, "VE-125"},
      {{"F24-118", "F24-118", "F24-119"}, "VE-125"},
      // No piece at all: the entry's date.
      {{"", ""}, "20240315"},
      {{}, "20240315"},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(PieceEcritureFec(c.pieces, "VE-125", date), c.piece) << c.piece;
  }
}

TEST(FecValeurs, TheColumnsAMovementGivesItsLine) {
  const std::int32_t fin = Jour("31/12/2024");
  const std::string durand = "DURAND SA", blanc = "   ";
  // The line of the entry, holding what the previous movement left in it.
  LigneFec avant;
  avant.JournalLib = "VENTES";
  avant.CompteNum = "706000";
  avant.CompteLib = "VENTES DE SERVICES";
  avant.EcritureLib = "FACTURE 1";
  avant.Debit = 999;
  avant.Credit = 999;
  avant.EcritureLet = "Q";
  avant.DateLet = Jour("01/02/2024");
  const struct {
    const char* quoi;
    const std::string* nom;
    std::string_view libelle;
    bool debit;
    std::int32_t lettrage;
    std::int64_t rang;
    const char *compteLib, *ecritureLib;
    std::int64_t debitC, creditC;
    const char* let;
    std::int32_t dateLet;
  } cas[] = {
      {"labelled debit", &durand, "FACTURE 118", true, 0, 0, "DURAND SA", "FACTURE 118", 12345, 0,
       "", 0},
      {"credit", &durand, "REGLEMENT", false, 0, 0, "DURAND SA", "REGLEMENT", 0, 12345, "", 0},
      // Without labels: the account's name, else the journal's.
      {"blank label", &durand, " \t ", true, 0, 0, "DURAND SA", "DURAND SA", 12345, 0, "", 0},
      {"missing account", nullptr, "", true, 0, 0, "", "VENTES", 12345, 0, "", 0},
      {"blank account name", &blanc, "", true, 0, 0, "   ", "VENTES", 12345, 0, "", 0},
      // Lettered on or before the closing date: its code and date; after it: nothing.
      {"first lettering", &durand, "X", true, Jour("02/04/2024"), 1, "DURAND SA", "X", 12345, 0,
       "A", Jour("02/04/2024")},
      {"27th lettering on the closing day", &durand, "X", true, fin, 27, "DURAND SA", "X", 12345, 0,
       "AA", fin},
      {"lettered after the closing date", &durand, "X", true, Jour("01/01/2025"), 3, "DURAND SA",
       "X", 12345, 0, "", 0},
      {"lettering without its code", &durand, "X", true, Jour("02/04/2024"), 0, "DURAND SA", "X",
       12345, 0, "", Jour("02/04/2024")},
  };
  for (const auto& c : cas) {
    LigneFec l = avant;
    MouvementLigneFec m;
    m.compte = "411DURAND ";
    m.compteLib = c.nom;
    m.libelle = c.libelle;
    m.debit = c.debit;
    m.centimes = 12345;
    m.lettrage = c.lettrage;
    m.rangLettrage = c.rang;
    ColonnesMouvementFec(l, m, fin);
    EXPECT_EQ(l.CompteNum, "411DURAND ") << c.quoi;
    EXPECT_EQ(l.CompteLib, c.compteLib) << c.quoi;
    EXPECT_EQ(l.EcritureLib, c.ecritureLib) << c.quoi;
    EXPECT_EQ(l.Debit, c.debitC) << c.quoi;
    EXPECT_EQ(l.Credit, c.creditC) << c.quoi;
    EXPECT_EQ(l.EcritureLet, c.let) << c.quoi;
    EXPECT_EQ(l.DateLet, c.dateLet) << c.quoi;
    EXPECT_EQ(l.JournalLib, "VENTES") << c.quoi;  // the entry's columns stay
  }
}

TEST(FecValeurs, HeaderAndOneLineByteForByte) {
  EXPECT_EQ(EnteteFec(),
            "JournalCode\tJournalLib\tEcritureNum\tEcritureDate\tCompteNum\tCompteLib\t"
            "CompAuxNum\tCompAuxLib\tPieceRef\tPieceDate\tEcritureLib\tDebit\tCredit\t"
            "EcritureLet\tDateLet\tValidDate\tMontantdevise\tIdevise");
  LigneFec l;
  l.JournalCode = "VE    ";
  l.JournalLib = "VENTES \xC9T\xC9";
  l.EcritureNum = "VE-125";
  l.EcritureDate = l.ValidDate = Jour("15/03/2024");
  l.CompteNum = "411DURAND ";
  l.CompteLib =
      "DURAND \x8C"
      "UVRES";
  l.PieceRef = "F24-118";
  l.PieceDate = Jour("16/03/2024");
  l.EcritureLib = "FACTURE\tDURAND";
  l.Debit = 120000;
  l.EcritureLet = "A";
  l.DateLet = Jour("02/04/2024");
  EXPECT_EQ(TexteLigneFec(l),
            "VE\tVENTES \xC9T\xC9\tVE-125\t20240315\t411DURAND\tDURAND \xBCUVRES\t\t\tF24-118\t"
            "20240316\tFACTURE DURAND\t1200,00\t0,00\tA\t20240402\t20240315\t\t");
  // Not lettered: both lettering columns empty, whatever the code says.
  l.DateLet = 0;
  const std::vector<std::string> c = Cellules(TexteLigneFec(l));
  ASSERT_EQ(c.size(), 18u);
  EXPECT_EQ(c[13], "");
  EXPECT_EQ(c[14], "");
}

// ---- Files from a ledger -----------------------------------------------------------------------

class FecFichier : public ::testing::Test {
 protected:
  void SetUp() override {
    l = std::make_unique<YearEndLedger>("ky_fec");
    l->Journal("VE", "VENTES");
    l->Journal("AC", "ACHATS", true);
    l->Journal("OD", "OPERATIONS DIVERSES");
    l->Compte("411DURAND", "DURAND SA", false, true);
    l->Compte("401GROS", "GROSSISTE", false, true);
    l->Compte("706000", "VENTES DE SERVICES");
    l->Compte("607000", "ACHATS");
    l->Compte("512000", "BANQUE");
    l->Compte("120000", "RESULTAT");
  }
  void TearDown() override { l.reset(); }

  FecResultat Ecrit(const std::string& DATF = "31/12/2024",
                    const std::string& DATD = "01/01/2024") {
    FecSuivi rien;
    return EcritFec(l->d(), DATD, DATF, rien);
  }
  std::string Fichier(const std::string& AAAAMMJJ = "20241231") {
    return Octets(l->Company() / ("01Fec" + AAAAMMJJ + ".Txt"));
  }
  // The lines of the file, the header first, each as its cells.
  std::vector<std::vector<std::string>> Cells(const std::string& AAAAMMJJ = "20241231") {
    std::vector<std::vector<std::string>> out;
    const std::string t = Fichier(AAAAMMJJ);
    EXPECT_TRUE(t.size() >= 2 && t.substr(t.size() - 2) == "\r\n");
    for (const std::string& line : Lignes(t)) out.push_back(Cellules(line));
    return out;
  }

  std::unique_ptr<YearEndLedger> l;
};

TEST_F(FecFichier, AnEntryByteForByte) {
  // Order 125, movements 3 and 4 of journal VE; the sale lettered on 02/04/2024.
  l->Ecriture(
      "VE",
      {{"411DURAND", "15/03/2024", "D", 1200, "[FACTURE DURAND]", "F24-118", "", "02/04/2024"},
       {"706000", "15/03/2024", "C", 1200, "[FACTURE DURAND]", "F24-118"}},
      "125", 3);
  const FecResultat r = Ecrit();
  EXPECT_EQ(r.fichier, (l->Company() / "01Fec20241231.Txt").string());
  EXPECT_EQ(Fichier(),
            EnteteFec() + "\r\n" +
                "VE\tVENTES\tVE-125\t20240315\t411DURAND\tDURAND SA\t\t\tF24-118\t20240315\t"
                "FACTURE DURAND\t1200,00\t0,00\tA\t20240402\t20240315\t\t\r\n"
                "VE\tVENTES\tVE-125\t20240315\t706000\tVENTES DE SERVICES\t\t\tF24-118\t20240315\t"
                "FACTURE DURAND\t0,00\t1200,00\t\t\t20240315\t\t\r\n");
  EXPECT_EQ(r.lignes, 2);
  EXPECT_EQ(r.ecritures, 1);
  EXPECT_EQ(r.debit, 120000);
  EXPECT_EQ(r.credit, 120000);
  EXPECT_EQ(r.resultat, 120000);  // 411 counts, 706 does not: the sale's profit
  EXPECT_EQ(r.Message(),
            "Cumuls Debit @1 200.00@ Credit @1 200.00@ Resultat @1 200.00@   Sortie sur Fichier "
            ":  @" +
                r.fichier);
  EXPECT_FALSE(fs::exists(r.fichier + ".tmp"));
}

TEST_F(FecFichier, EachMovementAsTheRulesSay) {
  // Each case is one entry of OD: the line of its first movement, its counterpart on 512000.
  const struct Cas {
    const char* quoi;
    Ligne ligne;
    bool ecrite;
    int col;  // the cell looked at (from 0), -1 for none
    std::string attendu;
  } cas[] = {
      {"lettered after the closing date: not lettered",
       {"411DURAND", "10/12/2024", "D", 10, "[A]", "P1", "", "10/01/2025"},
       true,
       13,
       ""},
      {"... nor its lettering date",
       {"411DURAND", "11/12/2024", "D", 10, "[A]", "P1", "", "10/01/2025"},
       true,
       14,
       ""},
      {"lettered on the closing date: lettered",
       {"401GROS", "12/12/2024", "C", 10, "[A]", "P1", "", "31/12/2024"},
       true,
       14,
       "20241231"},
      {"partly lettered only: not lettered",
       {"411DURAND", "13/12/2024", "D", 10, "[A]", "P1", "", "", "20/12/2024"},
       true,
       13,
       ""},
      {"no piece: the date as piece",
       {"607000", "14/03/2024", "D", 10, "[A]", "", ""},
       true,
       8,
       "20240314"},
      {"second piece when the first is blank",
       {"607000", "15/03/2024", "D", 10, "[A]", "", "B-77"},
       true,
       8,
       "B-77"},
      {"dated after the closing date: not written",
       {"607000", "02/01/2025", "D", 10, "[A]"},
       false,
       -1,
       ""},
      {"dated before the exercise: not written",
       {"607000", "31/12/2023", "D", 10, "[A]"},
       false,
       -1,
       ""},
      {"a negative amount in debit is a credit",
       {"607000", "16/03/2024", "D", -50, "[A]"},
       true,
       12,
       "50,00"},
      {"... with 0,00 as debit", {"607000", "17/03/2024", "D", -50, "[A]"}, true, 11, "0,00"},
      {"two labels, one blank between",
       {"607000", "18/03/2024", "D", 1, "[ LOYER , MARS 2024 ]"},
       true,
       10,
       "LOYER MARS 2024"},
      {"a TAB and a line end inside a label",
       {"607000", "19/03/2024", "D", 1, "[LOYER\tMARS\r\n]"},
       true,
       10,
       "LOYER MARS"},
      {"no label: the account's name", {"607000", "20/03/2024", "D", 1, "[]"}, true, 10, "ACHATS"},
  };
  std::map<std::string, const Cas*> parNumero;
  for (const Cas& c : cas) {
    Ligne contre{"512000", c.ligne.date, c.ligne.sens == "D" ? "C" : "D", c.ligne.montant,
                 "[CONTREPARTIE]"};
    const std::string o = l->Ecriture("OD", {c.ligne, contre});
    parNumero["OD-" + o] = &c;
  }
  Ecrit();
  std::set<std::string> vus;
  for (const auto& cells : Cells()) {
    ASSERT_EQ(cells.size(), 18u);
    if (cells[0] == "JournalCode") continue;
    if (cells[4] != "512000") vus.insert(cells[2]);
    auto it = parNumero.find(cells[2]);
    ASSERT_NE(it, parNumero.end()) << cells[2];
    const Cas& c = *it->second;
    EXPECT_TRUE(c.ecrite) << c.quoi;
    if (cells[4] != "512000" && c.col >= 0) {
      EXPECT_EQ(cells[c.col], c.attendu) << c.quoi;
    }
  }
  for (const auto& [numero, c] : parNumero) {
    EXPECT_EQ(vus.count(numero) == 1, c->ecrite) << c->quoi;
  }
}

TEST_F(FecFichier, EntriesInTheOrderOfTheirDates) {
  // Posted out of order, in three journals; an entry of three lines on two dates takes the date
  // of its earliest, as its piece's date too; every line of an entry shares its number.
  l->Ecriture("VE", {{"411DURAND", "05/01/2024", "D", 100}, {"706000", "05/01/2024", "C", 100}});
  l->Ecriture("AC", {{"607000", "03/01/2024", "D", 40}, {"401GROS", "03/01/2024", "C", 40}});
  l->Ecriture("OD", {{"512000", "04/01/2024", "D", 30},
                     {"411DURAND", "02/01/2024", "C", 20},
                     {"120000", "04/01/2024", "C", 10}});
  l->Ecriture("AC", {{"607000", "05/01/2024", "D", 7}, {"401GROS", "05/01/2024", "C", 7}});
  const FecResultat r = Ecrit();
  std::vector<std::string> ordre;
  for (const auto& c : Cells()) {
    if (c[0] == "JournalCode") continue;
    ordre.push_back(c[2] + " " + c[3] + " " + c[4] + " " + c[9]);
  }
  EXPECT_EQ(ordre, (std::vector<std::string>{
                       "OD-1 20240102 512000 20240102", "OD-1 20240102 411DURAND 20240102",
                       "OD-1 20240102 120000 20240102", "AC-1 20240103 607000 20240103",
                       "AC-1 20240103 401GROS 20240103", "AC-2 20240105 607000 20240105",
                       "AC-2 20240105 401GROS 20240105", "VE-1 20240105 411DURAND 20240105",
                       "VE-1 20240105 706000 20240105"}));
  EXPECT_EQ(r.ecritures, 4);
  EXPECT_EQ(r.lignes, 9);
  EXPECT_TRUE(r.desequilibrees.empty());
}

TEST_F(FecFichier, EveryLineOfAnEntryCarriesItsJournalDateAndPiece) {
  // Each case is one entry; the piece and dates every one of its lines must carry.
  const struct Cas {
    const char* quoi;
    std::string journal;
    std::vector<Ligne> lignes;
    std::string piece;  // "#": the entry's number
    std::string date;
  } cas[] = {
      {"a payment: the invoice's number on the customer line only",
       "VE",
       {{"512000", "20/03/2024", "D", 1200, "[REGLEMENT]"},
        {"411DURAND", "20/03/2024", "C", 1200, "[REGLEMENT]", "F24-118", "", "20/03/2024"}},
       "F24-118",
       "20240320"},
      {"no piece on any line: the entry's date",
       "OD",
       {{"607000", "12/03/2024", "D", 10}, {"512000", "10/03/2024", "C", 10}},
       "",
       "20240310"},
      {"different pieces: the entry's number",
       "OD",
       {{"411DURAND", "14/03/2024", "C", 30, "[]", "F1", "", "30/03/2024"},
        {"411DURAND", "14/03/2024", "C", 20, "[]", "F2"},
        {"512000", "14/03/2024", "D", 50}},
       "#",
       "20240314"},
      {"a first piece on one line, the same as second piece on another",
       "AC",
       {{"607000", "15/03/2024", "D", 8, "[]", "B-77"},
        {"401GROS", "15/03/2024", "C", 8, "[]", "", "B-77", "", "20/03/2024"}},
       "B-77",
       "20240315"},
      {"a first piece and a different second piece",
       "AC",
       {{"607000", "16/03/2024", "D", 8, "[]", "B-78"},
        {"401GROS", "16/03/2024", "C", 8, "[]", "", "X-1"}},
       "#",
       "20240316"},
      {"lines on two months, lettered and not",
       "OD",
       {{"411DURAND", "02/04/2024", "C", 5, "[]", "R5", "", "02/04/2024"},
        {"512000", "31/03/2024", "D", 5, "[]", "R5"}},
       "R5",
       "20240331"},
  };
  std::map<std::string, const Cas*> parNumero;
  for (const Cas& c : cas) parNumero[c.journal + "-" + l->Ecriture(c.journal, c.lignes)] = &c;
  Ecrit();
  const auto lignes = Cells();
  EXPECT_EQ(FautesDuControle(lignes), "");
  std::map<std::string, std::size_t> vues;
  for (const auto& c : lignes) {
    if (c[0] == "JournalCode") continue;
    ASSERT_EQ(parNumero.count(c[2]), 1u) << c[2];
    const Cas& x = *parNumero.at(c[2]);
    SCOPED_TRACE(x.quoi);
    ++vues[c[2]];
    EXPECT_EQ(c[0], x.journal);
    EXPECT_EQ(c[8], x.piece == "#" ? c[2] : x.piece.empty() ? x.date : x.piece);
    EXPECT_EQ(c[3], x.date);
    EXPECT_EQ(c[9], x.date);
    EXPECT_EQ(c[15], x.date);
  }
  for (const auto& [numero, c] : parNumero) EXPECT_EQ(vues[numero], c->lignes.size()) << c->quoi;
  // The lettering stays on its lines.
  std::vector<std::string> lettres;
  for (const auto& c : lignes) {
    if (c[0] != "JournalCode" && !c[13].empty()) lettres.push_back(c[2] + " " + c[4] + " " + c[14]);
  }
  EXPECT_EQ(lettres, (std::vector<std::string>{"OD-2 411DURAND 20240330", "VE-1 411DURAND 20240320",
                                               "OD-3 411DURAND 20240402"}));
}

TEST_F(FecFichier, LetteringCodesFollowTheLetteringDatesOfEachAccount) {
  for (const char* let : {"20/02/2024", "10/02/2024", "20/02/2024", "", "15/01/2025"}) {
    l->Ecriture("VE", {{"411DURAND", "05/01/2024", "D", 100, "[F]", "", "", let},
                       {"706000", "05/01/2024", "C", 100}});
  }
  l->Ecriture("AC", {{"401GROS", "05/01/2024", "C", 5, "[F]", "", "", "20/02/2024"},
                     {"607000", "05/01/2024", "D", 5}});
  Ecrit();
  std::vector<std::string> codes;
  for (const auto& c : Cells()) {
    if (c[4] == "411DURAND" || c[4] == "401GROS") codes.push_back(c[4] + ":" + c[13] + ":" + c[14]);
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"401GROS:A:20240220", "411DURAND:B:20240220",
                                             "411DURAND:A:20240210", "411DURAND:B:20240220",
                                             "411DURAND::", "411DURAND::"}));
}

TEST_F(FecFichier, TheFileAgreesWithTheKeptTotals) {
  // A ledger of entries of two to four lines in three journals, one of them with a centralised
  // column (its monthly centralisation movements are not in the file, its detail lines are),
  // amounts large enough to take the totals past fifteen characters.
  std::mt19937 gen(7301);
  const std::vector<std::string> comptes = {"411DURAND", "401GROS", "706000", "607000", "512000"};
  std::uniform_int_distribution<int> jour(1, 28), mois(1, 12), n(1, 3), c(0, 4);
  std::uniform_int_distribution<std::int64_t> cents(1, 900000000000);
  for (int e = 0; e < 60; ++e) {
    const int m = mois(gen);
    const std::string date =
        std::to_string(10 + jour(gen) % 18) + (m < 10 ? "/0" : "/") + std::to_string(m) + "/2024";
    std::vector<Ligne> lignes;
    std::int64_t solde = 0;
    const int k = n(gen);
    for (int i = 0; i < k; ++i) {
      const std::int64_t m = cents(gen);
      const bool debit = i % 2 == 0;
      solde += debit ? m : -m;
      lignes.push_back({comptes[c(gen)], date, debit ? "D" : "C", m / 100.0, "[L]"});
      if (e % 3 == 1) lignes.back().colonne = " 2";
    }
    lignes.push_back({"512000", date, solde > 0 ? "C" : "D", std::llabs(solde) / 100.0, "[B]"});
    l->Ecriture(e % 3 == 0 ? "VE" : e % 3 == 1 ? "AC" : "OD", lignes);
  }
  const FecResultat r = Ecrit();
  const auto [debit, credit] = l->TotauxComptes();
  EXPECT_EQ(r.debit, debit);
  EXPECT_EQ(r.credit, credit);
  EXPECT_EQ(r.debit, r.credit);
  EXPECT_TRUE(r.desequilibrees.empty());
  EXPECT_GT(r.debit, std::int64_t{10000000000000});  // past 10^11: 18 characters grouped
  EXPECT_NE(r.Message().find("Cumuls Debit @" + TotalFec(debit) + "@"), std::string::npos);

  // Read back: 18 cells a line, each entry balances, the totals are the columns' sums, and the
  // file holds every journal movement and nothing else.
  std::map<std::string, std::int64_t> soldes;
  std::int64_t d = 0, cr = 0, lignes = 0;
  const auto lire = [](const std::string& m) {
    const std::size_t v = m.find(',');
    return std::stoll(m.substr(0, v)) * 100 + std::stoll(m.substr(v + 1));
  };
  for (const auto& cells : Cells()) {
    ASSERT_EQ(cells.size(), 18u);
    if (cells[0] == "JournalCode") continue;
    ++lignes;
    d += lire(cells[11]);
    cr += lire(cells[12]);
    soldes[cells[2]] += lire(cells[11]) - lire(cells[12]);
  }
  EXPECT_EQ(d, debit);
  EXPECT_EQ(cr, credit);
  EXPECT_EQ(lignes, r.lignes);
  EXPECT_EQ(static_cast<std::int64_t>(soldes.size()), r.ecritures);
  for (const auto& [numero, s] : soldes) EXPECT_EQ(s, 0) << numero;
  std::int64_t journalMvts = 0;
  RecordFileService rf;
  const std::int16_t ec = l->d().NF(CgFile::Ecrit);
  for (std::int32_t e = 1; e <= rf.NbEnr(ec); ++e) {
    std::string rec;
    rf.LireFichier(ec, e, rec);
    if (rec[CgPlace::JALM.at()] == 'O') ++journalMvts;
  }
  EXPECT_EQ(lignes, journalMvts);
}

TEST_F(FecFichier, SortedInManyRunsTheFileIsTheSame) {
  // Entries in three journals whose lines may lie on other days than their first (an entry
  // dated by its earliest line, one before the period left out, one past the closing date kept
  // when its earliest line is in), lettered on two accounts at several dates, labels and pieces
  // of every length. With a few hundred bytes of memory each sort writes and merges hundreds of
  // runs: the file and the totals must be those written from memory alone.
  std::mt19937 gen(7309);
  const std::vector<std::string> comptes = {"411DURAND", "401GROS", "706000", "607000", "512000"};
  const char* lettrages[] = {"", "", "03/02/2024", "28/02/2024", "15/07/2024", "02/01/2025"};
  const char* pieces[] = {"", "", "F1", "F2", "AVOIR 12"};
  std::uniform_int_distribution<int> jour(1, 28), mois(1, 12), n(1, 4), c(0, 4), let(0, 5),
      pc(0, 4), lib(0, 6), decale(-40, 40), quel(0, 9);
  std::uniform_int_distribution<std::int64_t> cents(1, 90000000);
  DateService ds;
  for (int e = 0; e < 120; ++e) {
    const std::int32_t premier =
        Jour(ds.ComposeDate(std::to_string(jour(gen)), std::to_string(mois(gen)), "2024"));
    std::vector<Ligne> lignes;
    std::int64_t solde = 0;
    const int k = n(gen);
    for (int i = 0; i <= k; ++i) {
      const std::int64_t m = i < k ? cents(gen) : std::llabs(solde);
      const bool debit = i < k ? i % 2 == 0 : solde < 0;
      solde += debit ? m : -m;
      // One line in ten on another day, a year earlier for some.
      const std::int32_t j = quel(gen) == 0 ? premier + decale(gen) * 10 : premier;
      std::string libelle = "[";
      for (int x = lib(gen); x > 0; --x)
        libelle += (x > 1 ? "LIGNE " : "L") + std::to_string(x) + ",";
      if (libelle.size() > 1) libelle.pop_back();
      const std::string& compte = comptes[static_cast<std::size_t>(c(gen))];
      const bool lettrable = compte[0] == '4';
      lignes.push_back({compte, ds.DateNoTexte(j), debit ? "D" : "C", m / 100.0, libelle + "]",
                        pieces[pc(gen)], "", lettrable ? lettrages[let(gen)] : ""});
    }
    l->Ecriture(e % 3 == 0 ? "VE" : e % 3 == 1 ? "AC" : "OD", lignes);
  }
  for (const char* DATF : {"31/12/2024", "30/06/2024"}) {
    const std::string nom = DateFec(Jour(DATF));
    const FecResultat seul = Ecrit(DATF);
    const std::string attendu = Fichier(nom);
    ASSERT_GT(seul.lignes, 100) << DATF;
    const std::size_t avant = FecMemoireTri(300);
    const FecResultat r = Ecrit(DATF);
    FecMemoireTri(avant);
    EXPECT_EQ(Fichier(nom), attendu) << DATF;
    EXPECT_EQ(r.lignes, seul.lignes);
    EXPECT_EQ(r.ecritures, seul.ecritures);
    EXPECT_EQ(r.debit, seul.debit);
    EXPECT_EQ(r.credit, seul.credit);
    EXPECT_EQ(r.resultat, seul.resultat);
    EXPECT_EQ(r.desequilibrees, seul.desequilibrees);
  }
}

TEST_F(FecFichier, MissingAccountsAndJournalsAndEntriesThatDoNotBalance) {
  // Two movements on an account missing from the chart, posted after another account was read:
  // the lines carry no name, never the other account's, and one anomaly names the account.
  l->Ecriture("OD", {{"512000", "10/01/2024", "D", 10, "[X]"},
                     {"999999", "10/01/2024", "C", 5, "[X]"},
                     {"999999", "10/01/2024", "C", 5, "[X]"}});
  // An entry of one line.
  l->Ecriture("VE", {{"411DURAND", "11/01/2024", "D", 3, "[Y]"}});
  // A journal that left the journal file.
  l->Ecriture("VE", {{"411DURAND", "12/01/2024", "D", 1, "[Z]"}, {"706000", "12/01/2024", "C", 1}});
  std::int32_t e = 0;
  std::int16_t st = 0;
  KyBa().Lect(l->d().NBa(CgIndex::Ja), Fit("VE", 6), e, st);
  l->d().Supprime(CgFile::Ja, e);

  const FecResultat r = Ecrit();
  for (const auto& c : Cells()) {
    if (c[4] == "999999") {
      EXPECT_EQ(c[5], "");
      EXPECT_EQ(c[10], "X");
    }
    if (c[0] == "VE") {
      EXPECT_EQ(c[1], "");
    }
  }
  EXPECT_EQ(r.comptesInconnus, std::vector<std::string>{"999999"});
  EXPECT_EQ(r.journauxInconnus, std::vector<std::string>{"VE"});
  // Such lines leave a mandatory column empty: the file is not called valid.
  EXPECT_FALSE(r.Conforme());
  EXPECT_EQ(r.incompletes,
            (std::vector<std::string>{"Ligne 3 (Ecriture OD-1, Compte 999999) : CompteLib",
                                      "Ligne 4 (Ecriture OD-1, Compte 999999) : CompteLib",
                                      "Ligne 5 (Ecriture VE-1, Compte 411DURAND) : JournalLib",
                                      "Ligne 6 (Ecriture VE-2, Compte 411DURAND) : JournalLib",
                                      "Ligne 7 (Ecriture VE-2, Compte 706000) : JournalLib"}));
  EXPECT_NE(r.Message().find("Fichier Non Conforme : 5 Ligne(s) avec une Colonne Obligatoire "
                             "Vide@ : Ligne 3 (Ecriture OD-1, Compte 999999) : CompteLib ; "),
            std::string::npos)
      << r.Message();
  EXPECT_EQ(r.desequilibrees, std::vector<std::string>{"VE-1"});
  EXPECT_NE(r.Message().find("1 Ecriture Non Equilibr\xE9"
                             "e@ : VE-1"),
            std::string::npos)
      << r.Message();
  const std::string log = YearEndLedger::Anomalies();
  std::size_t n = 0;
  for (std::size_t at = log.find("No de Compte 999999 Inconnu "); at != std::string::npos;
       at = log.find("No de Compte 999999 Inconnu ", at + 1)) {
    ++n;
  }
  EXPECT_EQ(n, 1u) << log;
  EXPECT_NE(log.find("Journal VE Inconnu "), std::string::npos) << log;
  EXPECT_NE(log.find("Ligne 7 (Ecriture VE-2, Compte 706000) : Colonne(s) Obligatoire(s) "
                     "Vide(s) : JournalLib"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Ecriture VE-1 du 11/01/2024 Non Equilibr\xE9"
                     "e : Ecart 3.00"),
            std::string::npos)
      << log;
}

TEST_F(FecFichier, ALedgerWithoutMovementsGivesTheHeaderAlone) {
  const FecResultat r = Ecrit();
  EXPECT_EQ(Fichier(), EnteteFec() + "\r\n");
  EXPECT_EQ(
      r.Message(),
      "Cumuls Debit @0.00@ Credit @0.00@ Resultat @0.00@   Sortie sur Fichier :  @" + r.fichier);
}

TEST_F(FecFichier, AFailedWriteLeavesTheEarlierFile) {
  l->Ecriture("VE", {{"411DURAND", "05/01/2024", "D", 100}, {"706000", "05/01/2024", "C", 100}});
  const fs::path cible = l->Company() / "01Fec20241231.Txt";
  { std::ofstream(cible, std::ios::binary) << "ANCIEN FICHIER\r\n"; }
  // Every failure point of the writing: the lines, the flush to the disk, the rename.
  for (const std::int64_t point : {std::int64_t{-1}, std::int64_t{-2}, std::int64_t{-3}}) {
    SCOPED_TRACE(point);
    RecordFileService::SetWriteFault([&](const std::string& path, std::int64_t at, std::size_t) {
      return at == point && path.find("Fec20241231") != std::string::npos;
    });
    EXPECT_THROW(Ecrit(), KyError);
    RecordFileService::SetWriteFault({});
    EXPECT_EQ(Octets(cible), "ANCIEN FICHIER\r\n");
    EXPECT_FALSE(fs::exists(cible.string() + ".tmp"));
  }
  Ecrit();
  EXPECT_EQ(Lignes(Octets(cible)).size(), 3u);
}

TEST_F(FecFichier, KilledAtAnyWriteTheFileIsTheOldOneOrTheWholeNewOne) {
  for (int e = 0; e < 40; ++e) {
    const double m = 100 + e;
    l->Ecriture("VE",
                {{"411DURAND", "05/01/2024", "D", m, "[VENTE]"}, {"706000", "05/01/2024", "C", m}});
  }
  const fs::path cible = l->Company() / "01Fec20241231.Txt";
  Ecrit();
  const std::string neuf = Octets(cible);
  const std::string ecrit = Octets(l->Company() / "01Ecrit.Dat");
  const std::string ancien = "ANCIEN FICHIER\r\n";
  bool fini = false;
  for (int k = 1; k < 100 && !fini; ++k) {
    { std::ofstream(cible, std::ios::binary) << ancien; }
    const pid_t pid = ::fork();
    if (pid == 0) {
      int n = 0;
      // Every write of the file: its lines, its flush to the disk, its rename (the flushes of
      // the ledger's files, which the export only reads, change nothing on the disk).
      RecordFileService::SetWriteFault([&](const std::string& path, std::int64_t, std::size_t) {
        if (path.find("Fec20241231") != std::string::npos && ++n == k) {
          ::_exit(3);  // the process stops before this write
        }
        return false;
      });
      FecSuivi rien;
      EcritFec(l->d(), "01/01/2024", "31/12/2024", rien);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    fini = WEXITSTATUS(status) == 0;
    const std::string vu = Octets(cible);
    EXPECT_TRUE(vu == ancien || vu == neuf) << "stopped before write " << k;
    EXPECT_EQ(vu == neuf, fini) << k;
    EXPECT_EQ(Octets(l->Company() / "01Ecrit.Dat"), ecrit);
  }
  EXPECT_TRUE(fini);
}

}  // namespace
}  // namespace ky::testing
