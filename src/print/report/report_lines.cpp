// The report's line buffer, its memory, events, line kinds and feeds.
#include "print/report/report_lines.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/screen/control.h"
#include "print/output/KyEdition.h"
#include "print/report/print_modes.h"
#include "print/report/report_limits.h"
#include "print/report/report_traces.h"
#include "shared/anomaly/KyAno.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"

namespace ky::report {
namespace {

// Lines read back for a replay, kept at once: a replay reads each line when its event comes.
constexpr std::size_t kLuesEnMemoire = 256;

// A whole number with the leading blank of its sign.
std::string Signed(long n) { return (n < 0 ? "" : " ") + std::to_string(n); }

// Reads the leading number and ignores what follows it; a text that starts with no number gives 0.
double Value(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// NoLigneMem is the line not yet closed, so the memory creates it on first access and the items
// added through this reference stay in it.
std::vector<ElemEd>& Current() {
  auto& st = Lignes();
  return st.LignesMem[st.NoLigneMem];
}

// "No Page 3 - Etat <name> Au <date> A <time> - Ent <code>:<name>".
std::string PageHeader(std::int32_t page) {
  KyDec kd;
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&now, &tm);
  char time[16];
  std::strftime(time, sizeof time, "%H:%M:%S", &tm);
  return "No Page" + Signed(page) + " - Etat " + kd.NCE() + " Au " + kd.Dat() + " A " + time +
         " - Ent " + kd.Cp() + ":" + kd.NomEnt();
}

// What an interrupted output shows where its next line would have been, when the main window
// has no picture of its own for it.
ObjectRef ImageInterruption() {
  // Built on the first interruption and shared afterwards: one row, with one cell per character of
  // the text.
  static const PictureRef picture = [] {
    const std::string text = "*** EDITION INTERROMPUE ***";
    CellBuffer cells(static_cast<int>(text.size()), 1);
    cells.PutText(0, 0, text, TextStyle{kBlack, true});
    return std::make_shared<Picture>(std::move(cells));
  }();
  return picture;
}

// ---- A line as bytes, for the temporary file ---------------------------------------------------
//
//   count u32, then per item: genre u8, D, T, F i16, ND, P i16, PosAbs i32, C, M, MG u8, Coul i32,
//   NomPolice, Soul u8, Ital u8, traces u8 (0 none, 1 a record follows); texts as u32 length and
//   bytes. A record: bands u32 then (de i16, a i16, coul i32) each; rules u32 then (genre u8,
//   de i16, a i16, place u8) each; texts u32 then (texte, cellule u8, cadrage u8, de i16, a i16,
//   gras u8, coul i32) each.

void EcritTraces(ByteWriter& w, const Traces& t) {
  // Each list is preceded by its count, which LitTraces needs to size its vector before reading. A
  // change to the order or width of a field here must be made there too.
  w.U32(static_cast<std::uint32_t>(t.bandes.size()));
  for (const Traces::Bande& b : t.bandes) {
    w.I16(b.de);
    w.I16(b.a);
    w.I32(b.coul);
  }
  w.U32(static_cast<std::uint32_t>(t.regles.size()));
  for (const Traces::Regle& r : t.regles) {
    w.U8(static_cast<std::uint8_t>(r.genre));
    w.I16(r.de);
    w.I16(r.a);
    w.U8(static_cast<std::uint8_t>(r.place));
  }
  w.U32(static_cast<std::uint32_t>(t.textes.size()));
  for (const Traces::Texte& x : t.textes) {
    w.Text(x.texte);
    w.U8(x.cellule);
    w.U8(static_cast<std::uint8_t>(x.cadrage));
    w.I16(x.de);
    w.I16(x.a);
    w.U8(x.gras);
    w.I32(x.coul);
  }
}

std::shared_ptr<const Traces> LitTraces(ByteReader& r) {
  auto t = std::make_shared<Traces>();
  t->bandes.resize(r.U32());
  for (Traces::Bande& b : t->bandes) {
    b.de = r.I16();
    b.a = r.I16();
    b.coul = r.I32();
  }
  t->regles.resize(r.U32());
  for (Traces::Regle& x : t->regles) {
    x.genre = static_cast<Traces::Genre>(r.U8());
    x.de = r.I16();
    x.a = r.I16();
    x.place = static_cast<char>(r.U8());
  }
  t->textes.resize(r.U32());
  for (Traces::Texte& x : t->textes) {
    x.texte = r.Text();
    x.cellule = r.U8() != 0;
    x.cadrage = static_cast<char>(r.U8());
    x.de = r.I16();
    x.a = r.I16();
    x.gras = r.U8() != 0;
    x.coul = r.I32();
  }
  return t;
}

// LitLigne reads these fields back in exactly this order. The bytes carry no tags, so a field
// added on one side only shifts everything after it.
void EcritLigne(ByteWriter& w, const std::vector<ElemEd>& line) {
  w.U32(static_cast<std::uint32_t>(line.size()));
  for (const ElemEd& e : line) {
    w.U8(static_cast<std::uint8_t>(e.genre));
    w.Text(e.D);
    w.Text(e.T);
    w.I16(e.F);
    w.Text(e.ND);
    w.I16(e.P);
    w.I32(e.PosAbs);
    w.Text(e.C);
    w.Text(e.M);
    w.U8(e.MG);
    w.I32(e.Coul);
    w.Text(e.NomPolice);
    w.U8(e.Soul);
    w.U8(e.Ital);
    // The byte tells the reader whether a record follows. Items that shared one Traces object each
    // get their own copy when read back.
    w.U8(e.traces ? 1 : 0);
    if (e.traces) EcritTraces(w, *e.traces);
  }
}

std::vector<ElemEd> LitLigne(const std::string& bytes) {
  ByteReader r(bytes);
  std::vector<ElemEd> line(r.U32());
  for (ElemEd& e : line) {
    e.genre = static_cast<GenreElem>(r.U8());
    e.D = r.Text();
    e.T = r.Text();
    e.F = r.I16();
    e.ND = r.Text();
    e.P = r.I16();
    e.PosAbs = r.I32();
    e.C = r.Text();
    e.M = r.Text();
    e.MG = r.U8() != 0;
    e.Coul = r.I32();
    e.NomPolice = r.Text();
    e.Soul = r.U8() != 0;
    e.Ital = r.U8() != 0;
    if (r.U8() != 0) e.traces = LitTraces(r);
  }
  return line;
}

constexpr std::size_t kIndex = 12;  // offset u64, size u32

}  // namespace

// ---- The memory of lines ---------------------------------------------------------------------

MemoireLignes::Ligne& MemoireLignes::operator[](std::int32_t L) {
  // Looks first among the lines in memory, then among those already read back, and last in the
  // temporary file. Memory must come first because that is where a line is still built and
  // changed.
  auto in = lignes_.find(L);
  if (in != lignes_.end()) return in->second.ligne;
  auto read = lues_.find(L);
  if (read != lues_.end()) return read->second;
  const std::uint64_t at = static_cast<std::uint64_t>(L) * kIndex;
  // Without this bound, a line past the last filed entry would be read beyond the end of the
  // index.
  if (L > 0 && at + kIndex <= index_.Size()) {
    char entry[kIndex];
    index_.ReadAt(at, entry, kIndex);
    std::uint64_t offset = 0;
    std::uint32_t size = 0;
    std::memcpy(&offset, entry, 8);
    std::memcpy(&size, entry + 8, 4);
    if (size > 0) {
      std::string bytes(size, '\0');
      donnees_.ReadAt(offset, bytes.data(), size);
      // The whole cache is emptied at once, so a reference obtained from an earlier read-back does
      // not survive later reads. Use a line before asking for many others.
      if (lues_.size() >= kLuesEnMemoire) lues_.clear();
      return lues_.emplace(L, LitLigne(bytes)).first->second;
    }
  }
  // A line under construction starts here; a line closed and dropped reads empty.
  if (L >= courante_) return lignes_[L].ligne;
  // One shared empty line serves these reads. It is cleared each time so that items a caller put
  // into it do not show up in the next read.
  static Ligne vide;
  vide.clear();
  return vide;
}

// Moves a closed line out of memory. A line held by a kind stays; an empty line, or any line while
// garder_ is off, is erased without being written.
void MemoireLignes::Sort(std::int32_t L) {
  auto it = lignes_.find(L);
  if (it == lignes_.end() || it->second.retenue > 0) return;
  if (garder_ && !it->second.ligne.empty()) {
    ByteWriter w;
    EcritLigne(w, it->second.ligne);
    // The data goes first because the index entry needs the offset that Append returns.
    const std::uint64_t offset = donnees_.Append(w.Bytes().data(), w.Bytes().size());
    const auto size = static_cast<std::uint32_t>(w.Bytes().size());
    char entry[kIndex];
    std::memcpy(entry, &offset, 8);
    std::memcpy(entry + 8, &size, 4);
    index_.WriteAt(static_cast<std::uint64_t>(L) * kIndex, entry, kIndex);
  }
  lignes_.erase(it);
}

// Closing L also sends out the line kLignesRecentes before it, so memory holds a sliding window of
// recent lines plus those retained by kinds.
void MemoireLignes::Ferme(std::int32_t L) {
  courante_ = L + 1;
  auto it = lignes_.find(L);
  if (it != lignes_.end()) it->second.ligne.shrink_to_fit();
  Sort(L - kLignesRecentes);
}

// A count rather than a flag, since a line may be held more than once. Call it while the line is
// still in memory: for a line already filed, this would create an empty entry that hides the filed
// one from operator[].
void MemoireLignes::Retient(std::int32_t L) { ++lignes_[L].retenue; }

// Undoes one Retient. The limit courante_ - kLignesRecentes matches Ferme: a line still inside the
// window is left for Ferme to send out in its turn.
void MemoireLignes::Relache(std::int32_t L) {
  auto it = lignes_.find(L);
  if (it == lignes_.end() || it->second.retenue == 0) return;
  --it->second.retenue;
  // A line closed long ago leaves memory once no kind holds it.
  if (it->second.retenue == 0 && L < courante_ - kLignesRecentes) Sort(L);
}

void MemoireLignes::Abandonne(std::int32_t L) { lignes_.erase(L); }

// Restarts numbering at 1, in step with the NoLigneMem that OuvreLignes sets. The garder_ choice
// is left as it was.
void MemoireLignes::Vide() {
  courante_ = 1;
  lignes_.clear();
  lues_.clear();
  donnees_.Clear();
  index_.Clear();
}

// ---- The events ------------------------------------------------------------------------------

void JournalSorties::Ajoute(const Sortie& s) {
  tampon_.push_back(s);
  ++nombre_;
  // Events collect in memory and go to the file as one block when kEnMemoire is reached, which
  // spares a write per event.
  if (tampon_.size() < kEnMemoire) return;
  std::string bloc;
  // Each event takes 9 bytes: 4 for the line, 1 for the feed, 4 for the count. Decode relies on
  // these offsets.
  bloc.reserve(tampon_.size() * 9);
  for (const Sortie& x : tampon_) {
    bloc.append(reinterpret_cast<const char*>(&x.ligne), 4);
    bloc.push_back(x.avance ? 1 : 0);
    bloc.append(reinterpret_cast<const char*>(&x.n), 4);
  }
  fichier_.Append(bloc.data(), bloc.size());
  tampon_.clear();
}

Sortie JournalSorties::Decode(const char* p) {
  Sortie s;
  std::memcpy(&s.ligne, p, 4);
  s.avance = p[4] != 0;
  // Copied with memcpy because offset 5 is not aligned for a 32-bit integer.
  std::memcpy(&s.n, p + 5, 4);
  return s;
}

void JournalSorties::Vide() {
  tampon_.clear();
  fichier_.Clear();
  nombre_ = 0;
}

// ---- The line buffer -------------------------------------------------------------------------

LignesState& Lignes() {
  static LignesState state;
  return state;
}

// The kinds are cleared along with the memory, since they hold numbers of lines that no longer
// exist.
void OuvreLignes() {
  auto& st = Lignes();
  st.LignesMem.Vide();
  st.NoLigneMem = 1;
  st.TypesLigne.clear();
  st.Sorties.Vide();
  st.ImageInterrompue = false;
}

// Clearing ModePolice makes the first item of the new output select its font again, even if it
// uses the mode the previous output ended with.
void DebutSortie() {
  auto& st = Lignes();
  st.ModeImpCourant = "PS";
  st.ModePolice.clear();
}

std::string ListeSorties() {
  std::string out = "[";
  Lignes().Sorties.PourChaque([&](const Sortie& s) {
    if (out.size() > 1) out += ',';
    out += "[" + std::to_string(s.ligne) + "," + (s.avance ? "" : "F") + "," + std::to_string(s.n) +
           "]";
  });
  return out + "]";
}

namespace {

// A new item at the end of the line under construction.
ElemEd& NouvelElement() {
  // The reference is good only until the next item is added, as the vector may then move its
  // items. The anomaly is raised from the 41st item of a line.
  std::vector<ElemEd>& line = Current();
  if (line.empty()) line.reserve(8);
  if (line.size() + 1 > kMaxElements) KyAno().Ano(kAnoTropDElements);
  return line.emplace_back();
}

}  // namespace

// M and F also return values: "@" in M is replaced by the mode in force, and F may come back
// wider. After an abandon no item is added, but the mode is still remembered.
void AffEd(const std::string& D, bool ErrDep, std::string& M, const std::string& T, std::int16_t& F,
           const std::string& ND, std::int16_t P, const std::string& C, bool MG, std::int32_t Coul,
           std::int32_t PosAbs, const std::string& NomPolice, bool Soul, bool Ital) {
  auto& st = Lignes();
  if (M == "@") M = st.ModeImpCourant;
  if (!KyDec().Abandon()) {
    std::string x = TrimBlanksEnd(D);
    if (T == "N" || T == "M") {
      const int nd = ND == "?" ? KyNbCh::NbDec(x) : static_cast<int>(Value(ND));
      std::string formatted;
      KyNbCh::FormNum(Value(x), nd, F, T == "M", formatted);
      x = std::move(formatted);
    } else if (x.size() > static_cast<std::size_t>(std::max<std::int16_t>(F, 0))) {
      if (ErrDep) {
        KyAno().AnoCom("Dépassement de Zone :@"_cp + Signed(static_cast<long>(x.size())) +
                           "@ Max @" + Signed(F) + "@ Dans Chaine @" + x,
                       "AffEd");
      }
      // The zone grows to fit the text instead of cutting it: 12 characters in a zone of 10 make F
      // 12, and alignment then works on 12 cells.
      F = static_cast<std::int16_t>(x.size());
    }
    ElemEd& e = NouvelElement();
    e.D = std::move(x);
    e.T = T;
    e.F = F;
    e.ND = ND;
    e.P = P;
    e.PosAbs = PosAbs;
    e.C = C;
    e.M = M;
    e.MG = MG;
    e.Coul = Coul;
    e.NomPolice = NomPolice;
    e.Soul = Soul;
    e.Ital = Ital;
  }
  st.ModeImpCourant = M;
}

namespace {

// An item that is not a text: placed with the defaults of a zone at column 0.
ElemEd& ElementSansTexte(GenreElem genre, std::string& M, std::int32_t Coul) {
  auto& st = Lignes();
  if (M == "@") M = st.ModeImpCourant;
  ElemEd& e = NouvelElement();
  e.genre = genre;
  e.T = "A";
  e.ND = "0";
  e.C = "G";
  e.M = M;
  e.Coul = Coul;
  e.NomPolice = "Arial";
  return e;
}

}  // namespace

void AffTraces(std::shared_ptr<const Traces> S, std::string& M, std::int32_t Coul) {
  auto& st = Lignes();
  if (!KyDec().Abandon()) ElementSansTexte(GenreElem::Traces, M, Coul).traces = std::move(S);
  // Needed after an abandon, when no item was created and "@" has not yet been resolved.
  if (M == "@") M = st.ModeImpCourant;
  st.ModeImpCourant = M;
}

// The line is closed before the number moves on, so that the memory accepts the next number as the
// line under construction.
void FinLigneMem() {
  auto& st = Lignes();
  st.LignesMem.Ferme(st.NoLigneMem);
  ++st.NoLigneMem;
  Current().clear();
}

// A line without items uses up a number but gives neither output nor feed. A blank line therefore
// needs an item with an empty text, as the "SL" kind has.
void EdtLigne(bool Avance) {
  FinLigneMem();
  auto& st = Lignes();
  const std::int32_t closed = st.NoLigneMem - 1;
  if (!st.LignesMem[closed].empty()) SortieMem(closed, Avance, 1);
}

// The event is recorded once with its count, then output N times. A replay calls SortieLigne
// directly, so it adds no events to the journal it is reading.
void SortieMem(std::int32_t L, bool Avance, std::int32_t N) {
  if (N <= 0) return;
  Lignes().Sorties.Ajoute(Sortie{L, Avance, N});
  for (std::int32_t i = 0; i < N; ++i) SortieLigne(L, Avance);
}

void SortieLigne(std::int32_t L, bool Avance) {
  auto& st = Lignes();
  if (st.SansSortie) return;
  KyDec kd;
  KyEdition ed;
  if (Avance && !kd.Abandon()) {
    bool nouvelle = false;
    std::int32_t page = 0;
    ed.NouvelleLigne(nouvelle, page);
    if (st.PagesNumerotees && nouvelle) {
      ElemEd header;
      header.D = PageHeader(page);
      header.M = "PS";
      header.C = "G";
      header.P = 1;
      header.F = static_cast<std::int16_t>(header.D.size());
      header.NomPolice = "Arial";
      SortieElem(header);
      bool ignored = false;
      // Two more feeds move the line below the page header. Their new-page answer is dropped so
      // that no second header is drawn.
      ed.NouvelleLigne(ignored, page);
      ed.NouvelleLigne(ignored, page);
    }
  }
  // Abandon is read again here, so one raised during the feeds already replaces this line with the
  // picture.
  if (!kd.Abandon()) {
    if (L < 1) return;
    for (ElemEd& e : st.LignesMem[L]) SortieElem(e);
  } else if (!st.ImageInterrompue) {
    ObjectRef picture;
    if (auto main = std::dynamic_pointer_cast<Control>(kd.FApp())) {
      picture = main->Find("ImageInterruption");
    }
    if (!picture) picture = ImageInterruption();
    ed.EditionImage(picture, 1);
    // The picture appears once per output; later lines of the abandoned output draw nothing until
    // the flag is reset for the next one.
    st.ImageInterrompue = true;
  }
}

void SortieElem(ElemEd& e) {
  auto& st = Lignes();
  KyEdition ed;
  // An item that names a font selects it even when the mode is unchanged; one without a name keeps
  // the font in force as long as its mode does.
  if (e.M != st.ModePolice || !e.NomPolice.empty()) {
    bool gras = false;
    NouvellePolice(e.M, e.NomPolice, gras);
    if (!e.MG && gras) {
      e.MG = true;
      st.GrasMode = true;
    } else {
      st.GrasMode = false;
    }
    st.ModePolice = e.M;
  } else if (!e.MG) {
    e.MG = st.GrasMode;
  }
  if (e.genre == GenreElem::Traces) {
    if (e.traces) DessineTraces(*e.traces, e);
    return;
  }
  if (e.genre == GenreElem::RemonteLigne) {
    // The line counter goes back together with the output, or the page-end test in AvanceLignes
    // would count lines that were given back.
    --KyDec().LI();
    ed.RemonteeLigne();
    return;
  }
  const double cw = Polices().LargeurCellule;
  std::int32_t pos = e.PosAbs;
  // PosAbs -1 computes x from column P, -2 reuses the x last recorded for that column, and other
  // values are absolute. A -2 whose column has nothing recorded yet is computed like -1.
  if (e.P > 0 && pos == -2 && e.P <= 500 && st.PosColonne[e.P] == 0) pos = -1;
  double x = 0;
  if (pos == -1 && e.P == -1) {
    x = -1;
  } else if (pos == -1) {
    // x1 is the left of the zone and x2 the left of its last cell. With cells 10 wide, P 5 and F
    // 8, they are 50 and 120; a text 30 wide starts at 70 when centred, and at 85 when aligned
    // right, half a cell before x2.
    const double x1 = cw * e.P;
    const double x2 = (e.F - 1) * cw + x1;
    if (e.C == "G") {
      x = x1;
    } else if (e.C == "C") {
      x = x1 + std::trunc(std::nearbyint(x2 - x1 - ed.LargeurEdition(e.D)) / 2);
    } else if (e.C == "D") {
      x = x2 - std::trunc(cw / 2) - ed.LargeurEdition(e.D);
    }
    // Recorded so that later items with PosAbs -2 line up under this one.
    if (e.P >= 0 && e.P <= 500) st.PosColonne[e.P] = static_cast<float>(x);
  } else if (pos == -2) {
    x = e.P >= 0 && e.P <= 500 ? st.PosColonne[e.P] : 0;
  } else if (e.C == "G") {
    x = pos;
  } else if (e.C == "D") {
    // The text ends at the given position: at 200, a text 30 wide starts at 170.
    x = pos - ed.LargeurEdition(e.D);
  }
  ed.EditionChaine(e.D, static_cast<float>(x), e.MG, e.Coul, e.Soul, e.Ital);
}

// Numbers start at 1 so that 0 can mean unknown; subtract 1 to index TypesLigne. The comparison is
// exact, and names are stored without trailing blanks.
std::int16_t RechTypeLigne(const std::string& Nom) {
  const auto& kinds = Lignes().TypesLigne;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i].Nom == Nom) return static_cast<std::int16_t>(i + 1);
  }
  return 0;
}

// Closes the line under construction and files it under the name instead of outputting it. Mode 1
// replaces the lines of the kind; another mode adds to them, which is how a kind gets several
// lines.
void MemTypeLigne(const std::string& Nom, std::int32_t Mode) {
  FinLigneMem();
  auto& st = Lignes();
  const std::string nom = TrimBlanksEnd(Nom);
  std::int16_t idx = RechTypeLigne(nom);
  if (idx == 0) {
    if (st.TypesLigne.size() + 1 > kMaxTypesLigne) KyAno().Ano(kAnoTropDeTypesLigne);
    st.TypesLigne.push_back({});
    idx = static_cast<std::int16_t>(st.TypesLigne.size());
  }
  // Taken only after the possible push_back, which may move the kinds.
  LineKind& kind = st.TypesLigne[idx - 1];
  if (Mode == 1) {
    for (std::int32_t l : kind.Lignes) st.LignesMem.Relache(l);
    kind.Lignes.clear();
  }
  kind.Nom = nom;
  kind.Lignes.push_back(st.NoLigneMem - 1);
  // Without this hold, the line would leave memory once enough later lines were closed, and would
  // be lost when none are being kept.
  st.LignesMem.Retient(st.NoLigneMem - 1);
}

void RejoueTypeLigne(const std::string& Nom, bool Avance, std::int32_t N) {
  const std::int16_t idx = RechTypeLigne(Nom);
  if (idx == 0) KyAno().Ano(kAnoTypeLigneInconnu);
  // Outputting lines never changes a kind: its lines are read in place.
  const std::vector<std::int32_t>& lines = Lignes().TypesLigne[idx - 1].Lignes;
  if (lines.size() == 1) {
    SortieMem(lines[0], Avance, N);
    return;
  }
  for (std::int32_t i = 0; i < N; ++i) {
    for (std::size_t k = 0; k < lines.size(); ++k) SortieMem(lines[k], Avance, 1);
  }
}

void AvanceLignes(std::int32_t N) {
  KyDec kd;
  if (N < 1 || kd.Abandon()) return;
  if (static_cast<std::int32_t>(kd.LI()) + N > kd.NLI()) {
    AvancePage();
  } else {
    RejoueTypeLigne("SL", true, N);
  }
}

void AvancePage() {
  KyDec kd;
  if (kd.Abandon()) return;
  // On a page already full this asks for 0 lines, so nothing is fed and only the counter restarts.
  AvanceLignes(static_cast<std::int32_t>(kd.NLI()) - kd.LI());
  kd.LI() = 0;
}

void RemonteLignes(std::int32_t N) {
  KyDec kd;
  if (kd.Abandon() || N < 1) return;
  // Limited to the lines already fed, so the output cannot go back above the start of the page. It
  // is fixed before the loop because each step lowers LI.
  const std::int32_t n = std::min<std::int32_t>(N, kd.LI());
  for (std::int32_t i = 0; i < n; ++i) {
    std::string mode = "@";
    ElementSansTexte(GenreElem::RemonteLigne, mode, 0);
    Lignes().ModeImpCourant = mode;
    // Each step is a line and an event of its own, so replayed outputs go back at the same place;
    // no feed, which would cancel the step.
    EdtLigne(false);
  }
}

}  // namespace ky::report
