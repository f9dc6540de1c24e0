// The field-line table of the dictionary screens: the lines of one data file in record order,
// ten columns each, and its operations (no screen work here).
#include "platform/base/text_fit.h"
#include "platform/chains/ChainService.h"
#include "platform/lists/BracketListService.h"
#include "platform/records/RecordFileService.h"
#include "shared/numtext/KyNbCh.h"
#include "system/dict/Dictionnaire.h"

namespace ky {
namespace {

// Columns 3, 4 and 9 hold packed integers: never trimmed, never decoded when copied.
bool Packed(int col) { return col == 3 || col == 4 || col == 9; }

// A position of the list, right-justified in 5.
std::string Position(std::int32_t n) { return FitRight(std::to_string(n), 5); }

}  // namespace

// Row 0 and column 0 are there so that lines and columns count from 1.
TableLignes::TableLignes() : cells_(kMaxLignes + 2, std::vector<std::string>(kColonnes + 1)) {
  for (auto& line : cells_) {
    // The packed columns start as a packed zero, so CVI can decode a line that nobody has filled.
    for (int col : {3, 4, 9}) line[static_cast<std::size_t>(col)] = KyNbCh::MKI(0);
  }
}

// The Fic record must already be in the shared fields, as the walk starts from its PremLfic. False
// means that the chain holds more than kMaxLignes lines and that those beyond were left out.
bool TableLignes::ChargeLignes() {
  Dictionnaire& d = Dictionnaire::Get();
  NbLignes = 0;
  RecordFileService rf;
  const std::int32_t n = rf.NbEnr(d.NFLfic);
  // The image of the Fic record is taken before the walk and put back after it, so the caller
  // finds the header fields as they were.
  const std::string fic = d.RecordOf(DictFile::Fic);
  std::int32_t e = UnpackLink(d.c.PremLfic);
  int guard = 0;
  bool all = true;
  // The walk ends on a link of 0 or on one outside the file. The count stops it after n + 1 turns,
  // so a chain that loops cannot hold it for ever.
  while (e > 0 && e <= n && guard++ <= n) {
    if (NbLignes == kMaxLignes) {
      all = false;
      break;
    }
    d.Lire(DictFile::Lfic, e);
    LficVersLigne(NbLignes + 1);
    ++NbLignes;
    e = UnpackLink(d.c.LfAv);
  }
  d.FillFrom(DictFile::Fic, fic);
  return all;
}

void TableLignes::LficVersLigne(int n) {
  const ChampsDict& c = Dictionnaire::Get().c;
  std::vector<std::string>& l = cells_[static_cast<std::size_t>(n)];
  const std::string* src[] = {&c.LF1, &c.LF2, &c.LF3,   &c.LF4,    &c.LF5,
                              &c.LF6, &c.LF7, &c.LfFmt, &c.LfLong, &c.LF10};
  for (int col = 1; col <= kColonnes; ++col) {
    const std::string& v = *src[col - 1];
    // Text columns pass through FRD. A packed integer may contain a byte equal to a space, so it
    // is copied byte for byte.
    l[static_cast<std::size_t>(col)] = Packed(col) ? v : std::string(KyNbCh::FRD(v));
  }
}

// The reverse of LficVersLigne. It fills the shared Lfic fields and writes nothing to disk;
// EcritSpecification chains the line right after.
void TableLignes::LigneVersLfic(int n) {
  ChampsDict& c = Dictionnaire::Get().c;
  const std::vector<std::string>& l = cells_[static_cast<std::size_t>(n)];
  std::string* dst[] = {&c.LF1, &c.LF2, &c.LF3,   &c.LF4,    &c.LF5,
                        &c.LF6, &c.LF7, &c.LfFmt, &c.LfLong, &c.LF10};
  const int widths[] = {40, 1, 2, 2, 20, 40, 1, 1, 2, 20};
  for (int col = 1; col <= kColonnes; ++col) {
    std::string v = l[static_cast<std::size_t>(col)];
    // Each value takes the exact width of its field: shorter text is filled with spaces and longer
    // text is cut.
    v.resize(static_cast<std::size_t>(widths[col - 1]), ' ');
    *dst[col - 1] = std::move(v);
  }
}

// Lines follow one another without gaps, so the sum of the stored lengths is the last byte of line
// n. Lengths 6, 1 and 5 give 7 for n = 2 and 12 for n = 3; n = 0 gives 0.
std::int32_t TableLignes::CalFinLigne(int n) const {
  std::int32_t p = 0;
  for (int i = 1; i <= n && i <= kMaxLignes; ++i) {
    p += KyNbCh::CVI(cells_[static_cast<std::size_t>(i)][9]);
  }
  return p;
}

bool TableLignes::InsLigne(int& N, std::string& Op) {
  const int L = NbLignes;
  if (L >= kMaxLignes) {
    Op = "Nombre Maximum de Lignes Atteint (500)";
    return false;
  }
  if (N == L + 1) {
    // An insertion after the last line starts as a copy of that line, or of the blank row 0 when
    // the table is empty.
    cells_[static_cast<std::size_t>(L + 1)] = cells_[static_cast<std::size_t>(L)];
  } else {
    // Copied from the end towards N so that no line is overwritten before it has moved. Line N
    // itself stays in place, so the new line starts as its duplicate.
    for (int k = L; k >= N; --k) {
      cells_[static_cast<std::size_t>(k + 1)] = cells_[static_cast<std::size_t>(k)];
    }
  }
  NbLignes = L + 1;
  if (N != NbLignes) ++N;
  Op = "Insertion";
  return true;
}

void TableLignes::ListeLignes(std::string& Entete, std::string& Donnees) const {
  Entete =
      "[[D,5,Deb],[G,40,Nom Rubrique],[G,10,Format],[G,20,Nom Variable],[G,1,M],[G,8,F-Int],"
      "[G,5,Fin]]";
  std::string out;
  std::int32_t pos = 0;
  for (int i = 1; i <= NbLignes; ++i) {
    const std::vector<std::string>& l = cells_[static_cast<std::size_t>(i)];
    const std::int32_t width = KyNbCh::CVI(l[9]);
    // The format is the type followed by its size, with decimals for M and N: "M15.2", but "A30".
    std::string format = l[2] + std::to_string(KyNbCh::CVI(l[3]));
    if (l[2] == "M" || l[2] == "N") format += "." + std::to_string(KyNbCh::CVI(l[4]));
    if (!out.empty()) out += ",";
    out += "[" + Position(pos + 1) + "," + EscapeListText(l[1]) + "," + format + "," +
           EscapeListText(KyNbCh::FRD(l[5])) + "$," + l[7] + "," + l[8] + std::to_string(width) +
           "," + Position(pos + width) + "]";
    pos += width;
  }
  Donnees = "[" + out + "]";
}

}  // namespace ky
