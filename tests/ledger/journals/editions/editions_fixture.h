// Company 01 of journal entry (exercise 2024 closed up to 31/12/2023, the sales journal VT with a
// free column 1 on 411 and columns 2 and 3 fixed on 706000 and 445710) for the journal listings:
// movements posted through the posting service, reports printed on the PDF pseudo-printer and
// read back with pdftotext, or shown in the screen preview, and the choice lists answered.
#pragma once

#include <algorithm>
#include <deque>
#include <sstream>

#include "ledger/entry/journal/journal_fixture.h"
#include "ledger/journals/editions/editions.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/print/printers.h"
#include "print/output/mode_dialog.h"
#include "print/preview/screen_preview.h"
#include "print/report/KyImp.h"
#include "support/noted_messages.h"
#include "support/pdf_text.h"

namespace ky::testing {

// The scripted screen that lets the output look for an abandon key without running out of its
// script, and that, once the preview shows `leave_on`, keeps the rows and leaves with Enter.
class EditionScreen : public WatchingScreen {
 public:
  using WatchingScreen::WatchingScreen;
  std::optional<InputEvent> Poll(int timeout_ms) override {
    if (Pending() == 0 && KySaisie().ListeClavierVirtuel().empty() && !left) {
      std::string rows;
      for (int r = 0; r < 40 && !leave_on.empty(); ++r) rows += RowBytes(r) + "\n";
      if (!leave_on.empty() && rows.find(leave_on) != std::string::npos) {
        shown = rows;
        left = true;
        Key(13);
      } else if (output_polls > 0) {
        --output_polls;
        return MemoryScreen::Poll(timeout_ms);
      }
    }
    return WatchingScreen::Poll(timeout_ms);
  }
  std::string leave_on, shown;
  bool left = false;
  int output_polls = 100000;
};

class EditionsTest : public JournalEntryTest {
 protected:
  void SetUp() override {
    JournalEntryTest::SetUp();
    auto s = std::make_unique<EditionScreen>(100, 40);
    edition_screen = s.get();
    Display::Get().Install(std::move(s));
    screen = scripted = watching = edition_screen;
    kd.FApp() = Display::Get().MainWindow();
    kd.KyF() = Display::Get().MainWindow()->Find("KyP");
    Display::Get().SetSink(std::make_shared<KySaisieEvents>());
    edition::DiscardModeDialog();
    print::PrinterService::Get().SetSource([] { return std::vector<print::Printer>{}; });
    messages = std::make_shared<NotedMessages>();
    kd.DllMessage() = messages;
    Listes() = ListesEditions{};
    Listes().Selection = [this](const std::string& t, const std::string& e, const std::string& l) {
      shown_lists.push_back(t + " " + e + " " + l);
      if (selections.empty()) return std::string("[]");
      std::string r = selections.front();
      selections.pop_front();
      return r;
    };
    Listes().Choix = [this](const std::string& t, const std::string& e, const std::string& l) {
      shown_lists.push_back(t + " " + e + " " + l);
      return choice;
    };
  }
  void TearDown() override {
    Listes() = ListesEditions{};
    kd.DllMessage() = nullptr;
    print::PrinterService::Get().SetSource(nullptr);
    JournalEntryTest::TearDown();
  }

  // ---- Posting -------------------------------------------------------------------------------
  struct Mvt {
    Mvt(std::string c, std::string cpt, std::string dt, std::string s, double m,
        std::string l = "[]", std::string p1 = "", std::string p2 = "", std::string n = "FA",
        std::string a = "")
        : col(std::move(c)),
          compte(std::move(cpt)),
          date(std::move(dt)),
          sens(std::move(s)),
          montant(m),
          libelles(std::move(l)),
          piece1(std::move(p1)),
          piece2(std::move(p2)),
          nature(std::move(n)),
          ana(std::move(a)) {}
    std::string col, compte, date, sens;
    double montant = 0;
    std::string libelles, piece1, piece2, nature, ana;
  };
  // Posts m in journal `ja`: a new entry when `ordre` is "0" (the number given back), else in
  // that entry. Returns the record number.
  std::int32_t Poste(const std::string& ja, std::string& ordre, const Mvt& m) {
    bool journal = false, colonne = false;
    KyBa().LectCle(Data().NBa(CgIndex::Ja), Fit(ja, 6), Data().NF(CgFile::Ja), journal);
    KyBa().LectCle(Data().NBa(CgIndex::Jac), Fit(ja, 6) + KyNbCh::FCD(m.col, 2),
                   Data().NF(CgFile::Jac), colonne);
    EXPECT_TRUE(journal && colonne) << ja << m.col;
    VariablesMvt v;
    v.NOORDM = ordre;
    EXPECT_TRUE(CalOrdEcr(Data(), v.NOORDM, v.NOMVTM));
    v.NCM = m.compte;
    v.DATM = m.date;
    v.SENSM = m.sens;
    v.MTECRM = KyNbCh::MKD(m.montant);
    v.NOPM = m.piece1;
    v.ANOPM = m.piece2;
    v.LLIBM = m.libelles;
    v.CODNATM = m.nature;
    v.CODANAM = m.ana;
    std::int32_t e = 0;
    EnrEcr(Data(), v, e);
    ordre = v.NOORDM;
    return e;
  }
  // An entry of VT: 411000 debit ttc, 706000 credit ht, 445710 credit tva.
  std::string Vente(const std::string& date, double ht, double tva, const std::string& piece) {
    std::string o = "0";
    Poste("VT", o,
          {"1", "411000", date, "D", KyNbCh::FA(ht + tva, 2), "[Facture " + piece + "]", piece});
    Poste("VT", o, {"2", "706000", date, "C", ht, "[Facture " + piece + "]", piece});
    Poste("VT", o, {"3", "445710", date, "C", tva, "[Facture " + piece + "]", piece});
    return o;
  }
  // Makes journal `ja` current (Ja buffers).
  void Courant(const std::string& ja) {
    bool trouve = false;
    KyBa().LectCle(Data().NBa(CgIndex::Ja), Fit(ja, 6), Data().NF(CgFile::Ja), trouve);
    ASSERT_TRUE(trouve) << ja;
  }

  // A yes/no field answered ("O" or "N"): the letter ends it.
  void Reponse(const std::string& oui_non) { scripted->Type(oui_non); }

  // ---- Reports -------------------------------------------------------------------------------
  // The print dialog answered: the PDF printer only.
  void SurImprimante() {
    edition::DiscardModeDialog();
    scripted->Type("IE");
    scripted->Key(kEnter);
  }
  // `corps` printed inside a report opened here, on the PDF printer; the lines of the document.
  std::vector<std::string> Imprime(const std::function<void()>& corps) {
    SurImprimante();
    KyImp imp;
    imp.OuvEdt("ESSAI", {.NumPage = true});
    corps();
    imp.EdtFin(false);
    return PdfLines();
  }
  // The lines of the PDF document written into the company's folder (the newest), blanks
  // removed; none when there is no document.
  std::vector<std::string> PdfLines() {
    std::vector<fs::path> documents;
    const fs::path folder = fs::path(kd.DirEnt()) / "Editions";
    if (fs::exists(folder)) {
      for (const auto& e : fs::directory_iterator(folder)) documents.push_back(e.path());
    }
    std::vector<std::string> lines;
    if (documents.empty()) return lines;
    std::sort(documents.begin(), documents.end(), [](const fs::path& a, const fs::path& b) {
      return fs::last_write_time(a) < fs::last_write_time(b);
    });
    document = documents.back().string();
    std::istringstream in(Utf8ToCp1252(PdfText(document)));
    for (std::string line; std::getline(in, line);) {
      line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
      if (!line.empty()) lines.push_back(line);
    }
    pages = std::atoi(PdfInfo(document, "Pages").c_str());
    fs::remove(document);
    return lines;
  }
  // The elements of `attendu` found in `lines` in their order, each after the one before.
  static std::vector<std::string> EnOrdre(const std::vector<std::string>& lines,
                                          const std::vector<std::string>& attendu) {
    std::vector<std::string> vus;
    for (const std::string& l : lines) {
      if (vus.size() < attendu.size() && l == attendu[vus.size()]) vus.push_back(l);
    }
    return vus;
  }
  static std::size_t Count(const std::vector<std::string>& lines, const std::string& l) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), l));
  }
  static std::size_t Find(const std::vector<std::string>& lines, const std::string& l,
                          std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i) {
      if (lines[i] == l) return i;
    }
    return lines.size();
  }
  static std::size_t FindPrefix(const std::vector<std::string>& lines, const std::string& l,
                                std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i) {
      if (lines[i].rfind(l, 0) == 0) return i;
    }
    return lines.size();
  }

  EditionScreen* edition_screen = nullptr;
  std::shared_ptr<NotedMessages> messages;
  std::string document;
  int pages = 0;                       // of the last document read
  std::deque<std::string> selections;  // answers of the selections, in turn
  std::int32_t choice = 0;             // answer of the single choices
  std::vector<std::string> shown_lists;
};

}  // namespace ky::testing
