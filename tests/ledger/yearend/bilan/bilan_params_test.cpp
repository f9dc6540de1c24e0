// The balance-sheet parameter file read line by line, where it is looked for, the ranges of
// rubric codes, and the three files shipped for the standard chart of accounts.
#include <map>
#include <set>

#include "bilan_fixture.h"
#include "ledger/core/util/cg_amounts.h"
#include "platform/lists/BracketListService.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

using BilanParams = BilanTest;

// Flattens the parsed rubrics into one string, so a case can check order, fields and line numbers
// with a single comparison. A rubric reads {code,label,sense} with its ranges inside as
// [low..high,filter detail,title@line]. FRD drops the padding of the code and the title, but the
// sense, filter and detail keep their blanks: "{,,  [6..7,L ,@2]}" is a rubric with no code, no
// label and a blank sense, its range having filter L and a blank detail.
std::string Resume(const ParametresBilan& p) {
  std::string r;
  for (const RubriqueBilan& b : p.rubriques) {
    r += "{" + std::string(KyNbCh::FRD(b.code)) + "," + b.libelle + "," + b.sens;
    for (const PlageBilan& l : b.plages) {
      r += " [" + l.bas + ".." + l.haut + "," + l.filtre + l.detail + "," +
           std::string(KyNbCh::FRD(l.titre)) + "@" + std::to_string(l.ligne) + "]";
    }
    r += "}";
  }
  return r;
}

TEST_F(BilanParams, LinesBecomeRubricsAndRanges) {
  struct Cas {
    const char* quoi;
    std::vector<std::string> lignes;
    std::string attendu;
    // Most cases expect none; a skipped blank line counts for one.
    std::size_t anomalies = 0;
  };
  // The literal is cut after \x82 because a hex escape takes in all the hex digits that follow,
  // and the "e" of "evaluation" is one. The expected strings below are cut after \xE9 for the same
  // reason; they hold \xE9 where the input has \x82, so the reading must convert the label.
  const std::string ecarts =
      "Ecarts de r\x82"
      "evaluation";  // DOS "é"
  // The number after @ is the line's place in the input, counted from 1, and skipped lines count
  // too: FF is on the third line, after an empty one, and gives @3. A filter that is absent is
  // read as L, as the FC line that stops after its label shows.
  const std::vector<Cas> cas = {
      {"end line first: nothing", {".", LigneParam("AA", "X", 'D', "1", "1")}, ""},
      {"one rubric, its ranges on continuation lines",
       {LigneParam("DC", ecarts, 'C', "105", "105"), SuiteParam("107", "107", 'C', '*', "ECART"),
        LigneParam("DD", "Reserve", 'C', "1061", ""), "."},
       "{DC,Ecarts de r\xE9"
       "evaluation,C [105..105,L ,@1] [107..107,C*,ECART@2]}"
       "{DD,Reserve,C [1061..,L ,@3]}"},
      {"a line stopping early reads blanks; a short blank line is no range",
       {"FC        Ventes", "", LigneParam("FF", "Prod", 'C', "70", "70")},
       "{FC,Ventes,  [..,L ,@1]}{FF,Prod,C [70..70,L ,@3]}",
       1},
      {"a point elsewhere than column 1 is an ordinary line",
       {LigneParam("A.", "Point", 'D', "1.", "2")},
       "{A.,Point,D [1...2,L ,@1]}"},
      {"lower case is read as written",
       {LigneParam("X", "x", 'd', "4", "4", 'l')},
       "{X,x,d [4..4,l ,@1]}"},
      {"a blank first line is skipped: the next line opens the first rubric",
       {std::string(85, ' '), SuiteParam("6", "7")},
       "{,,  [6..7,L ,@2]}",
       1},
      {"a filter alone on a blank line is a range of every account",
       {LigneParam("HL", "Tout", 'C', "", ""), SuiteParam("", "", 'D')},
       "{HL,Tout,C [..,L ,@1] [..,D ,@2]}"},
  };
  for (const Cas& c : cas) {
    const ParametresBilan p = LitParametresBilan(c.lignes);
    EXPECT_EQ(Resume(p), c.attendu) << c.quoi;
    EXPECT_EQ(p.anomalies.size(), c.anomalies) << c.quoi;
  }
}

TEST_F(BilanParams, ABlankLineIsSkippedAndRecorded) {
  Parametres({LigneParam("BX", "Clients", 'D', "411", "411"), "", SuiteParam("416", "416"), "."});
  const ParametresBilan p = Lus();
  EXPECT_EQ(Resume(p), "{BX,Clients,D [411..411,L ,@1] [416..416,L ,@3]}");
  EXPECT_EQ(Occurrences(Anomalies(),
                        "Ligne 2 du Fichier Param\xE8tre du Bilan Vide : Ignor\xE9"
                        "e"),
            1);
}

TEST_F(BilanParams, TheFileIsNamedNeverReachedByAPath) {
  std::filesystem::create_directories(Dir() / "Syst");
  // SYST.DAT exists only under Syst, while BOTH.DAT is in both folders, so the folder of the path
  // found tells which one was searched first. The lone end line is enough content, as only the
  // lookup is tested.
  std::ofstream(Dir() / "Syst" / "SYST.DAT") << ".\r\n";
  std::ofstream(Dir() / "BOTH.DAT") << ".\r\n";
  std::ofstream(Dir() / "Syst" / "BOTH.DAT") << ".\r\n";
  struct Cas {
    std::string nom;
    std::string chemin;  // "" when refused
    std::string message;
  };
  // Three kinds of refusal, each with its own message: a well-formed name that is not found, a
  // name holding a separator, ".." or a tab, which is incorrect as a name, and a blank one, which
  // counts as not filled in. Trailing blanks do not prevent a match.
  const std::vector<Cas> cas = {
      {"SYST.DAT", (Dir() / "Syst" / "SYST.DAT").string(), ""},
      {"both.dat  ", (Dir() / "both.dat").string(), ""},  // the data folder first
      {"MANQUE.DAT", "", "Fichier Param\xE8tre du Bilan MANQUE.DAT Introuvable"},
      {"../01/x.DAT", "", "Nom du Fichier Param\xE8tre du Bilan Incorrect : ../01/x.DAT"},
      {"..", "", "Nom du Fichier Param\xE8tre du Bilan Incorrect : .."},
      {"A\\B", "", "Nom du Fichier Param\xE8tre du Bilan Incorrect : A\\B"},
      {"A\tB", "", "Nom du Fichier Param\xE8tre du Bilan Incorrect : A\tB"},
      {"   ", "", "Fichier Param\xE8tre du Bilan non Renseign\xE9 dans les Param\xE8tres CG"},
  };
  for (const Cas& c : cas) {
    std::string chemin, message;
    EXPECT_EQ(CheminParametresBilan(c.nom, chemin, message), !c.chemin.empty()) << c.nom;
    // Names resolve whatever their case: the path found opens the file.
    if (!c.chemin.empty()) {
      EXPECT_TRUE(RecordFileService().ExisteFichier(chemin)) << c.nom;
      // Only the folders are compared: the file name in the path may differ in case from the one
      // on disk.
      EXPECT_EQ(fs::path(chemin).parent_path(), fs::path(c.chemin).parent_path()) << c.nom;
    } else {
      EXPECT_EQ(message, c.message) << c.nom;
    }
  }
}

TEST_F(BilanParams, CodeRangesExpandBySuccessorsAndNeverLoop) {
  BracketListService l;
  std::string liste;
  // With false, an empty element follows each code: DS to DZ and EA, EB make 10 codes, hence 20
  // elements. The angle brackets below make the empty ones visible.
  ListeRubBil("DS", "EB", false, liste);
  EXPECT_EQ(l.NbListe(liste), 20);
  std::string codes;
  for (std::int32_t i = 1; i <= l.NbListe(liste); ++i) codes += "<" + l.ProList(liste, i) + ">";
  EXPECT_EQ(codes, "<DS><><DT><><DU><><DV><><DW><><DX><><DY><><DZ><><EA><><EB><>");
  // With true the codes follow one another without gaps: AB to AZ are 25, BA to BI are 9, hence
  // 34, and the step from AZ to BA falls between elements 25 and 26. The list still holds the
  // previous 20 elements on entry, and they must not remain.
  ListeRubBil("AB", "BI", true, liste);
  EXPECT_EQ(l.NbListe(liste), 34);
  EXPECT_EQ(l.ProList(liste, 25), "AZ");
  EXPECT_EQ(l.ProList(liste, 26), "BA");
  liste = "[]";
  PlageRub("FS", "GE", liste);
  EXPECT_EQ(liste, "[FS,FT,FU,FV,FW,FX,FY,FZ,GA,GB,GC,GD,GE]");
  // A high code that the successors of the low one never reach: they stop where the code has
  // no successor instead of starting again from the lowest.
  liste = "[]";
  PlageRub("ZX", "ZZ~", liste);
  EXPECT_EQ(liste, "[ZX,ZY,ZZ]");
  // The stop must also leave a trace, recorded a single time, naming the last code reached.
  EXPECT_EQ(Occurrences(Anomalies(), "Pas de Successeur \xE0 ZZ"), 1);
}

// ---- The files shipped for the standard chart -----------------------------------------------

// Every code the rubric computation and the editions read.
std::set<std::string> CodesLus() {
  // Codes outside the ranges below are listed one by one. The ranges go through PlageRub, so they
  // follow the same successor rule as the test above, and the set absorbs a code met twice.
  std::set<std::string> codes = {"AA", "CF", "CH", "CL",     "CM",       "CN",      "ED",    "GH",
                                 "GI", "HJ", "HK", "SIGEPS", "SIGPNPLT", "SIGAACE", "SIGAP", "FC",
                                 "FF", "FI", "DM", "DN",     "DP",       "DQ"};
  BracketListService l;
  for (const auto& [de, a] : std::vector<std::pair<std::string, std::string>>{{"AB", "BI"},
                                                                              {"BL", "CE"},
                                                                              {"DA", "DK"},
                                                                              {"DS", "EB"},
                                                                              {"FM", "FQ"},
                                                                              {"FS", "GE"},
                                                                              {"GJ", "GO"},
                                                                              {"GQ", "GT"},
                                                                              {"HA", "HC"},
                                                                              {"HE", "HG"}}) {
    std::string liste = "[]";
    PlageRub(de, a, liste);
    for (std::int32_t i = 1; i <= l.NbListe(liste); ++i) codes.insert(l.ProList(liste, i));
  }
  return codes;
}

// The ranges of the rubric that hold an account, balance in sense s.
int Places(const RubriqueBilan& r, const std::string& compte, char s) {
  // Counts ranges instead of answering yes or no, so two overlapping ranges within one rubric give
  // 2 and fail the "exactly one" check. Filter L takes either balance; another filter must equal
  // the sense asked for.
  int n = 0;
  for (const PlageBilan& p : r.plages) {
    if ((p.filtre == 'L' || p.filtre == s) && AppartBornes(compte, p.bas, p.haut)) ++n;
  }
  return n;
}

TEST_F(BilanParams, ShippedFilesPlaceEveryAccountOnce) {
  const std::set<std::string> lus = CodesLus();
  for (const char* nom : {"BILAN.DAT", "BILAN.GA", "BILAN.GC"}) {
    SCOPED_TRACE(nom);
    std::vector<std::string> lignes;
    {
      // Binary mode keeps the carriage returns on platforms that would translate them, since the
      // next check requires one at the end of each line. It is then removed before parsing.
      std::ifstream in(SourceDir() / "Fich" / nom, std::ios::binary);
      for (std::string l; std::getline(in, l);) {
        ASSERT_TRUE(!l.empty() && l.back() == '\r');  // DOS lines
        l.pop_back();
        lignes.push_back(l);
      }
    }
    const ParametresBilan p = LitParametresBilan(lignes);
    EXPECT_TRUE(p.anomalies.empty());
    // The pointers refer to elements of p.rubriques, so p must outlive this map and stay unchanged
    // while it is in use.
    std::map<std::string, const RubriqueBilan*> parCode;
    for (const RubriqueBilan& r : p.rubriques) {
      const std::string code(KyNbCh::FRD(r.code));
      // emplace keeps the first rubric when a code comes back and reports false, which is how a
      // duplicate is detected.
      EXPECT_TRUE(parCode.emplace(code, &r).second) << "defined twice: " << code;
      EXPECT_TRUE(r.sens == 'D' || r.sens == 'C') << code;
      for (const PlageBilan& pl : r.plages) {
        EXPECT_FALSE(KyNbCh::SupChn(pl.bas, pl.haut)) << code << " " << pl.bas;
      }
    }
    for (const std::string& c : lus) EXPECT_TRUE(parCode.count(c)) << "missing: " << c;
    // Each account of classes 1 to 7 of four digits or more, whichever its balance, in exactly
    // one rubric of the balance sheet or of the income statement; the management balances'
    // parts split two rubrics of the income statement.
    auto places = [&](const std::string& code, const std::string& compte, char s) {
      // at() throws if the code is absent, so the six rubrics compared below must exist in the
      // file; the check on missing codes just before does not stop the test.
      return Places(*parCode.at(code), compte, s);
    };
    for (int racine = 1000; racine <= 7999; ++racine) {
      // Root 1000 gives account 100000 and root 7999 gives 799900: six-digit accounts, one for
      // each four-digit root.
      const std::string compte = std::to_string(racine) + "00";
      for (char s : {'D', 'C'}) {
        int n = 0;
        std::string ou;
        for (const auto& [code, r] : parCode) {
          // The longer SIG codes are left out because they take again accounts already held by FW
          // and FQ, which would bring the count to 2.
          if (code.size() != 2) continue;
          const int k = Places(*r, compte, s);
          n += k;
          if (k > 0) ou += " " + code;
        }
        // 0 means the account would be lost from the statements, 2 or more that it would be
        // counted again; the message lists the rubrics that took it.
        EXPECT_EQ(n, 1) << compte << " " << s << ":" << ou;
        // As an account falls in FW once at most, equal counts mean that it belongs to exactly one
        // of the two parts when FW holds it, and to neither otherwise. The next check does the
        // same for FQ.
        EXPECT_EQ(places("SIGEPS", compte, s) + places("SIGAACE", compte, s),
                  places("FW", compte, s))
            << compte;
        EXPECT_EQ(places("SIGPNPLT", compte, s) + places("SIGAP", compte, s),
                  places("FQ", compte, s))
            << compte;
      }
    }
  }
  // Looked at once, after all the files: none of the calls to AppartBornes made through Places may
  // have recorded an anomaly under that name.
  EXPECT_EQ(Anomalies().find("APPARTBORNES"), std::string::npos);
}

}  // namespace
}  // namespace ky::testing
