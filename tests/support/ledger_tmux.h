// The ledger program on a real pseudo-terminal, from a fresh program directory and data
// directory: the launcher started in a tmux server of its own, and the steps every such test
// repeats (the working date, a company created with its exercise, its ledger parameters,
// accounts of the chart), each sent key by key and awaited on the screen.
// A test derives its fixture from LedgerTmux; the test program defines KY_LEDGER_EXE. Between
// two runs of the program, a test opens a company's ledger files in its own process with
// LedgerTmux::Files() (it then links the ledger's data layer).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "ledger/core/CgData.h"
#include "platform/records/RecordFileService.h"
#include "shared/context/KyDec.h"
#include "support/cg_company.h"
#include "support/tmux_session.h"

namespace ky::testing {

// A company's ledger files opened in the test process while the program is not running: the
// shared context points at the directories the program uses (data, system files, the company's
// folder) and the ledger's files are declared; at the end of the scope every file is closed and
// the context lets the application object go.
class LedgerFiles {
 public:
  LedgerFiles(const std::filesystem::path& data, const std::filesystem::path& system,
              const std::string& code) {
    KyDec kd;
    kd.DirFich() = data.string() + "/";
    kd.DirFichSyst() = system.string() + "/";
    kd.Cp() = code;
    kd.DirEnt() = (data / code).string() + "/";
    kd.DllApl() = app_;
    app_->data.DeclareFichiersCg();
  }
  ~LedgerFiles() {
    RecordFileService().FermeTout();
    KyDec().DllApl() = nullptr;
  }
  LedgerFiles(const LedgerFiles&) = delete;
  LedgerFiles& operator=(const LedgerFiles&) = delete;

  CgData& d() { return app_->data; }

 private:
  std::shared_ptr<CgApp> app_ = std::make_shared<CgApp>();
};

class LedgerTmux : public ::testing::Test, protected TmuxSession {
 protected:
  // The smallest terminal the program accepts.
  static constexpr int kColumns = 100;
  static constexpr int kRows = 30;
  // The message that names the PDF file a report was written to. Wait for it, not for ".pdf":
  // the file's path is wrapped at the box's width and may be cut anywhere, ".pdf" included.
  static constexpr const char* kSavedInAFile = "enregistr\u00e9e dans le fichier";

  // The prefix of the tmux server's name.
  virtual const char* Prefix() const { return "kyledger"; }
  // The terminal every run of the test gets (a test whose screens need more says so here).
  virtual int Columns() const { return kColumns; }
  virtual int Rows() const { return kRows; }

  void SetUp() override {
    if (!HaveTmux()) GTEST_SKIP() << "no tmux";
    // Waits of thirty seconds at most: the program is built with the sanitizers and the machine
    // may be busy.
    OpenTmux(Prefix(), {});
    root_ = ProgramTempDirectory() / name_;
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "data");
    // The balance-sheet parameter file that the company parameters name.
    std::ofstream(root_ / "data" / "BILAN.DAT") << "\n";
  }
  void TearDown() override {
    if (!CloseTmux()) return;
    // A program still running when the server is killed ends on that signal, removing its
    // company marker as it goes: a removal that meets it is tried again.
    std::error_code error;
    EXPECT_TRUE(WaitUntil([&] {
      std::filesystem::remove_all(root_, error);
      return !error;
    })) << root_
        << ": " << error.message();
  }

  std::filesystem::path Data() const { return root_ / "data"; }
  std::filesystem::path Company(const std::string& code = "01") const { return Data() / code; }
  // Company `code`'s ledger files, opened until the end of the caller's scope
  // (`LedgerFiles f = Files();`); only while the program is not running.
  LedgerFiles Files(const std::string& code = "01") const {
    return LedgerFiles(Data(), root_ / "prog" / "Fich", code);
  }

  // The program the fixture runs: the ledger's launcher unless a fixture names another one
  // (the register's works on the same directories).
  virtual std::string Executable() const { return KY_LEDGER_EXE; }

  // The program (again) on the fixture's directories, on the test's terminal or one of
  // `columns` × `rows`.
  void Start() { Start(Columns(), Rows()); }
  void Start(int columns, int rows) {
    KillSession();
    NewSession("ASAN_OPTIONS=detect_leaks=0 " + Executable() + " --prog " +
                   (root_ / "prog").string() + " --data " + Data().string(),
               columns, rows);
  }

  void Type(const std::string& text) { Send("-l '" + text + "'"); }
  void Enter(int n = 1) {
    for (int i = 0; i < n; ++i) Send("Enter");
  }
  // Sends one key, then waits for its effect.
  bool Key(const std::string& key, const std::string& text) {
    Send(key);
    return WaitFor(text);
  }
  // Waits until the caret stands on the screen's line that shows `label`, right of the label's
  // first letter: in the field that follows the label, also where two fields share a line.
  // Before typing into a field, wait for it so: a key that reaches the program while it is busy
  // between two fields is dropped. A label that the screen shows more than once (or inside
  // another label) is looked for past the texts of `after`, each looked for past the one before.
  bool CaretOn(const std::string& label, const std::vector<std::string>& after = {}) {
    return WaitUntil([&] {
      last_ = Capture();
      std::size_t from = 0;
      for (const std::string& a : after) {
        const std::size_t at = last_.find(a, from);
        if (at == std::string::npos) return false;
        from = at + a.size();
      }
      const std::size_t at = last_.find(label, from);
      if (at == std::string::npos) return false;
      const long row = std::count(last_.begin(), last_.begin() + static_cast<long>(at), '\n');
      const std::size_t line = last_.rfind('\n', at) + 1;  // npos + 1: the first line
      // The label's cell: the characters before it on its line (UTF-8 continuation bytes are
      // no cells).
      const long column = std::count_if(last_.begin() + static_cast<long>(line),
                                        last_.begin() + static_cast<long>(at),
                                        [](char c) { return (c & 0xC0) != 0x80; });
      const std::string caret = Format("#{cursor_y} #{cursor_x}");
      const std::size_t space = caret.find(' ');
      if (space == std::string::npos || caret.substr(0, space) != std::to_string(row)) {
        return false;
      }
      return std::atol(caret.c_str() + space + 1) > column;
    });
  }
  // Once the caret waits in the field of `label` (as CaretOn), `text` typed into it (nothing
  // when empty), then `key` sent.
  bool Fill(const std::string& label, const std::string& text, const std::string& key = "Enter",
            const std::vector<std::string>& after = {}) {
    if (!CaretOn(label, after)) return false;
    if (!text.empty()) Type(text);
    Send(key);
    return true;
  }
  // Sends `keys` until the program has ended (its pane is dead).
  bool SendUntilEnded(const std::string& keys) {
    if (SendUntilDone(keys, [this] { return PaneDead(); })) return true;
    last_ = Capture();
    return false;
  }

  // From the start-up screen to the company choice; `date` (DDMMYYYY) is typed over the
  // working date proposed, which stays when it is empty.
  void ToCompanyChoice(const std::string& date = "") {
    ASSERT_TRUE(WaitFor("Confirmez la Date du ")) << last_;
    // Another date typed is taken by the one Enter that takes today's.
    if (!date.empty()) Type(date);
    ASSERT_TRUE(SendUntil("Enter", "CODE OU NOM DE L'ENTREPRISE")) << last_;
    ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  }
  // From the company choice: the company screen (F1), the company created with its exercise
  // of twelve months from `start` (DDMMYYYY; its end follows), the blocking date proposed (the
  // day before the exercise) and no password, then back to the choice.
  void CreateCompany(const std::string& code, const std::string& name,
                     const std::string& start = "01012026") {
    ASSERT_TRUE(SendUntil("F1", "ENTREE DES ENTREPRISES")) << last_;
    ASSERT_TRUE(CaretOn("CODE ENTREPRISE")) << last_;
    Type(code);
    Send("Enter");
    ASSERT_TRUE(WaitFor("Cr\u00e9ation")) << last_;
    ASSERT_TRUE(CaretOn("NOM DE L'ENTREPRISE")) << last_;
    Type(name);
    Send("Enter");
    ASSERT_TRUE(CaretOn("DATE DE DEBUT DE L'EXERCICE")) << last_;
    Type(start);
    Send("Enter");
    ASSERT_TRUE(CaretOn("DATE DE BLOCAGE EN SAISIE")) << last_;
    Send("Enter");  // blocking date as proposed
    // No password.
    for (const char* label : {"ANCIEN MOT DE PASSE", "NOUVEAU MOT DE PASSE"}) {
      ASSERT_TRUE(CaretOn(label)) << last_;
      Send("Enter");
    }
    ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent " + code + ":" + name)) << last_;
    ASSERT_TRUE(SendUntil("Up", "CODE OU NOM DE L'ENTREPRISE")) << last_;
    ASSERT_TRUE(WaitFor("Curseur 001")) << last_;
  }
  // From the company choice to the menu of the company typed (or the one proposed).
  void ChooseCompany(const std::string& code = "") {
    if (!code.empty()) Type(code);
    ASSERT_TRUE(SendUntil("Enter", "F2 Quitter")) << last_;
  }
  // A new program run up to the menu of the company proposed (the last one taken).
  void ToTheMenu() {
    Start();
    ToCompanyChoice();
    ChooseCompany();
  }
  // From the menu, the first ledger program of a new company (its shortcut `keys`, e.g.
  // "P C Enter") asks for the ledger parameters: they are filled as proposed (analytics and
  // budgets managed or not) and saved, the listing offered is declined, and the program
  // then opens.
  void FillParameters(const std::string& keys, bool analytics = true) {
    ASSERT_TRUE(SendUntil(keys, "Param\u00e8tres CG de l'entreprise non renseign\u00e9s")) << last_;
    ASSERT_TRUE(SendUntil("Enter", "ENTREE DES PARAMETRES DE L'ENTREPRISE")) << last_;
    ASSERT_TRUE(WaitFor("Curseur 001")) << last_;  // the first field waits
    // Analytics and budgets: as proposed, or NON (a yes/no field ends with its letter).
    for (const char* label : {"VOULEZ VOUS GERER L'ANALYTIQUE", "VOULEZ VOUS GERER LES BUDGETS"}) {
      ASSERT_TRUE(Fill(label, "", analytics ? "Enter" : "N")) << last_;
    }
    for (const char* label :
         {"FICHIER PARAMETRE DU BILAN", "REGIME ASSOCIATIF", "CODE MONNAIE DES MONTANTS",
          "Autoriser le Lettrage Par No de Pi", "Autoriser le Lettrage Par Date Ech",
          "Autoriser le Lettrage Par Solde Nul", "Autoriser le Lettrage Par Rapprochement",
          "Autoriser le Lettrage Par Montant Egal"}) {
      ASSERT_TRUE(Fill(label, "")) << last_;
    }
    ASSERT_TRUE(WaitFor("EDITION")) << last_;  // the parameters' listing offered: not now
    Send("N");                                 // NON ends the answer
  }

  // The print choice: the printer and the screen are two boxes, both may be ticked (the report
  // then goes to both); each letter, I or E, inverts its box. One output alone is chosen.
  void ChooseOutput(bool printer) {
    ASSERT_TRUE(WaitFor("Choix du Mode d'Edition")) << last_;
    // The boxes may be drawn after the dialog's title: read their states once both show.
    ASSERT_TRUE(WaitScreen([](const std::string& screen) {
      return screen.find("] Imprimante") != std::string::npos &&
             screen.find("] Ecran") != std::string::npos;
    })) << last_;
    const bool imprimante = last_.find("[X] Imprimante") != std::string::npos;
    const bool ecran = last_.find("[X] Ecran") != std::string::npos;
    if (imprimante != printer) Type("i");
    if (ecran == printer) Type("e");
    ASSERT_TRUE(WaitFor(printer ? "[ ] Ecran" : "[ ] Imprimante")) << last_;
    ASSERT_TRUE(WaitFor(printer ? "[X] Imprimante" : "[X] Ecran")) << last_;
  }

  // On the chart screen (waiting for an account number): an ordinary account, saved as
  // proposed.
  void CreateAccount(const std::string& number, const std::string& name) {
    AccountName(number, name);
    // Title NON, VAT code, end of entry OUI: saved.
    for (const char* label : {"TITRE", "Code Tva", "Fin de Saisie"}) {
      ASSERT_TRUE(Fill(label, "")) << last_;
    }
    ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent " + number + " " + name)) << last_;
  }
  // A title account (it totals the accounts whose number it starts).
  void CreateTitle(const std::string& number, const std::string& name) {
    AccountName(number, name);
    ASSERT_TRUE(Fill("TITRE", "", "O")) << last_;  // title OUI
    ASSERT_TRUE(Fill("Code Tva", "")) << last_;    // VAT code
    ASSERT_TRUE(WaitFor("NON Modifier les Rubriques")) << last_;
    ASSERT_TRUE(Fill("Fin de Saisie", "", "O")) << last_;  // end of entry OUI: saved
    ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent " + number + " " + name)) << last_;
  }
  // A letterable account of usual sense `sense` (D, C or L): F1 saves once the sense is typed.
  void CreateLetterable(const std::string& number, const std::string& name,
                        const std::string& sense) {
    AccountName(number, name);
    ASSERT_TRUE(Fill("TITRE", "")) << last_;     // title NON
    ASSERT_TRUE(Fill("Code Tva", "")) << last_;  // VAT code
    ASSERT_TRUE(WaitFor("NON Modifier les Rubriques")) << last_;
    ASSERT_TRUE(Fill("Fin de Saisie", "", "N")) << last_;  // end of entry NON: the other fields
    ASSERT_TRUE(Fill("LETTRABLE", "", "O")) << last_;      // letterable OUI
    ASSERT_TRUE(Fill("Let Par No de Pi", "", "F1")) << last_;
    ASSERT_TRUE(WaitFor("Sens Normal du Solde")) << last_;  // a new account has none yet
    ASSERT_TRUE(Fill("SENS DU COMPTE", sense, "F1")) << last_;
    ASSERT_TRUE(WaitFor("Enregistrement Pr\u00e9c\u00e9dent " + number + " " + name)) << last_;
  }

  std::filesystem::path root_;

 private:
  void AccountName(const std::string& number, const std::string& name) {
    ASSERT_TRUE(Fill("NUMERO DE COMPTE (ou Racine)", number)) << last_;
    ASSERT_TRUE(WaitFor("Cr\u00e9ation")) << last_;
    ASSERT_TRUE(Fill("NOM DU COMPTE", name)) << last_;
    ASSERT_TRUE(WaitFor("Classe et Total de Comptes")) << last_;
  }
};

}  // namespace ky::testing
