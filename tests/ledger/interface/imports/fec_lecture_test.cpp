// The reader of tax-audit entries files on texts alone: the decoding of UTF-8 and ISO-8859-15
// lines, the two layouts, the movements each line gives, and hostile files refused line by line.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ledger/interface/imports/imports.h"
#include "ledger/interface/imports/imports_internal.h"
#include "platform/base/cp1252.h"

namespace ky::testing {
namespace {

// Eighteen column names set apart by TAB, with Debit and Credit as the 12th and 13th. Tests that
// need "|" or the Montant and Sens columns write their own header, because the reader takes both
// the separator and the layout from this line.
const std::string kEntete =
    "JournalCode\tJournalLib\tEcritureNum\tEcritureDate\tCompteNum\tCompteLib\tCompAuxNum\t"
    "CompAuxLib\tPieceRef\tPieceDate\tEcritureLib\tDebit\tCredit\tEcritureLet\tDateLet\t"
    "ValidDate\tMontantdevise\tIdevise";

// A line of eighteen columns; `sep` between them.
struct Ligne {
  // The defaults make a valid line crediting account 706 with 120,50, so a test sets just the
  // fields it is about. The ten columns before the label hold 49 characters and ten separators, so
  // the label starts at byte 60; the positions expected further down rest on these lengths.
  std::string jc = "VT", jl = "Ventes", num = "1", date = "20240315", compte = "706",
              nom = "Ventes de produits", aux, auxNom, piece = "F12", pieceDate = "20240315",
              libelle = "Facture 12", debit = "0,00", credit = "120,50";
  std::string Texte(char sep = '\t') const {
    // The order must follow the header, since the reader goes by column place. The three closing
    // texts that are not fields are empty but for ValidDate. Nothing is escaped: a field that
    // holds `sep` yields one column more, which the test of faulty lines uses.
    const std::vector<std::string> c{jc,     jl,     num,   date,       compte,  nom,
                                     aux,    auxNom, piece, pieceDate,  libelle, debit,
                                     credit, "",     "",    "20240315", "",      ""};
    std::string t;
    for (std::size_t i = 0; i < c.size(); ++i) t += (i ? std::string(1, sep) : "") + c[i];
    return t;
  }
};

std::string Fichier(const std::vector<std::string>& lignes, const std::string& entete = kEntete) {
  std::string t = entete + "\r\n";
  for (const std::string& l : lignes) t += l + "\r\n";
  return t;
}

std::vector<MouvementFec> Lit(const std::string& texte, LectureImport* l = nullptr) {
  // Movements are gathered as the reader hands them on, so the result can hold those of good lines
  // even when the file is refused. A test that cares passes `l` and checks Acceptee().
  std::vector<MouvementFec> r;
  const LectureImport lu = LitFecTexte(texte, [&](const MouvementFec& m) { r.push_back(m); });
  if (l != nullptr) *l = lu;
  return r;
}

// ---- Text
// ----------------------------------------------------------------------------------------

TEST(TexteImport, Utf8AndIso885915LinesDecodedToCp1252) {
  // Some literals are cut in two because a hex escape takes all the hex digits after it: written
  // in one piece, "\xB3" followed by "d" would be a single escape too large for a char. Among the
  // first forms, both the capital and the small a with a grave accent are expected as "A", so a
  // UTF-8 line and an ISO-8859-15 line differ on that letter.
  const struct {
    std::string ligne;
    EncodageImport e;
    std::string attendu;
  } cas[] = {
      // The six forms the ledger has always read so.
      {"R\xC3\xA9gl\xC3\xA9 \xC3\xA8re", EncodageImport::Utf8, "R\xE9gl\xE9 \xE8re"},
      {"\xC3\x80 \xC3\xA0 c\xC3\xB4te", EncodageImport::Utf8, "A A cote"},
      {"l\xE2\x80\x99\xC3\xA9t\xC3\xA9", EncodageImport::Utf8, "l'\xE9t\xE9"},
      // Every other character CP1252 holds is decoded, not left as two or three characters.
      {"gar\xC3\xA7on \xC3\xAAtre \xC3\x89t\xC3\xA9 \xC3\xAEle o\xC3\xB9", EncodageImport::Utf8,
       "gar\xE7on \xEAtre \xC9t\xE9 \xEEle o\xF9"},
      {"\xE2\x82\xAC \xC5\x92uvre \xC5\x93il \xE2\x80\x9C\xE2\x80\x9D", EncodageImport::Utf8,
       "\x80 \x8Cuvre \x9Cil \x93\x94"},
      // Letters CP1252 lacks lose their accent; other characters become "?".
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA \xC8\x98 \xE4\xB8\xAD",
       EncodageImport::Utf8,
       "L\xF3"
       "dz ? ?"},
      {"\xEF\xBB\xBFJournalCode", EncodageImport::Utf8, "JournalCode"},
      // ISO-8859-15: the euro, the ligatures and the carons move; the rest is CP1252 already.
      {"\xA4 \xBC\xBD \xBE \xA6\xA8 \xB4\xB8 \xE9\xE0\xE7", EncodageImport::Iso885915,
       "\x80 \x8C\x9C \x9F \x8A\x9A \x8E\x9E \xE9\xE0\xE7"},
      {"A\tB", EncodageImport::Iso885915, "A\tB"},
  };
  for (const auto& c : cas) {
    std::string t, defaut, valeur;
    EXPECT_TRUE(DecodeLigneImport(c.ligne, c.e, t, defaut, valeur)) << c.ligne << " " << defaut;
    EXPECT_EQ(t, c.attendu) << c.ligne;
  }
}

// The position counts bytes from 1 and points at the first byte of the faulty sequence: in
// "x\xC0\xAF" it is 2, where C0 stands. The C1 control is well-formed UTF-8, so its value gives
// the position without naming a byte. The first text is built with its length because a plain
// literal would end at the zero byte.
TEST(TexteImport, BytesThatAreNoCharacterRefused) {
  const struct {
    std::string ligne;
    EncodageImport e;
    std::string valeur;
  } cas[] = {
      {std::string("AB\0C", 4), EncodageImport::Utf8, "Octet 00 en Position 3"},
      {"A\x1B[0m", EncodageImport::Iso885915, "Octet 1B en Position 2"},
      {"A\x7F", EncodageImport::Utf8, "Octet 7F en Position 2"},
      {"\xC3", EncodageImport::Utf8, "Octet C3 en Position 1"},          // truncated
      {"x\xC0\xAF", EncodageImport::Utf8, "Octet C0 en Position 2"},     // overlong "/"
      {"\xED\xA0\x80", EncodageImport::Utf8, "Octet ED en Position 1"},  // a surrogate
      {"\xC2\x85", EncodageImport::Utf8, "Position 1"},                  // a C1 control
      {"caf\x92", EncodageImport::Iso885915, "Octet 92 en Position 4"},  // CP1252, not ISO
  };
  for (const auto& c : cas) {
    std::string t, defaut, valeur;
    EXPECT_FALSE(DecodeLigneImport(c.ligne, c.e, t, defaut, valeur)) << c.ligne;
    // The wording of the fault is left open here; the tests on whole files compare the exact
    // messages.
    EXPECT_FALSE(defaut.empty());
    EXPECT_EQ(valeur, c.valeur) << c.ligne;
  }
}

TEST(TexteImport, EncodingOfAWholeFile) {
  // Plain ASCII is valid UTF-8 too, so a file without accents counts as UTF-8.
  EXPECT_EQ(EncodageTexte("abc"), EncodageImport::Utf8);
  EXPECT_EQ(EncodageTexte("caf\xC3\xA9\n"), EncodageImport::Utf8);
  EXPECT_EQ(EncodageTexte("caf\xE9\n"), EncodageImport::Iso885915);
  // A byte that is no UTF-8 makes the whole file ISO-8859-15, unless the file also holds UTF-8
  // characters: then it mixes two encodings.
  EXPECT_EQ(EncodageTexte("caf\xE9\nd\xE9j\xE0\n"), EncodageImport::Iso885915);
  EXPECT_EQ(EncodageTexte("caf\xC3\xA9\ncaf\xE9"), EncodageImport::Mele);
  // The byte order mark says UTF-8, whatever follows.
  EXPECT_EQ(EncodageTexte("\xEF\xBB\xBF"
                          "caf\xE9"),
            EncodageImport::Utf8);
}

// ---- Movements ---------------------------------------------------------------------------------

// A file mixing UTF-8 and ISO-8859-15 (or CP1252) lines is read by no single encoding: each line
// holding a byte that is no UTF-8 is refused with its number, so that no label is stored garbled.
TEST(LectureFec, FilesMixingUtf8AndSingleBytesRefusedAtTheirFaultyLines) {
  const std::string mele =
      "Codage M\xEAl\xE9 : Octet Non UTF-8 dans un Fichier qui a aussi des Caract\xE8res UTF-8 "
      "(le Fichier doit \xEAtre d'un seul Codage)";
  // `ascii` keeps the default label: its bytes read the same in both encodings, so it can stand
  // beside either of the others without making the file mixed.
  Ligne utf8, cp1252, ascii;
  utf8.libelle = "R\xC3\xA9gl\xC3\xA9";
  cp1252.libelle = "R\xE9gl\xE9";
  struct Cas {
    const char* nom;
    std::string texte;
    std::vector<std::int32_t> lignes;  // the lines refused
    std::vector<std::string> valeurs;
  };
  const std::vector<Cas> cas = {
      {"utf-8 first",
       Fichier({utf8.Texte(), ascii.Texte(), cp1252.Texte()}),
       {4},
       {"Octet E9 en Position 61"}},
      {"cp1252 first",
       Fichier({cp1252.Texte(), utf8.Texte(), cp1252.Texte()}),
       {2, 4},
       {"Octet E9 en Position 61", "Octet E9 en Position 61"}},
      {"in the header",
       "JournalCode\tJournal\xE9\n" + utf8.Texte() + "\n",
       {1},
       {"Octet E9 en Position 20"}},
      {"byte order mark then cp1252",
       "\xEF\xBB\xBF" + Fichier({cp1252.Texte()}),
       {2},
       {"Octet E9 en Position 61"}},
  };
  for (const Cas& c : cas) {
    LectureImport l;
    // The file is refused; the lines read beside the faulty ones are never read as single bytes.
    for (const MouvementFec& m : Lit(c.texte, &l)) {
      // Taken as two single bytes, the UTF-8 letter C3 A9 would leave a C3 in the label; decoded,
      // it is the one byte E9.
      EXPECT_EQ(m.libelle.find('\xC3'), std::string::npos) << c.nom;
    }
    ASSERT_FALSE(l.Acceptee()) << c.nom;
    std::vector<std::int32_t> lignes;
    std::vector<std::string> valeurs;
    for (const IntegErreur& e : l.erreurs) {
      lignes.push_back(e.ligne);
      valeurs.push_back(e.valeur);
      // With a byte order mark the whole file is held to be UTF-8, not mixed, so the faulty line
      // is refused at the same byte but not under the mixed-encoding message.
      if (std::string(c.nom) != "byte order mark then cp1252") {
        EXPECT_EQ(e.message, mele) << c.nom;
      }
    }
    EXPECT_EQ(lignes, c.lignes) << c.nom;
    EXPECT_EQ(valeurs, c.valeurs) << c.nom;
  }
  // Wholly one or the other, the same file is read.
  for (const Ligne& seule : {utf8, cp1252}) {
    // The UTF-8 label and the single-byte one must both come out as the same CP1252 text, with E9
    // for the accented letter.
    LectureImport l;
    const std::vector<MouvementFec> m = Lit(Fichier({seule.Texte(), ascii.Texte()}), &l);
    EXPECT_TRUE(l.Acceptee());
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].libelle, "R\xE9gl\xE9");
  }
}

TEST(LectureFec, DebitAndCreditLayout) {
  Ligne credit;  // debit 0,00, credit 125,50
  credit.credit = "125,50";
  Ligne client;
  client.compte = "411";
  client.nom = "Clients";
  client.aux = "DUP001";
  client.auxNom = "Dupont SA";
  client.debit = "125,50";
  client.credit = "";
  Ligne vide;  // both empty: nothing
  vide.debit = vide.credit = "";
  LectureImport l;
  const std::vector<MouvementFec> m =
      Lit(Fichier({credit.Texte(), client.Texte(), vide.Texte()}), &l);
  ASSERT_TRUE(l.Acceptee());
  EXPECT_EQ(l.separateur, '\t');
  EXPECT_FALSE(l.montantSens);
  // The line with two empty amounts counts as an entry line though it gives no movement, hence
  // three entries for two movements.
  EXPECT_EQ(l.entrees, 3);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].ligne, 2);
  EXPECT_EQ(m[0].date, "15/03/2024");
  EXPECT_EQ(m[0].compte, "706");
  EXPECT_EQ(m[0].nomCompte, "Ventes de produits");
  EXPECT_EQ(m[0].sens, "C");
  // Amounts are whole cents: "125,50" is 12550. The totals of the reading, checked at the end, use
  // the same unit.
  EXPECT_EQ(m[0].centimes, 12550);
  EXPECT_EQ(m[0].piece, "F12");
  EXPECT_EQ(m[0].libelle, "Facture 12");
  EXPECT_EQ(m[0].libelleJournal, "VT Ventes");
  // An auxiliary account: the first three characters of the account, then the auxiliary one,
  // named after it.
  EXPECT_EQ(m[1].compte, "411DUP001");
  EXPECT_EQ(m[1].nomCompte, "Dupont SA");
  EXPECT_EQ(m[1].sens, "D");
  EXPECT_EQ(m[1].centimes, 12550);
  EXPECT_EQ(l.debit, 12550);
  EXPECT_EQ(l.credit, 12550);
}

TEST(LectureFec, AmountAndSenseLayoutAndSigns) {
  const std::string entete =
      "JournalCode|JournalLib|EcritureNum|EcritureDate|CompteNum|CompteLib|CompAuxNum|CompAuxLib|"
      "PieceRef|PieceDate|EcritureLib|Montant|Sens|EcritureLet|DateLet|ValidDate|Montantdevise|"
      "Idevise";
  // The sense may be a letter of either case or a signed 1, where "+1" is debit and "-1" credit. A
  // negative amount swaps the sense and is stored positive: "-35,00" with "D" gives "C" and 3500.
  // A single decimal counts as tenths, so "7,1" is 710.
  const struct {
    std::string montant, sens, attenduSens;
    std::int64_t centimes;
  } cas[] = {{"120,50", "D", "D", 12050}, {"120.50", "C", "C", 12050},
             {"7", "c", "C", 700},        {"7,1", "+1", "D", 710},
             {"7", "-1", "C", 700},       {"-35,00", "D", "C", 3500},  // a negative amount
             {"-35,00", "C", "D", 3500}};
  std::vector<std::string> lignes;
  for (const auto& c : cas) {
    Ligne x;
    // Both layouts have eighteen columns with the amounts in the same two places, so the debit
    // field carries Montant here and the credit field Sens.
    x.debit = c.montant;
    x.credit = c.sens;
    lignes.push_back(x.Texte('|'));
  }
  LectureImport l;
  const std::vector<MouvementFec> m = Lit(Fichier(lignes, entete), &l);
  // The text after << is evaluated only when the assertion fails, so erreurs[0] is not touched on
  // an accepted file, whose list of faults is empty.
  ASSERT_TRUE(l.Acceptee()) << l.erreurs[0].Texte();
  EXPECT_EQ(l.separateur, '|');
  EXPECT_TRUE(l.montantSens);
  // This must stop the test on a mismatch, since the loop below indexes both lists by the same
  // number.
  ASSERT_EQ(m.size(), std::size(cas));
  for (std::size_t i = 0; i < m.size(); ++i) {
    EXPECT_EQ(m[i].sens, cas[i].attenduSens) << i;
    EXPECT_EQ(m[i].centimes, cas[i].centimes) << i;
  }
  // A credit note written as a negative debit is a credit.
  Ligne avoir;
  avoir.debit = "-40,00";
  avoir.credit = "0,00";
  const std::vector<MouvementFec> a = Lit(Fichier({avoir.Texte()}));
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].sens, "C");
  EXPECT_EQ(a[0].centimes, 4000);
}

TEST(LectureFec, PipeAndTabFilesGiveTheSameMovements) {
  Ligne a, b;
  b.compte = "411";
  b.aux = "DUP001";
  b.debit = "120,50";
  b.credit = "0,00";
  b.libelle = "Prix [net], remise; \"x\"";
  std::string entetePipe = kEntete;
  // The column names hold no TAB themselves, so swapping each one changes the separator and
  // nothing else.
  for (char& c : entetePipe) c = c == '\t' ? '|' : c;
  const std::vector<MouvementFec> tab = Lit(Fichier({a.Texte(), b.Texte()}));
  const std::vector<MouvementFec> pipe = Lit(Fichier({a.Texte('|'), b.Texte('|')}, entetePipe));
  ASSERT_EQ(tab.size(), 2u);
  ASSERT_EQ(pipe.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(tab[i].compte, pipe[i].compte);
    EXPECT_EQ(tab[i].sens, pipe[i].sens);
    EXPECT_EQ(tab[i].centimes, pipe[i].centimes);
    EXPECT_EQ(tab[i].libelle, pipe[i].libelle);
  }
  // Brackets, commas and quotes of a label are text, not separators.
  EXPECT_EQ(tab[1].libelle, "Prix [net], remise; \"x\"");
  // In a file of "|" a TAB separates nothing: it is a blank of its text, never handed on.
  Ligne t;
  // Three TABs in three fields check three outcomes: inside the journal code and the label each
  // becomes one blank, and at the end of the account name it is trimmed away. Written with TAB as
  // separator, the same line would have 21 columns.
  t.jc = "VT\tX";
  t.libelle = "Facture\t12";
  t.nom = "Ventes\t";
  const std::vector<MouvementFec> m = Lit(Fichier({t.Texte('|')}, entetePipe));
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].libelle, "Facture 12");
  EXPECT_EQ(m[0].libelleJournal, "VT X Ventes");
  EXPECT_EQ(m[0].nomCompte, "Ventes");
}

TEST(LectureFec, Utf8AndIsoFilesGiveTheSameLabels) {
  Ligne u;
  u.libelle =
      "R\xC3\xA9gl\xC3\xA9 l\xE2\x80\x99\xC3\xA9"
      "ch\xC3\xA9"
      "ance \xE2\x82\xAC";
  u.jl = "Op\xC3\xA9rations";
  // This line holds the same texts in single bytes. ISO-8859-15 has no curly apostrophe, so a
  // straight one stands here, which is also what the UTF-8 one is decoded to. The euro is A4 here
  // and E2 82 AC above; both must end as 80.
  Ligne i = u;
  i.libelle =
      "R\xE9gl\xE9 l'\xE9"
      "ch\xE9"
      "ance \xA4";
  i.jl = "Op\xE9rations";
  const std::vector<MouvementFec> a = Lit(Fichier({u.Texte()}));
  const std::vector<MouvementFec> b = Lit(Fichier({i.Texte()}));
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(a[0].libelle,
            "R\xE9gl\xE9 l'\xE9"
            "ch\xE9"
            "ance \x80");
  EXPECT_EQ(b[0].libelle, a[0].libelle);
  EXPECT_EQ(a[0].libelleJournal, "VT Op\xE9rations");
  EXPECT_EQ(b[0].libelleJournal, a[0].libelleJournal);
}

TEST(LectureFec, TextsCutToTheirZones) {
  Ligne x;
  // Blanks are trimmed before the cut: were the two leading ones counted, 38 letters would be left
  // instead of 40.
  x.libelle = "  " + std::string(45, 'L') + "  ";
  // The cut at 40 characters keeps the blank after the 39 letters, so a second trim is needed
  // after it.
  x.nom = std::string(39, 'N') + " suite";
  x.piece = std::string(20, 'P');
  x.jl = std::string(50, 'J');
  const std::vector<MouvementFec> m = Lit(Fichier({x.Texte()}));
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].libelle, std::string(40, 'L'));
  EXPECT_EQ(m[0].nomCompte, std::string(39, 'N'));  // cut, then trimmed
  EXPECT_EQ(m[0].piece, std::string(15, 'P'));
  // Code, blank and name are joined first and then cut to 40: "VT " takes 3, which leaves 37
  // letters of the name.
  EXPECT_EQ(m[0].libelleJournal, "VT " + std::string(37, 'J'));
}

TEST(LectureFec, HeaderOnlyAndBlankLinesGiveNoMovement) {
  LectureImport l;
  // A line of nothing but blanks is skipped like an empty one, not refused for its number of
  // columns, and neither counts as an entry line.
  EXPECT_TRUE(Lit(Fichier({"", "   "}), &l).empty());
  EXPECT_TRUE(l.Acceptee());
  EXPECT_EQ(l.entrees, 0);
  // Without a line end after the last line.
  Ligne x;
  EXPECT_EQ(Lit(kEntete + "\n" + x.Texte()).size(), 1u);
}

TEST(LectureFec, EveryLineEndReadTheSame) {
  Ligne a, b, c;
  b.compte = "411";
  b.debit = "120,50";
  b.credit = "";
  c.libelle = "Facture 13";
  // "\r\r\n" must count as one line end, while two "\r" not followed by "\n" are two, with an
  // empty line between them. The empty line placed before the last entry tells the two apart.
  for (const char* fin : {"\n", "\r", "\r\n", "\r\r\n"}) {
    // PrintToString escapes the control characters, so a failure shows which line end was in use.
    SCOPED_TRACE(::testing::PrintToString(std::string(fin)));
    const std::string texte =
        kEntete + fin + a.Texte() + fin + b.Texte() + fin + "" + fin + c.Texte() + fin;
    LectureImport l;
    const std::vector<MouvementFec> m = Lit(texte, &l);
    ASSERT_TRUE(l.Acceptee()) << l.erreurs[0].Texte();
    EXPECT_EQ(l.lignes, 5);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[1].ligne, 3);
    EXPECT_EQ(m[1].compte, "411");
    EXPECT_EQ(m[2].ligne, 5);
    EXPECT_EQ(m[2].libelle, "Facture 13");
    EXPECT_EQ(m[2].centimes, 12050);
  }
  // Lines of about 512 bytes: their ends on either side of where the reading looks by blocks.
  Ligne longue;
  longue.nom.clear();
  // The length of the line with an empty account name. Padding the name with n - court letters
  // then makes the line exactly n bytes long, its line end not counted.
  const std::size_t court = longue.Texte().size();
  for (const char* fin : {"\r", "\r\n", "\r\r\n", "\n"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(fin)));
    std::string texte = kEntete + fin;
    // Lengths 505 to 518 give 14 lines, 15 with the header. The padded names are all far longer
    // than 40 letters, so each must come out cut to the same 40.
    for (std::size_t n = 505; n <= 518; ++n) {
      longue.nom = std::string(n - court, 'N');
      texte += longue.Texte() + fin;
    }
    LectureImport l;
    const std::vector<MouvementFec> m = Lit(texte, &l);
    ASSERT_TRUE(l.Acceptee()) << l.erreurs[0].Texte();
    EXPECT_EQ(l.lignes, 15);
    ASSERT_EQ(m.size(), 14u);
    for (const MouvementFec& x : m) EXPECT_EQ(x.nomCompte, std::string(40, 'N'));
  }
}

// ---- Entries ------------------------------------------------------------------------------------

std::vector<MouvementFec> LitEcritures(const std::string& texte, LectureImport* l = nullptr) {
  // Unlike Lit, the result is empty as soon as the file has a fault, because the movements are
  // handed on after all lines are read and the entries are found to balance.
  std::vector<MouvementFec> r;
  const LectureImport lu = LitFecEcritures(texte, [&](const MouvementFec& m) { r.push_back(m); });
  if (l != nullptr) *l = lu;
  return r;
}

TEST(LectureFec, EntriesHandedOnWholeInTheOrderOfTheirDates) {
  // Entries VT 1 (15/03), VT 2 and AC 1 (both 10/03, AC 1 first in the file), their lines apart.
  const auto ligne = [](std::string jc, std::string num, std::string date, std::string debit,
                        std::string credit) {
    // An entry is known by journal code and number together: VT 1 and AC 1 below are two entries
    // although they share the number 1.
    Ligne x;
    x.jc = jc;
    x.num = num;
    x.date = date;
    x.debit = debit;
    x.credit = credit;
    return x.Texte();
  };
  const std::string texte = Fichier({
      ligne("VT", "1", "20240315", "10,00", ""),  // 2
      ligne("AC", "1", "20240310", "", "7,00"),   // 3
      ligne("VT", "2", "20240310", "5,00", ""),   // 4
      ligne("VT", "1", "20240315", "", "4,00"),   // 5
      ligne("AC", "1", "20240310", "7,00", ""),   // 6
      ligne("VT", "2", "20240310", "", "5,00"),   // 7
      ligne("VT", "1", "20240315", "", "6,00"),   // 8
  });
  LectureImport l;
  const std::vector<MouvementFec> m = LitEcritures(texte, &l);
  ASSERT_TRUE(l.Acceptee()) << l.erreurs[0].Texte();
  std::vector<std::string> vus;
  for (const MouvementFec& x : m) {
    vus.push_back(x.journal + "-" + x.ecriture + ":" + std::to_string(x.ligne));
  }
  EXPECT_EQ(vus, (std::vector<std::string>{"AC-1:3", "AC-1:6", "VT-2:4", "VT-2:7", "VT-1:2",
                                           "VT-1:5", "VT-1:8"}));
  EXPECT_EQ(l.mouvements, 7);
  // Debits of 10,00, 7,00 and 5,00 make 2200 cents; credits of 7,00, 4,00, 5,00 and 6,00 make the
  // same.
  EXPECT_EQ(l.debit, 2200);
  EXPECT_EQ(l.credit, 2200);
  // The same movements as the reading in file order.
  std::vector<MouvementFec> parLigne = Lit(texte);
  ASSERT_EQ(parLigne.size(), m.size());
  for (const MouvementFec& x : m) {
    const MouvementFec& y = parLigne[static_cast<std::size_t>(x.ligne) - 2];
    EXPECT_EQ(x.date, y.date);
    EXPECT_EQ(x.sens, y.sens);
    EXPECT_EQ(x.centimes, y.centimes);
    EXPECT_EQ(x.debut, y.debut);
  }
}

TEST(LectureFec, AnEntryThatDoesNotBalanceRefusedAtItsFirstLine) {
  Ligne a, b, c, d;
  a.num = b.num = "1";
  c.num = d.num = "2";
  a.debit = "10,00";
  a.credit = "";
  b.credit = "10,00";
  c.debit = "10,00";
  c.credit = "";
  d.credit = "9,99";
  // Entry 2 apart; entry 1 balances.
  LectureImport l;
  EXPECT_TRUE(LitEcritures(Fichier({a.Texte(), c.Texte(), b.Texte(), d.Texte()}), &l).empty());
  ASSERT_EQ(l.erreurs.size(), 1u);
  EXPECT_EQ(l.erreurs[0].ligne, 3);
  EXPECT_EQ(l.erreurs[0].message, "Diff\xE9rence de Balance sur l'Ecriture 2 du Journal VT");
  EXPECT_EQ(l.erreurs[0].valeur, "0.01");
  // A fault of a line: the entries are not checked, nothing is handed on.
  d.date = "2024";
  EXPECT_TRUE(LitEcritures(Fichier({a.Texte(), c.Texte(), b.Texte(), d.Texte()}), &l).empty());
  ASSERT_EQ(l.erreurs.size(), 1u);
  EXPECT_EQ(l.erreurs[0].message, "Date Incorrecte (AAAAMMJJ)");
}

// Entries of two to four lines in three journals, their lines shuffled over the whole file
// (seed fixed), each entry's first line dated: read with the sort in memory and with runs of a
// few hundred bytes spilt to disk and merged in two rounds, the same movements in the same order.
TEST(LectureFec, EntriesSortedOnDiskAsInMemory) {
  // The expected order is worked out below from the lines as shuffled, so the test does not depend
  // on how a given library implements std::shuffle.
  std::mt19937 alea(20240315);
  std::vector<Ligne> lignes;
  for (int e = 0; e < 700; ++e) {
    Ligne x;
    // Three entries in a row share a number but fall in the journals VT, AT and BT, so code and
    // number together stay unique over the 700 entries.
    x.jc = std::string(1, "VAB"[e % 3]) + "T";
    x.num = std::to_string(e / 3 + 1);
    x.date = "202404" + std::to_string(10 + static_cast<int>(alea() % 20));
    const int n = 2 + static_cast<int>(alea() % 3);
    for (int i = 0; i < n; ++i) {
      // All lines but the last are debits of 1, 2 and so on, and the last one credits their sum so
      // that the entry balances: with n = 4, debits 1 + 2 + 3 against a credit of 4 * 3 / 2 = 6.
      x.debit = i + 1 < n ? std::to_string(i + 1) + ",00" : "";
      x.credit = i + 1 < n ? "" : std::to_string(n * (n - 1) / 2) + ",00";
      lignes.push_back(x);
    }
  }
  std::shuffle(lignes.begin(), lignes.end(), alea);
  std::vector<std::string> textes;
  for (const Ligne& x : lignes) textes.push_back(x.Texte());
  const std::string texte = Fichier(textes);
  const auto lit = [&](std::size_t borne) {
    // The bound stays in force after the call, so it is put back to 0 once the reading is done;
    // otherwise later tests would sort under it too.
    imports::BorneTriFec(borne);
    LectureImport l;
    std::vector<MouvementFec> m = LitEcritures(texte, &l);
    imports::BorneTriFec(0);
    // An ASSERT cannot stand here, since it returns without a value and this lambda returns the
    // movements.
    EXPECT_TRUE(l.Acceptee());
    return m;
  };
  const std::vector<MouvementFec> enMemoire = lit(0);
  const std::vector<MouvementFec> surDisque = lit(512);
  ASSERT_EQ(enMemoire.size(), lignes.size());
  ASSERT_EQ(surDisque.size(), lignes.size());
  // Each entry whole, the entries by the date of their first line, then that line.
  std::map<std::string, std::pair<std::string, std::int32_t>> premiere;
  for (std::size_t i = 0; i < lignes.size(); ++i) {
    // try_emplace leaves an existing key alone, so going through the lines in file order keeps the
    // date and line number of each entry's first line.
    premiere.try_emplace(lignes[i].jc + "\t" + lignes[i].num, lignes[i].date,
                         static_cast<std::int32_t>(i) + 2);
  }
  std::vector<std::int32_t> attendu(lignes.size());
  for (std::size_t i = 0; i < attendu.size(); ++i) attendu[i] = static_cast<std::int32_t>(i) + 2;
  // The key is the date of the entry, then its first line, then the line itself. Dates written
  // AAAAMMJJ sort as text in calendar order, and since no two entries share a first line, the
  // lines of one entry stay together.
  const auto cle = [&](std::int32_t n) {
    const Ligne& x = lignes[static_cast<std::size_t>(n) - 2];
    return std::make_pair(premiere.at(x.jc + "\t" + x.num), n);
  };
  std::sort(attendu.begin(), attendu.end(),
            [&](std::int32_t a, std::int32_t b) { return cle(a) < cle(b); });
  for (std::size_t i = 0; i < attendu.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(enMemoire[i].ligne, attendu[i]);
    EXPECT_EQ(surDisque[i].ligne, attendu[i]);
    EXPECT_EQ(surDisque[i].debut, enMemoire[i].debut);
    EXPECT_EQ(surDisque[i].centimes, enMemoire[i].centimes);
  }
}

// More entries out of balance than faults are kept, their numbers falling as their lines rise:
// the first ones by their first line kept, every one counted, with the sort in memory and on disk.
TEST(LectureFec, EveryEntryOutOfBalanceCountedTheFirstLinesKept) {
  // 300 more than the number kept, so that the cap is reached and the count must go on past it.
  constexpr int kEntrees = static_cast<int>(kErreursGardees) + 300;
  std::vector<std::string> textes;
  for (int e = 0; e < kEntrees; ++e) {
    Ligne x;
    // Each line is an entry of its own with a lone credit. As the numbers fall while the lines
    // rise, keeping the first faults met in order of entry number would keep the wrong ones.
    x.num = std::to_string(kEntrees - e);
    textes.push_back(x.Texte());
  }
  const std::string texte = Fichier(textes);
  for (const std::size_t borne : {std::size_t{0}, std::size_t{1024}}) {
    SCOPED_TRACE(borne);
    imports::BorneTriFec(borne);
    LectureImport l;
    EXPECT_TRUE(LitEcritures(texte, &l).empty());
    imports::BorneTriFec(0);
    EXPECT_EQ(l.nbErreurs, kEntrees);
    ASSERT_EQ(l.erreurs.size(), kErreursGardees);
    for (std::size_t i = 0; i < l.erreurs.size(); ++i) {
      EXPECT_EQ(l.erreurs[i].ligne, static_cast<std::int32_t>(i) + 2);
    }
    // The last fault kept must be that of textes[999], whose entry number is kEntrees - 999. The
    // literal 999 is kErreursGardees - 1 and has to change with it. The value is debit less
    // credit, so a lone credit of 120,50 gives -120.50.
    EXPECT_EQ(l.erreurs.back().message, "Diff\xE9rence de Balance sur l'Ecriture " +
                                            std::to_string(kEntrees - 999) + " du Journal VT");
    EXPECT_EQ(l.erreurs.back().valeur, "-120.50");
    std::string texteAttendu = textes[999];
    // A fault quotes its line with blanks in place of the TABs.
    std::replace(texteAttendu.begin(), texteAttendu.end(), '\t', ' ');
    EXPECT_EQ(l.erreurs.back().texte, texteAttendu);
  }
}

// ---- Hostile files ------------------------------------------------------------------------------

TEST(LectureFec, FaultyLinesRefusedWithTheirNumber) {
  auto avec = [](auto change) {
    Ligne x;
    change(x);
    return x.Texte();
  };
  // An empty message means that the wording is not compared, as for the amount of twenty digits.
  // The account limit applies to the joined number: "411" and "DUPONT00001" make 14 characters. In
  // "a|b\tc" just the TAB adds a column, giving 19. The zero byte follows the "a" at byte 60,
  // hence position 61.
  const struct {
    std::string ligne;
    std::string message;
    std::string valeur;
  } cas[] = {
      {avec([](Ligne& x) { x.date = "2024-03-15"; }), "Date Incorrecte (AAAAMMJJ)", "2024-03-15"},
      {avec([](Ligne& x) { x.date = "20240230"; }), "Date Incorrecte (AAAAMMJJ)", "20240230"},
      {avec([](Ligne& x) { x.credit = "12O,50"; }), "Montant Incorrect", "12O,50"},
      {avec([](Ligne& x) { x.credit = "1,234,50"; }), "Montant Incorrect", "1,234,50"},
      {avec([](Ligne& x) { x.credit = "120,505"; }), "Montant Incorrect", "120,505"},
      {avec([](Ligne& x) { x.credit = "12345678901234567890"; }), "", "12345678901234567890"},
      {avec([](Ligne& x) { x.debit = "1,00"; }),
       "D\xE9"
       "bit et Cr\xE9"
       "dit sur la M\xEAme Ligne",
       "1,00 / 120,50"},
      {avec([](Ligne& x) { x.compte = ""; }), "No de Compte Absent", ""},
      {avec([](Ligne& x) { x.compte = "41100000001"; }), "No de Compte de Plus de 10 Caract\xE8res",
       "41100000001"},
      {avec([](Ligne& x) {
         x.compte = "411";
         x.aux = "DUPONT00001";
       }),
       "No de Compte de Plus de 10 Caract\xE8res", "411DUPONT00001"},
      {"VT\tVentes\t1\t20240315\t706", "Nombre de Colonnes Incorrect", "5 au lieu de 18"},
      {avec([](Ligne& x) { x.libelle = "a|b\tc"; }), "Nombre de Colonnes Incorrect",
       "19 au lieu de 18"},
      {avec([](Ligne& x) { x.libelle = std::string("a\0b", 3); }),
       "Caract\xE8re de Contr\xF4le dans la Ligne", "Octet 00 en Position 61"},
  };
  for (const auto& c : cas) {
    Ligne bon;
    LectureImport l;
    std::vector<MouvementFec> m = Lit(Fichier({bon.Texte(), c.ligne, bon.Texte()}), &l);
    ASSERT_FALSE(l.Acceptee()) << c.ligne;
    ASSERT_EQ(l.erreurs.size(), 1u) << c.ligne;
    EXPECT_EQ(l.erreurs[0].ligne, 3) << c.ligne;
    if (!c.message.empty()) {
      EXPECT_EQ(l.erreurs[0].message, c.message) << c.ligne;
    }
    EXPECT_EQ(l.erreurs[0].valeur, c.valeur) << c.ligne;
    // A find of 0 means that the full text of the fault begins with this prefix and its line
    // number.
    EXPECT_EQ(l.erreurs[0].Texte().find("Erreur d'Int\xE9gration - Ligne No 3 - "), 0u);
  }
}

TEST(LectureFec, FilesThatAreNoEntriesFileRefusedAtTheirFirstLine) {
  Ligne x;
  const struct {
    std::string texte, message;
  } cas[] = {
      {"", "Fichier Vide : En-t\xEAte du Fichier des Ecritures Comptables Attendu"},
      {x.Texte() + "\n",
       "En-t\xEAte du Fichier des Ecritures Comptables Attendu : JournalCode en "
       "Premi\xE8re Colonne"},
      {"JournalCode;JournalLib\n",
       "En-t\xEAte du Fichier des Ecritures Comptables Attendu "
       "(Colonnes S\xE9par\xE9"
       "es par Tabulation ou |)"},
      {"JournalCode\tJournalLib\tEcritureNum\n", "En-t\xEAte Incomplet : 13 Colonnes au Moins"},
      {std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
       "Caract\xE8re Inconnu en ISO-8859-15 (le Fichier doit \xEAtre en UTF-8 ou en ISO-8859-15)"},
  };
  for (const auto& c : cas) {
    LectureImport l;
    EXPECT_TRUE(Lit(c.texte, &l).empty());
    // One fault even where the text runs over several lines: without a proper header the rest is
    // not read.
    ASSERT_EQ(l.erreurs.size(), 1u) << c.texte;
    EXPECT_EQ(l.erreurs[0].ligne, 1);
    EXPECT_EQ(l.erreurs[0].message, c.message);
  }
}

TEST(LectureFec, EveryFaultCountedTheFirstOnesKept) {
  Ligne x;
  x.date = "2024";
  std::string texte = kEntete + "\n";
  for (std::size_t i = 0; i < kErreursGardees + 10; ++i) texte += x.Texte() + "\n";
  LectureImport l;
  EXPECT_TRUE(Lit(texte, &l).empty());
  EXPECT_EQ(l.nbErreurs, static_cast<std::int32_t>(kErreursGardees + 10));
  EXPECT_EQ(l.erreurs.size(), kErreursGardees);
  EXPECT_EQ(l.erreurs.back().ligne, static_cast<std::int32_t>(kErreursGardees) + 1);
}

// Past what 16 bits count, to a line number of six digits. (The benchmark of the import reads a
// million lines: --lines=1000000.)
TEST(LectureFec, MoreLinesThanSixteenBitsCountWithOneFaultAtTheEnd) {
  Ligne x;
  // A short label and an empty account name, which is allowed, keep the text of 100,000 lines
  // small.
  x.libelle = "L";
  x.nom = "";
  const std::string bonne = x.Texte() + "\n";
  std::string texte = kEntete + "\n";
  texte.reserve(texte.size() + bonne.size() * 100'000 + 100);
  for (int i = 0; i < 99'999; ++i) texte += bonne;
  // Twenty digits are more than a 64-bit signed integer can hold, so the amount must be refused
  // rather than wrap round.
  x.credit = "99999999999999999999";  // 20 digits
  texte += x.Texte() + "\n";
  LectureImport l;
  std::int64_t vus = 0;
  // The movements are counted instead of gathered through Lit, which would store about a hundred
  // thousand of them.
  l = LitFecTexte(texte, [&](const MouvementFec&) { ++vus; });
  // The good lines have been handed on by the time the last one is refused, so a caller of
  // LitFecTexte must look at the result before keeping what it received.
  EXPECT_EQ(vus, 99'999);
  EXPECT_EQ(l.lignes, 100'001);
  ASSERT_EQ(l.nbErreurs, 1);
  EXPECT_EQ(l.erreurs[0].ligne, 100'001);
}

}  // namespace
}  // namespace ky::testing
