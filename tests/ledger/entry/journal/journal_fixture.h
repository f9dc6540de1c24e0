// Company 01 for journal entry on the in-memory screen with scripted keys: exercise 2024 closed
// up to 31/12/2023, parameters in francs without analytics, a chart with its title accounts, the
// nature FA and the sales journal VT (column 1 free on 411, column 2 fixed on 706000, column 3
// fixed on 445710 with the formula "COL2 * 0.196"). Helpers read movements, accounts and monthly
// totals back from the files.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ledger/buffer/cg_buffer.h"
#include "ledger/core/chart/cg_chart_fixture.h"
#include "ledger/core/journals/cg_journals.h"
#include "ledger/core/params/cg_params.h"
#include "ledger/entry/journal/hooks.h"
#include "ledger/entry/journal/journal.h"
#include "ledger/entry/journal/journal_fields.h"
#include "ledger/posting/engine/posting.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/numtext/KyNbCh.h"

namespace ky::testing {

// The codes follow 111 plus the key number, so F3 is 114 and F12 is 123.
inline constexpr int kF3 = 114, kF4 = 115, kF9 = 120, kF11 = 122, kF12 = 123;

// The record builders fill the one shared buffer behind Data() and then call Cree, so each of them
// blanks its file's part first; otherwise fields of the previous record would leak into the new
// one.
class JournalEntryTest : public ChartScreenTest {
 protected:
  // The order matters: the base set-up comes first, then the screen and company, then the
  // parameters, the accounts and finally the journal whose columns name those accounts.
  void SetUp() override {
    ChartScreenTest::SetUp();
    Screen(100, 40);
    DateService ds;
    kd.Dat() = "15/03/2024";
    kd.Entreprise("01", "ESSAI", "01/01/2024", "31/12/2024", "31/12/2023",
                  ds.DateTexteNo("01/01/2024"), ds.DateTexteNo("31/12/2024"),
                  ds.DateTexteNo("31/12/2023"), "", "");
    CgInterrupteurs().GestionAna = false;
    // Hooks, fields and entry state are reached through accessors rather than held here, so they
    // are reset for each test to keep one test's changes out of the next.
    Hooks() = SaisieHooks{};
    Champs() = ChampsDeBase();
    Etat() = EtatSaisie{};
    VarMvt() = VariablesMvt{};
    // Answers yes whatever the message, so a confirmation needs no key in the script.
    SetConfirmeRemplacementTamp([](const std::string&) { return true; });
    Parametres("F");
    Plan();
    Ventes();
  }
  void TearDown() override {
    SetConfirmeRemplacementTamp({});
    Hooks() = SaisieHooks{};
    ChartScreenTest::TearDown();
  }

  // The sales journal up to its amount field: column 1, account 411000, 15/03/2024, piece F001.
  void JusquAuMontant(const std::string& compte = "411000") {
    // Only queues keys; nothing is processed until RunEntry, so a test adds the amount and later
    // keys after this call.
    Field("VT");
    scripted->Key(kEnter);
    Field(compte);
    Field("15032024");
    Enters(2);
    Field("F001");
  }

  // A scripted screen of another size.
  void Screen(int columns, int rows) {
    // The raw pointer is taken before the move, because Display owns the screen afterwards. The
    // three aliases stay valid only until another screen is installed, and kyp is looked up again
    // so that kd points into the new main window.
    auto s = std::make_unique<WatchingScreen>(columns, rows);
    watching = s.get();
    Display::Get().Install(std::move(s));
    screen = scripted = watching;
    rows_ = rows;
    kyp = Display::Get().MainWindow()->Find("KyP");
    kd.KyF() = kyp;
  }

  // Can be called again in a test to change the currency: an existing record for company 01 is
  // deleted before the new one is created.
  void Parametres(const std::string& monnaie) {
    CgData& d = Data();
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::Parcg), "01", d.NF(CgFile::Parcg), trouve);
    if (trouve) d.Supprime(CgFile::Parcg, RecordFileService().LocFich(d.NF(CgFile::Parcg)));
    d.Blank(CgFile::Parcg);
    d.buf.CEPARCG = "01";
    d.buf.ANA = "N";
    d.buf.BUD = "N";
    d.buf.FICPARBIL = Fit("BILAN.DAT", 12);
    d.buf.REGASS = "N";
    d.buf.MONNAIECG = Fit(monnaie, 6);
    d.buf.LetPiece = d.buf.LetEchVal = d.buf.LetSoldeNul = d.buf.LetMtIdent = d.buf.LetMtEgalSolde =
        "O";
    d.Cree(CgFile::Parcg);
  }

  void Plan() {
    // Each title comes after its shorter prefixes, as 4, 44, 445 and 4457 do for the detail
    // account 445710.
    for (const char* t : {"4", "41", "411", "44", "445", "4457", "7", "70", "706", "6", "60", "607",
                          "5", "51", "512", "40", "401"}) {
      Comptes().Account(t, true);
    }
    for (const char* c : {"411000", "706000", "445710", "401000", "607000", "512000"}) {
      Comptes().Account(c, false);
    }
  }

  // The options string is positional, one character each for COLCENT, SOLD, SEV, LIBCOMPL, COLAUTO
  // and COLETTRABLE: "NONNNN" sets only SOLD. Pass all six, since substr throws when the string
  // has fewer than five.
  std::int32_t Colonne(const std::string& code, const std::string& col, bool libre,
                       const std::string& compte, const std::string& scol,
                       const std::string& formule = "", const std::string& bornes = "[]",
                       const std::string& options = "NNNNNN") {
    CgData& d = Data();
    d.Blank(CgFile::Jac);
    d.buf.CODJAC = Fit(code, 6);
    d.buf.NOCOL = KyNbCh::FCD(col, 2);
    d.buf.COLIB = libre ? "O" : "N";
    d.buf.NOMCOLIB = Fit(libre ? "CLIENTS" : "", 30);
    d.buf.LBORNESJAC = Fit(bornes, 40);
    d.buf.NCJAC = Fit(compte, 10);
    d.buf.COLCENT = options.substr(0, 1);
    d.buf.SCOL = scol;
    d.buf.SOLD = options.substr(1, 1);
    d.buf.SEV = options.substr(2, 1);
    d.buf.LIBCOMPL = options.substr(3, 1);
    d.buf.COLAUTO = options.substr(4, 1);
    d.buf.COLETTRABLE = options.substr(5, 1);
    d.buf.FORMT = Fit(formule, 100);
    return d.Cree(CgFile::Jac);
  }

  // An empty nature stores "N" in NATDOCJA and a blank code; otherwise the journal is tied to that
  // nature.
  void Journal(const std::string& code, const std::string& lordcol, const std::string& nature,
               const std::string& va = "O") {
    CgData& d = Data();
    d.Blank(CgFile::Ja);
    d.buf.CODJA = Fit(code, 6);
    d.buf.NOMJA = Fit(code == "VT" ? "VENTES" : "JOURNAL " + code, 40);
    d.buf.VA = va;
    d.buf.NBPIECES = "1";
    d.buf.LNPINC = Fit("[1]", 7);
    d.buf.LORDCOL = Fit(lordcol, 60);
    d.buf.NATDOCJA = nature.empty() ? "N" : "O";
    d.buf.CODNATDOCJA = Fit(nature, 6);
    d.buf.JALTRES = "N";
    d.buf.DOUBLON = "N";
    d.Cree(CgFile::Ja);
  }

  void Ventes() {
    CgData& d = Data();
    d.Blank(CgFile::DOCG);
    d.buf.CODOCG = Fit("FA", 6);
    d.buf.NOMDOCG = Fit("FACTURE", 30);
    d.buf.SENSDOCG = "N";
    d.buf.ECHDOCNBJ = "   ";
    d.buf.ECHDOCMODE = "  ";
    d.buf.ECHDOCLE = "  ";
    d.buf.ECHDOCJA = "  ";
    d.Cree(CgFile::DOCG);
    Journal("VT", "[1,2,3]", "FA");
    // Column 1 carries no account of its own, only the bounds 411 to 411. With 1000 in column 2,
    // the formula gives 196 in column 3, which balances a debit of 1196.
    Colonne("VT", "1", true, "", "D", "", "[[411,411]]");
    Colonne("VT", "2", false, "706000", "C");
    Colonne("VT", "3", false, "445710", "C", "COL2 * 0.196");
  }

  // Runs the program until it ends or the script runs out.
  void RunEntry() {
    // Both flags may remain set from an earlier run, so clearing them lets a test run the entry
    // more than once.
    kd.AbandonSaisie() = false;
    scripted->ran_out = false;
    EntEcriture(Data());
  }

  // Movement records of journal `code` in order number then movement number order.
  std::vector<std::string> Mouvements(const std::string& code = "VT") {
    std::vector<std::string> r;
    std::string list;
    // The code is padded to 6 as in the stored journal code. The list holds record numbers that
    // PreList takes off one by one until none is left; a journal without movements gives an empty
    // vector.
    KyBa().ListeHomonymeCle(Data().NBa(CgIndex::Ecrno), Fit(code, 6), list, false);
    BracketListService bl;
    while (bl.NbListe(list) > 0) r.push_back(Stored(CgFile::Ecrit, std::stoi(bl.PreList(list))));
    return r;
  }
  std::optional<CgBuffers> CompteLu(const std::string& n) { return Compte(n); }
  // The account must exist, as the optional is dereferenced unchecked; CompteLu suits a test where
  // it may be absent.
  double Solde(const std::string& n) { return KyNbCh::CVD(Compte(n)->SOLDEPC); }
  // Monthly totals of an account (blank analytic code): debit and credit.
  std::pair<double, double> Mois(const std::string& n, const std::string& an,
                                 const std::string& mois) {
    std::int32_t e = 0;
    std::int16_t status = 0;
    // Year and month enter the key unpadded, so pass them at full width. A result of -1 for both
    // totals means no record, as distinct from totals of zero.
    KyBa().Lect(Data().NBa(CgIndex::Pcm), Fit(n, 10) + an + mois + "  ", e, status);
    if (status != 0) return {-1, -1};
    Data().Lire(CgFile::Pcm, e);
    return {KyNbCh::CVD(Data().buf.DEBITPCM), KyNbCh::CVD(Data().buf.CREDITPCM)};
  }

  std::string Anomalies() {
    // A file that cannot be opened gives an empty string, just like an empty one.
    std::ifstream in(SystemFileService().CheminAnomalies());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Whether a row of the screen shows `text`, and the row where it is (-1).
  int RowOf(const std::string& text) {
    // Refreshing first brings the rows up to date. The topmost match wins, and the comparison is
    // byte for byte, so accented text must use the screen's encoding.
    Display::Get().Refresh();
    for (int r = 0; r < rows_; ++r) {
      if (screen->RowBytes(r).find(text) != std::string::npos) return r;
    }
    return -1;
  }
  std::string Screen() {
    Display::Get().Refresh();
    std::string all;
    for (int r = 0; r < rows_; ++r) all += screen->RowBytes(r) + "\n";
    return all;
  }

  // Set by Screen(columns, rows) so that the row loops stay within the installed screen.
  int rows_ = 40;
};

}  // namespace ky::testing
