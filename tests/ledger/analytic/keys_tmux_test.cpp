// The independent distribution keys in the ledger program on a real pseudo-terminal: a tmux
// server of its own runs the launcher on fresh directories; the test creates a company and two
// analytic codes, opens the keys from the menu, types a key of two lines (the second one
// proposed what is left) and finds the key's lines in the company's file once the program ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "ledger/core/CgLayout.h"
#include "support/ledger_tmux.h"

namespace {

class KeysTmux : public ky::testing::LedgerTmux {
 protected:
  const char* Prefix() const override { return "kykeys"; }

  void NewCode(const std::string& code, const std::string& label) {
    ASSERT_TRUE(CaretOn("CODE ANALYTIQUE")) << last_;
    Type(code);
    Send("Enter");
    ASSERT_TRUE(WaitFor("Cr\u00e9ation")) << last_;
    ASSERT_TRUE(CaretOn("INTITULE ANALYTIQUE")) << last_;
    Type(label);
    Send("Enter");
    ASSERT_TRUE(WaitFor("OUI Regroupement d'autres Codes Analytiques")) << last_;
    Send("Enter");  // a simple code: saved
    ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent " + code)) << last_;
  }
};

TEST_F(KeysTmux, AKeyTypedFromTheMenuIsStoredLineByLine) {
  Start();
  ASSERT_NO_FATAL_FAILURE(ToCompanyChoice());
  ASSERT_NO_FATAL_FAILURE(CreateCompany("01", "ESSAI"));
  ASSERT_NO_FATAL_FAILURE(ChooseCompany("01"));
  ASSERT_NO_FATAL_FAILURE(FillParameters("C A Enter"));
  ASSERT_TRUE(WaitFor("Suppression : Confirmez par F6")) << last_;
  ASSERT_NO_FATAL_FAILURE(NewCode("A", "ATELIER"));
  ASSERT_NO_FATAL_FAILURE(NewCode("B", "BUREAU"));
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;

  // The keys from the menu: a new code, its implicit sense, then the grid.
  ASSERT_TRUE(SendUntil("C R Enter", "Consultation F8 - Suppression : Confirmez par F6")) << last_;
  ASSERT_TRUE(WaitFor("Entr\u00e9e des Cl\u00e9s de R\u00e9partition Ind\u00e9pendante")) << last_;
  ASSERT_TRUE(CaretOn("Code Cle de R\u00e9partition")) << last_;
  // Where the form's label and the grid's header stand: they stay there while the key is typed.
  const auto colonne = [this](const std::string& texte) {
    const std::size_t at = last_.find(texte);
    if (at == std::string::npos) return std::string::npos;
    const std::size_t debut = last_.rfind('\n', at) + 1;  // npos + 1: the first row
    // Cells, not bytes: a UTF-8 continuation byte is no cell.
    return static_cast<std::size_t>(std::count_if(last_.begin() + static_cast<long>(debut),
                                                  last_.begin() + static_cast<long>(at),
                                                  [](char c) { return (c & 0xC0) != 0x80; }));
  };
  const std::string entete = "R\u00e9p     Code Analytique";
  // The grid's header may be drawn after the caret lands in the form.
  ASSERT_TRUE(WaitFor(entete)) << last_;
  const std::size_t formulaire = colonne("Code Cle de R\u00e9partition");
  const std::size_t grille = colonne(entete);
  ASSERT_NE(formulaire, std::string::npos) << last_;
  ASSERT_NE(grille, std::string::npos) << last_;
  // Both still in place, once the screen has drawn what follows the caret.
  const auto en_place = [&] {
    return WaitScreen([&](const std::string&) {
      return colonne("Code Cle de R\u00e9partition") == formulaire && colonne(entete) == grille;
    });
  };
  Type("REP");
  Send("Enter");
  ASSERT_TRUE(WaitFor("Cr\u00e9ation")) << last_;
  ASSERT_TRUE(WaitFor("[D,C] : Sens Implicite de la R\u00e9partition")) << last_;
  ASSERT_TRUE(CaretOn("Sens Implicite de la R\u00e9partition")) << last_;
  EXPECT_TRUE(en_place()) << formulaire << " " << grille << "\n" << last_;
  Send("Enter");  // D as proposed
  ASSERT_TRUE(WaitFor("Code Analytique : F5 Cr\u00e9ation - F8 Consultation")) << last_;
  ASSERT_TRUE(WaitFor("Reste Au D\u00e9bit 100.00%")) << last_;
  ASSERT_TRUE(CaretOn("1\u00e8re")) << last_;  // the first line's code
  EXPECT_TRUE(en_place()) << formulaire << " " << grille << "\n" << last_;
  Type("A");
  Send("Enter");
  ASSERT_TRUE(WaitFor("A ATELIER")) << last_;  // the code accepted: the percentage waits
  ASSERT_TRUE(CaretOn("ATELIER")) << last_;
  Type("60");
  ASSERT_TRUE(Key("Enter", "Reste Au D\u00e9bit 40.00%")) << last_;
  ASSERT_TRUE(CaretOn("2\u00e8me")) << last_;
  Type("B");
  Send("Enter");
  ASSERT_TRUE(WaitFor("B BUREAU")) << last_;
  // 40 proposed on the debit side: validating it completes the key, which is written; the
  // screen is laid out again for the next key.
  ASSERT_TRUE(CaretOn("BUREAU")) << last_;
  Send("Enter");
  ASSERT_TRUE(WaitUntil([&] {
    last_ = Capture();
    return last_.find("Cr\u00e9ation") == std::string::npos &&
           last_.find("Consultation F8 - Suppression") != std::string::npos;
  })) << last_;
  ASSERT_TRUE(SendUntil("Up", "F2 Quitter")) << last_;
  ASSERT_TRUE(SendUntilEnded("F2")) << last_;

  std::ifstream in(Company() / "01Cleana.Dat", std::ios::binary);
  const std::string lines{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(lines.size(), 2u * 32u);
  // Each line's fields, record after record.
  constexpr ky::layout::Place fields =
      ky::layout::Through(ky::CgPlace::NCLES, ky::CgPlace::SensRep);
  const auto length = static_cast<std::size_t>(ky::CgDesc(ky::CgFile::Cleana).length);
  EXPECT_EQ(fields.Of(lines), std::string("REP       001\x00\x01"
                                          "D60        D",
                                          27));
  EXPECT_EQ(fields.Of(lines.substr(length)), std::string("REP       002\x00\x02"
                                                         "D40        D",
                                                         27));
}

}  // namespace
