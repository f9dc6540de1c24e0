// The buffer reader fed with damaged buffers: sound buffers from the writer, then cut, bytes
// overwritten, inserted or removed, lines repeated, under a fixed seed. The reader must never
// fail, must give every line up to the end line with its number, and must not let a damaged
// line pass as sound: each line is judged again here from its raw bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "ledger/buffer/cg_buffer.h"
#include "platform/dates/DateService.h"
#include "support/cg_company.h"

namespace ky::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The data bytes of a line.
constexpr std::size_t kData = kTampLongDonnee;

// Trailing bytes below 33 and 255 removed, then leading blanks.
std::string Trimmed(std::string t) {
  while (!t.empty() && (static_cast<unsigned char>(t.back()) < 33 ||
                        static_cast<unsigned char>(t.back()) == 255)) {
    t.pop_back();
  }
  t.erase(0, std::min(t.size(), t.find_first_not_of(' ')));
  return t;
}

bool AllOf(std::string_view s, char c) { return s.find_first_not_of(c) == std::string_view::npos; }

// The lines of a file as a text reader sees them: split on LF, one CR before it dropped.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> r;
  std::size_t p = 0;
  while (p < bytes.size()) {
    std::size_t e = bytes.find('\n', p);
    std::size_t next = e == std::string::npos ? bytes.size() : e + 1;
    if (e == std::string::npos) e = bytes.size();
    if (e > p && bytes[e - 1] == '\r') --e;
    r.push_back(bytes.substr(p, e - p));
    p = next;
  }
  return r;
}

bool IsEnd(const std::string& l) {
  if (l.empty()) return true;
  std::string first = l.substr(0, kData);
  if (AllOf(first, ' ')) return true;
  return first.size() == kData && AllOf(first, '\0');
}

// Judges a line from its raw bytes; `sound` is what the reader said.
void Judge(const std::string& raw, const TampLigne& l) {
  const bool sound = l.Correcte();
  std::string p = raw.substr(0, kData);
  p.resize(kData, ' ');
  if (raw.size() > kData) {
    EXPECT_FALSE(sound) << "too long";
  }
  const char sense = p[Place(TampZone::Sens).at()];
  if (sense == 'L') {
    EXPECT_EQ(l.genre, TampGenre::Suite);
    return;
  }
  EXPECT_EQ(l.genre, TampGenre::Mouvement);
  if (sense != 'D' && sense != 'C') {
    EXPECT_FALSE(sound) << "sense";
  }
  static const std::regex amount(R"(-?([0-9]+\.?[0-9]{0,2}|\.[0-9]{1,2}))");
  static const std::regex loose_date(R"([0-9]{1,2}/[0-9]{1,2}/([0-9]{2}|[0-9]{4}))");
  static const std::regex date(R"([0-9]{2}/[0-9]{2}/[0-9]{4})");
  const std::string m = Trimmed(Place(TampZone::Montant).Of(p));
  if (!std::regex_match(m, amount)) {
    EXPECT_FALSE(sound) << "amount " << m;
  }
  if (!std::regex_match(Trimmed(Place(TampZone::Date).Of(p)), loose_date)) {
    EXPECT_FALSE(sound) << "date";
  }
  const std::string due = Trimmed(Place(TampZone::Echeance).Of(p));
  if (!due.empty() && !std::regex_match(due, loose_date)) {
    EXPECT_FALSE(sound) << "due date";
  }
  const std::string let = Trimmed(Place(TampZone::DateLettrage).Of(p));
  if (!let.empty() && !std::regex_match(let, date)) {
    EXPECT_FALSE(sound) << "lettering date";
  }
  if (!sound) return;
  // A line said sound holds what the integration needs.
  DateService ds;
  EXPECT_TRUE(std::regex_match(l.date, date));
  EXPECT_NE(ds.DateTexteNo(l.date), 0) << l.date;
  for (const std::string* d : {&l.echeance, &l.dateLettrage}) {
    if (Trimmed(*d).empty()) continue;
    EXPECT_TRUE(std::regex_match(*d, date)) << *d;
    EXPECT_NE(ds.DateTexteNo(*d), 0) << *d;
  }
  EXPECT_TRUE(l.sens == "D" || l.sens == "C");
  EXPECT_EQ(l.montant, std::strtod(m.c_str(), nullptr));
  EXPECT_NE(l.montant, 0);
  EXPECT_EQ(l.colonne.size(), 2u);
}

TEST(BufferFuzz, DamagedBuffersAreReadLineByLineAndEveryBadLineReported) {
  CgCompany company("ky_buffer_fuzz");
  std::mt19937 rng(40);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::vector<std::string> dates = {"01/01/2024", "29/02/2024", "31/12/2023", "15/06/2025"};
  const std::vector<std::string> accounts = {"411000", "401DUPONT", "512", "6061000000", "706"};
  const std::string path = company.dir + "/01/01TampCG.Dat";

  // A few sound buffers from the writer, each replacing the one before.
  SetConfirmeRemplacementTamp([](const std::string&) { return true; });
  std::vector<std::string> sound;
  for (int b = 0; b < 4; ++b) {
    ASSERT_TRUE(OuvTampCG());
    for (int i = 0, n = 1 + pick(6); i < n; ++i) {
      std::string ll = pick(3) == 0 ? "[]" : pick(2) ? "[Libelle,Suite]" : "[Libelle]";
      const double m = (pick(2000000) - 1000000) / 100.0;
      EnrTampCG("OD", std::to_string(1 + pick(12)), dates[pick(4)], accounts[pick(5)], "Nom",
                pick(2) ? "FA" : "", "P" + std::to_string(i), "", ll, pick(2) ? "D" : "C", m,
                pick(2) ? "SECT" : "", "", pick(2) ? dates[pick(4)] : "",
                pick(3) == 0 ? dates[pick(4)] : "", pick(4) == 0 ? "P" : " ");
    }
    CloTampCG();
    sound.push_back(ReadAll(path));
  }
  SetConfirmeRemplacementTamp(nullptr);

  const std::string alphabet = std::string("0123456789/.-+ DCLPe,x\t\r\n\xFF\xE9", 27) + '\0';
  int damagedLines = 0;
  for (int round = 0; round < 300; ++round) {
    std::string bytes = sound[pick(4)];
    for (int k = 0, n = 1 + pick(4); k < n; ++k) {
      const std::size_t at = bytes.empty() ? 0 : static_cast<std::size_t>(pick(bytes.size()));
      switch (pick(5)) {
        case 0:  // cut
          bytes.resize(at);
          break;
        case 1:  // one byte overwritten
          if (!bytes.empty()) bytes[at] = alphabet[pick(alphabet.size())];
          break;
        case 2:  // bytes inserted
          bytes.insert(at, std::string(1 + pick(3), alphabet[pick(alphabet.size())]));
          break;
        case 3:  // bytes removed
          bytes.erase(at, 1 + pick(300));
          break;
        case 4:  // the first line repeated in front
          bytes = bytes.substr(0, std::min<std::size_t>(bytes.size(), 255)) + bytes;
          break;
      }
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    std::vector<std::string> expected;
    bool end = false;
    for (const std::string& l : Lines(bytes)) {
      expected.push_back(l);
      if (IsEnd(l)) {
        end = true;
        break;
      }
    }
    LecteurTamp reader;
    ASSERT_TRUE(reader.Ouvre(path));
    TampLigne l;
    std::size_t n = 0;
    while (reader.Suivante(l)) {
      ASSERT_LT(n, expected.size());
      SCOPED_TRACE("round " + std::to_string(round) + " line " + std::to_string(n + 1));
      EXPECT_EQ(l.numero, static_cast<std::int32_t>(n + 1));
      EXPECT_EQ(l.texte, expected[n]);
      EXPECT_EQ(l.genre == TampGenre::Fin, IsEnd(expected[n]));
      if (l.genre != TampGenre::Fin) Judge(expected[n], l);
      if (!l.Correcte()) ++damagedLines;
      ++n;
    }
    EXPECT_EQ(n, expected.size());
    EXPECT_EQ(reader.FinVue(), end);
  }
  EXPECT_GT(damagedLines, 100);  // the damage did reach the lines
}

}  // namespace
}  // namespace ky::testing
