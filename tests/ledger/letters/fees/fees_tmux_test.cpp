// The fee calls in the ledger program on a real pseudo-terminal: the chart and the journal COT
// written into company 01's files between two runs; then, from the menu, two VAT codes and two
// tariffs typed (each program printing its listing on "PDF (fichier)" as it ends), the tariff
// lists of two customers typed through their address screen, the call of the accounts 411 with
// the integration chained, and a second call that posts nothing. The movements posted are read
// back from the files: every line as worked out by hand, VAT to the cent, each entry balanced
// and every kept total agreeing with the movements; the listings are read back from their PDF.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ledger/consult/checks/checks.h"
#include "ledger/core/CgData.h"
#include "platform/base/text_fit.h"
#include "platform/records/RecordFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_ledger_records.h"
#include "support/cg_movement_totals.h"
#include "support/ledger_tmux.h"
#include "support/pdf_text.h"

namespace {

namespace fs = std::filesystem;
using namespace ky;

// A PDF's text with its blanks and frame bars taken out, line by line.
std::vector<std::string> Compact(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  for (char ch : text + "\n") {
    if (ch == '\n') {
      out.push_back(line);
      line.clear();
    } else if (ch != ' ' && ch != '|') {
      line += ch;
    }
  }
  return out;
}
bool Has(const std::vector<std::string>& lines, const std::string& compact) {
  return std::find(lines.begin(), lines.end(), compact) != lines.end();
}

class FeesTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kyfees"; }

  // The chart (two customers, the VAT and revenue accounts under their titles) and the journal
  // COT with its customer, VAT and revenue columns, written while the program is not running.
  void Chart() {
    ky::testing::LedgerFiles f = Files();
    CgData& d = f.d();
    for (const char* t : {"4", "41", "44", "7", "70"}) ky::testing::NouveauCompte(d, t, true);
    for (const char* a : {"445710", "445711", "706000", "706100"}) {
      ky::testing::NouveauCompte(d, a, false);
    }
    for (const auto& [number, name] :
         {std::pair{"411DUP", "DUPONT SA"}, std::pair{"411MAR", "MARTIN"}}) {
      ky::testing::NouveauCompte(d, number, false, true);
      d.buf.NOMPC = ky::testing::Fit(name, 40);
      d.ModifieEnPlace(CgFile::Pc, RecordFileService().LocFich(d.NF(CgFile::Pc)));
    }
    ky::testing::NouveauJournal(d, "COT");
    for (const char* c : {" 1", " 2", " 3"}) ky::testing::NouvelleColonne(d, "COT", c, false);
  }

  // Every movement of the ledger in record order, "<journal> <column> <account> <sense>
  // <amount>"; and the faults the ledger's checks and the movements find in the kept figures.
  std::vector<std::string> Movements() {
    ky::testing::LedgerFiles f = Files();
    CgData& d = f.d();
    std::vector<std::string> out;
    const std::int32_t n = RecordFileService().NbEnr(d.NF(CgFile::Ecrit));
    for (std::int32_t e = 1; e <= n; ++e) {
      d.Lire(CgFile::Ecrit, e);
      if (d.buf.JALM.rfind("*", 0) == 0) continue;  // a deleted record
      std::string amount;
      KyNbCh::ChaiNum(KyNbCh::CVD(d.buf.MTM), 2, amount);
      out.push_back(TrimEnd(d.buf.CODJAM) + d.buf.NOCOLM + " " + TrimEnd(d.buf.NCM) + " " +
                    d.buf.SENSM + " " + amount);
    }
    return out;
  }
  std::string Faults() {
    ky::testing::LedgerFiles f = Files();
    return VerifieEcritures(f.d(), true).fault + VerifieTotauxMensuels(f.d()).fault +
           ky::testing::EcartsAuxMouvements(f.d());
  }

  // The field of `label` emptied once the caret waits on it (Delete from its start, sent again
  // until its line shows nothing after the label), then `text` typed. Keys that come before the
  // field waits are dropped, and the amount of a new record is drawn only as its field waits:
  // a line that looks empty before then proves nothing.
  void Retype(const std::string& label, const std::string& text, int width) {
    ASSERT_TRUE(CaretOn(label)) << last_;
    std::string keys = "DC";
    for (int i = 1; i < width; ++i) keys += " DC";
    ASSERT_TRUE(SendUntilDone(keys, [&] {
      last_ = Capture();
      const std::size_t at = last_.find(label);
      if (at == std::string::npos) return false;
      const std::size_t from = at + label.size();
      return Trim(last_.substr(from, last_.find('\n', from) - from)).empty();
    })) << last_;
    Type(text);
  }
  // Leaving a program that prints as it ends: its report on the printer, the PDF pseudo-printer
  // (the only one here), then back to the menu. The text of the new document.
  std::string Printed() {
    std::vector<fs::path> before;
    if (fs::exists(Company() / "Editions")) {
      for (const auto& e : fs::directory_iterator(Company() / "Editions"))
        before.push_back(e.path());
    }
    EXPECT_NO_FATAL_FAILURE(ChooseOutput(true));
    EXPECT_TRUE(WaitFor("PDF (fichier)")) << last_;
    EXPECT_TRUE(Key("Enter", kSavedInAFile)) << last_;  // where the document was written
    EXPECT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
    for (const auto& e : fs::directory_iterator(Company() / "Editions")) {
      if (std::find(before.begin(), before.end(), e.path()) == before.end()) {
        return ky::testing::PdfText(e.path().string());
      }
    }
    ADD_FAILURE() << "no new document";
    return "";
  }
  // The tariff list of `account` through its address screen: the address written (F1), then
  // the tariffs of `lines` ticked in the selection that follows.
  void TariffList(const std::string& account, const std::string& lines) {
    ASSERT_TRUE(WaitFor("TARIFS D'UN COMPTE - Ecran Initial")) << last_;
    ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
    ASSERT_TRUE(CaretOn("NO OU NOM DU COMPTE")) << last_;
    Type(account);
    Send("Enter");
    ASSERT_TRUE(CaretOn("CODE ADRESSE")) << last_;
    Type("FAC");
    ASSERT_TRUE(Key("Enter", "Cr\u00e9ation")) << last_;
    ASSERT_TRUE(CaretOn("RAISON SOCIALE")) << last_;
    Send("Enter");  // the account's name as the company name
    ASSERT_TRUE(CaretOn("ADRESSE (Bat")) << last_;
    Type("1 rue de la Gare");
    ASSERT_TRUE(Key("F1", "SELECTION DES PRESTATIONS : " + account)) << last_;
    ASSERT_TRUE(WaitFor("No S\u00e9lect/D\u00e9select")) << last_;
    Type(lines);
    Send("Enter");
    ASSERT_TRUE(SendUntil("Enter", "TARIFS D'UN COMPTE - Ecran Initial")) << last_;
  }
  // The call of the accounts 411 on the date proposed, in the journal COT proposed; the
  // message that ends it, then the integration chained, up to what it says of the buffer.
  void Call(const std::string& said, const std::string& posted) {
    ASSERT_TRUE(SendUntil("A C Enter", "CALCUL DES COTISATIONS")) << last_;
    ASSERT_TRUE(WaitFor("Fl\u00e8che en Haut Retour au Menu")) << last_;
    ASSERT_TRUE(CaretOn("DATE DU CALCUL")) << last_;
    Send("Enter");  // the date proposed
    ASSERT_TRUE(WaitFor("F8 Consultation")) << last_;
    ASSERT_TRUE(CaretOn("CODE DU JOURNAL")) << last_;
    Send("Enter");  // COT proposed: its three columns exist
    ASSERT_TRUE(WaitFor("Racine")) << last_;
    // The cells of the ranges' line, each told by the message under the grid as it waits.
    for (const auto& [said_under, v] :
         {std::pair{"Racine de D\u00e9but - ", "411"}, std::pair{"Racine de Fin - ", "411"},
          std::pair{"Edition : C Ordre des Nos", "C"}}) {
      ASSERT_TRUE(WaitFor(said_under)) << last_;
      Type(v);
      Send("Enter");
    }
    ASSERT_TRUE(SendUntil("Enter", said)) << last_;
    if (posted.empty()) return;  // nothing to integrate
    ASSERT_TRUE(SendUntil("Enter", "CHOIX DU FICHIER D'INTEGRATION DANS COMPTA K-Y")) << last_;
    ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
    ASSERT_TRUE(SendUntil("Enter", posted)) << last_;
  }
};

TEST_F(FeesTmux, VatTariffsAndListsTypedThenCalledPostedOncePerPeriod) {
  // Company 01 and its parameters (through the chart program, left at once); then its chart.
  Start();
  ASSERT_NO_FATAL_FAILURE(ToCompanyChoice());
  ASSERT_NO_FATAL_FAILURE(CreateCompany("01", "ESSAI"));
  ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));
  ASSERT_NO_FATAL_FAILURE(FillParameters("P C Enter"));
  ASSERT_TRUE(WaitFor("ENTREE DU PLAN COMPTABLE")) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  Chart();
  ToTheMenu();

  // The VAT codes: the normal rate, then the reduced one; the empty code prints them.
  ASSERT_TRUE(SendUntil("T V A Enter", "ENTREE DES TVA - Ecran Initial")) << last_;
  for (const auto& [code, name, rate, account] :
       {std::tuple{"N20", "TVA NORMALE", "20", "445710"},
        std::tuple{"R55", "TVA REDUITE", "5,5", "445711"}}) {
    ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
    ASSERT_TRUE(CaretOn("CODE TVA")) << last_;
    Type(code);
    ASSERT_TRUE(Key("Enter", "Cr\u00e9ation")) << last_;
    ASSERT_TRUE(CaretOn("INTITULE DE LA TVA")) << last_;
    Type(name);
    Send("Enter");
    ASSERT_NO_FATAL_FAILURE(Retype("TAUX DE TVA", rate, 1));  // the rate starts at 0
    Send("Enter");
    ASSERT_TRUE(CaretOn("NO DE COMPTE DE TVA")) << last_;
    Type(account);
    ASSERT_TRUE(Key("Enter", std::string("Enregistrement Pr\u00e9c\u00e9dent ") + code)) << last_;
  }
  ASSERT_TRUE(CaretOn("CODE TVA")) << last_;
  Send("Enter");
  const std::vector<std::string> vat = Compact(Printed());
  EXPECT_TRUE(Has(vat, "N20TVANORMALE20445710")) << ::testing::PrintToString(vat);
  EXPECT_TRUE(Has(vat, "R55TVAREDUITE5.5445711")) << ::testing::PrintToString(vat);

  // The tariffs: a yearly fee at 20 % on 706000 with a second label, costs at 5.5 % on 706100.
  ASSERT_TRUE(SendUntil("T P Enter", "ENTREE DU TARIF DES PRESTATIONS")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  Type("COT");
  ASSERT_TRUE(Key("Enter", "Cr\u00e9ation")) << last_;
  ASSERT_TRUE(CaretOn("INTITULE")) << last_;
  Type("Cotisation annuelle");
  Send("Enter");
  ASSERT_TRUE(CaretOn("INTITULE COMPLEMENTAIRE")) << last_;
  Type("Exercice 2026");
  Send("Enter");
  ASSERT_NO_FATAL_FAILURE(Retype("MONTANT", "120", 1));
  Send("Enter");
  ASSERT_TRUE(CaretOn("NO DE COMPTE")) << last_;
  Type("706000");
  Send("Enter");
  ASSERT_TRUE(CaretOn("CODE TVA")) << last_;
  Type("N20");
  ASSERT_TRUE(Key("Enter", "Enregistrement Pr\u00e9c\u00e9dent COT")) << last_;
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  ASSERT_TRUE(CaretOn("CODE TARIF")) << last_;
  Type("FRAIS");
  ASSERT_TRUE(Key("Enter", "Cr\u00e9ation")) << last_;
  ASSERT_TRUE(CaretOn("INTITULE")) << last_;
  Type("Frais de dossier");
  Send("Enter");
  ASSERT_TRUE(CaretOn("INTITULE COMPLEMENTAIRE")) << last_;
  Send("Enter");  // no second label
  ASSERT_NO_FATAL_FAILURE(Retype("MONTANT", "10", 1));
  Send("Enter");
  ASSERT_NO_FATAL_FAILURE(Retype("NO DE COMPTE", "706100", 10));  // over the account proposed
  Send("Enter");
  ASSERT_NO_FATAL_FAILURE(Retype("CODE TVA", "R55", 6));  // over the VAT code proposed
  ASSERT_TRUE(Key("Enter", "Enregistrement Pr\u00e9c\u00e9dent FRAIS")) << last_;
  ASSERT_TRUE(CaretOn("CODE TARIF")) << last_;
  Send("Enter");
  const std::vector<std::string> tariffs = Compact(Printed());
  EXPECT_TRUE(Has(tariffs, "COTCotisationannuelle120.00706000N20"))
      << ::testing::PrintToString(tariffs);
  EXPECT_TRUE(Has(tariffs, "Exercice2026")) << ::testing::PrintToString(tariffs);
  EXPECT_TRUE(Has(tariffs, "FRAISFraisdedossier10.00706100R55"))
      << ::testing::PrintToString(tariffs);

  // The lists: DUPONT SA the fee alone, MARTIN both tariffs; then printed.
  ASSERT_TRUE(SendUntil("T C P Enter", "TARIFS D'UN COMPTE - Ecran Initial")) << last_;
  ASSERT_NO_FATAL_FAILURE(TariffList("411DUP", "1"));
  ASSERT_NO_FATAL_FAILURE(TariffList("411MAR", "1-2"));
  ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  ASSERT_TRUE(SendUntil("Up", "VOULEZ VOUS EDITER LA LISTE")) << last_;
  Send("O");
  const std::vector<std::string> lists = Compact(Printed());
  EXPECT_TRUE(Has(lists, "411DUPDUPONTSACOT")) << ::testing::PrintToString(lists);
  EXPECT_TRUE(Has(lists, "411MARMARTINCOTFRAIS")) << ::testing::PrintToString(lists);

  // The call, posted by the integration chained after it.
  ASSERT_NO_FATAL_FAILURE(Call("2 Compte(s) Appel\u00e9(s), 12 Mouvement(s)",
                               "Int\u00e9gration Termin\u00e9e : 12 Mouvement(s)"));
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  // DUPONT SA: 120.00 VAT included at 20 %. MARTIN: the same, and 10.00 at 5.5 %, that is
  // 10 × 100 / 105.5 = 9.478… → 9.48 and a VAT of 9.48 × 5.5 % = 0.5214 → 0.52: 130.00 in all.
  const std::vector<std::string> expected = {
      "COT 1 411DUP D 100.00", "COT 3 706000 C 100.00", "COT 2 445710 C 20.00",
      "COT 1 411DUP D 20.00",  "COT 1 411MAR D 100.00", "COT 3 706000 C 100.00",
      "COT 1 411MAR D 9.48",   "COT 3 706100 C 9.48",   "COT 2 445710 C 20.00",
      "COT 1 411MAR D 20.00",  "COT 2 445711 C 0.52",   "COT 1 411MAR D 0.52"};
  std::vector<std::string> got = Movements();
  EXPECT_EQ(got, expected);
  EXPECT_EQ(Faults(), "");

  // A second call of the period calls nobody and posts nothing: it says so, and no integration
  // follows.
  ASSERT_NO_FATAL_FAILURE(Call("Aucun Compte \u00e0 Appeler dans la S\u00e9lection", ""));
  ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;
  EXPECT_EQ(Movements(), expected);
  EXPECT_EQ(Faults(), "");
}

}  // namespace
