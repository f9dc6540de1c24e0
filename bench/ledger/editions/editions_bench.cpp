// The journal listings over journals of 50,000 and 200,000 movements (KY_BENCH_MOVEMENTS: one
// size only): the journal edition of the whole year, month by month with the breakdown by column
// and account, printed to PDF (the pseudo-printer), the PDF file finished inside the timed part;
// and the search of an amount in every journal, which reads every movement once. The movements
// (entries of two: 411 debit, 706 credit, spread over 2024, one amount in a thousand equal to
// the amount sought) are written with their keys directly, without the posting service, so that
// the data builds in seconds. Files are read with the program's own settings (no cache outside
// an update). Counter `seconds` for each, on wall time.
//
// The edition beside its floor: the same pages drawn by cairo alone, from a note of what the
// edition drew (each text at its place in its font, each rule, band and page break), the rules
// that continue one another stroked as one line, fonts selected when they change: what any
// program drawing these pages with cairo has to pay. `over_cairo_floor` is the edition's time
// over the floor's. Memory: the peak resident memory during the edition (`peak_rss_mb`) and what
// it adds to what the process held before (`rss_growth_mb`), which must not grow with the
// number of pages.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>

#include "bench/support/env.h"
#include "bench/support/report_screen.h"
#include "bench/support/scratch.h"
#include "ledger/consult/search/rech_montant.h"
#include "ledger/core/CgData.h"
#include "ledger/journals/editions/editions.h"
#include "ledger/posting/numbering/numbering.h"
#include "platform/base/cp1252.h"
#include "platform/dates/DateService.h"
#include "platform/lists/BracketListService.h"
#include "platform/print/pdf_surface.h"
#include "platform/print/printers.h"
#include "platform/records/RecordFileService.h"
#include "platform/screen/display.h"
#include "platform/sysfile/SystemFileService.h"
#include "print/output/KyEdition.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"
#include "shared/numtext/KyNbCh.h"
#include "support/cg_company.h"
#include "support/cg_ledger_records.h"
#include "treebase/KyBa.h"
#include "ui/entry/KySaisie.h"

namespace {

using namespace ky;
namespace fs = std::filesystem;

using bench::EnvOr;

constexpr std::int32_t kFirstDay = 45292;  // 01/01/2024
constexpr double kSought = 1234.56;

struct Journal : testing::CgCompany {
  long movements;
  long matches = 0;
  explicit Journal(long n) : CgCompany("ky_editions_bench"), movements(n) {
    ky::bench::RemoveWhenDone(dir);
    d().DeclareFichiersCg();
    testing::NouveauCompte(d(), "411000", false);
    testing::NouveauCompte(d(), "706000", false);
    testing::NouveauJournal(d(), "VT");
    testing::NouvelleColonne(d(), "VT", " 1", false);
    testing::NouvelleColonne(d(), "VT", " 2", false);
    std::mt19937 gen(4711);
    std::uniform_int_distribution<int> cents(1000, 500000);
    UpdateNotices notices;
    for (long i = 0; i < n; ++i) {
      const long entry = i / 2;
      const bool debit = i % 2 == 0;
      const std::int32_t jour = kFirstDay + static_cast<std::int32_t>(entry * 2 * 366 / n);
      // Both movements of an entry carry its amount.
      static double amount = 0;
      if (debit) amount = entry % 1000 == 7 ? kSought : cents(gen) / 100.0;
      if (amount == kSought) ++matches;
      d().Blank(CgFile::Ecrit);
      CgBuffers& b = d().buf;
      b.JALM = "O";
      b.CPTM = "O";
      b.CODJAM = testing::Fit("VT", 6);
      b.CAIM = "  ";
      b.NCM = testing::Fit(debit ? "411000" : "706000", 10);
      b.DATM = dates::Pack(jour);
      b.ORDM = PackOrdMvt(entry + 1, 3);
      b.NOMVTM = PackOrdMvt(debit ? 1 : 2, 2);
      b.NOCOLM = debit ? " 1" : " 2";
      b.COLCENTM = "N";
      b.CODNATM = testing::Fit("FA", 6);
      b.SENSM = debit ? "D" : "C";
      b.INDM = "N";
      b.MTM = KyNbCh::MKD(amount);
      b.NOPM = testing::Fit("F" + std::to_string(100000 + entry), 15);
      b.MTDEVM = KyNbCh::MKD(0);
      b.PREMLIBM = b.DERNLIBM = std::string(3, '\0');
      d().Cree(CgFile::Ecrit);
    }
  }
};

// The journal of that many movements, the company of the previous size removed first (one
// company open at a time). The last one is left to the end of the process, whose watcher
// removes its folder: destroyed among the other statics, it would outlive the services it uses.
Journal& Shared(long movements) {
  static Journal* journal = nullptr;
  if (journal == nullptr || journal->movements != movements) {
    delete journal;
    journal = new Journal(movements);
  }
  return *journal;
}

// The sizes measured: 50,000 and 200,000 movements, or KY_BENCH_MOVEMENTS alone.
void Sizes(benchmark::internal::Benchmark* b) {
  const long one = EnvOr("KY_BENCH_MOVEMENTS", 0);
  if (one > 0) {
    b->Arg(one);
  } else {
    b->Arg(50000)->Arg(200000);
  }
}

// Resident memory of the process, and its peak since the last ResetPeak, in MB.
double StatusMb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::strtod(line.c_str() + key.size(), nullptr) / 1024.0;
  }
  return 0;
}
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Processor time of the process, which a loaded machine disturbs less than the wall time.
double Cpu() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// ---- The note of what the edition draws, and its floor ----------------------------------------

// One drawing call, as the PDF surface received it: kind, position (twips from the printable
// area), font, colour and text.
struct Trace {
  char kind;  // 'T' text, 'L' rule, 'R' band, 'P' page break
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int pen = 1;
  Rgb colour = 0;
  float size = 0;
  bool bold = false, italic = false;
  std::string text{};
};

// The PDF surface of the edition, noting each call into a file.
class NotingPdf : public print::PdfSurface {
 public:
  NotingPdf(const std::string& path, const print::Printer& p, bool landscape, std::FILE* note)
      : PdfSurface(path, p, landscape), note_(note) {}
  void Print(const std::string& text) override {
    Trace t{'T'};
    t.x1 = CurrentX();
    t.y1 = CurrentY();
    t.colour = TextColour();
    t.size = CurrentFont().size;
    t.bold = CurrentFont().bold;
    t.italic = CurrentFont().italic;
    t.text = text;
    Write(t);
    PdfSurface::Print(text);
  }
  void Line(double x1, double y1, double x2, double y2, Rgb colour) override {
    Trace t{'L', x1, y1, x2, y2, DrawWidth(), colour};
    Write(t);
    PdfSurface::Line(x1, y1, x2, y2, colour);
  }
  void FillRect(double x1, double y1, double x2, double y2, Rgb colour) override {
    Write(Trace{'R', x1, y1, x2, y2, 1, colour});
    PdfSurface::FillRect(x1, y1, x2, y2, colour);
  }
  void NewPage() override {
    Write(Trace{'P'});
    PdfSurface::NewPage();
  }

 private:
  void Write(const Trace& t) {
    const std::uint32_t n = static_cast<std::uint32_t>(t.text.size());
    std::fwrite(&t.kind, 1, 1, note_);
    const double xy[4] = {t.x1, t.y1, t.x2, t.y2};
    std::fwrite(xy, sizeof xy, 1, note_);
    std::fwrite(&t.pen, sizeof t.pen, 1, note_);
    std::fwrite(&t.colour, sizeof t.colour, 1, note_);
    std::fwrite(&t.size, sizeof t.size, 1, note_);
    const char flags[2] = {t.bold, t.italic};
    std::fwrite(flags, 2, 1, note_);
    std::fwrite(&n, sizeof n, 1, note_);
    std::fwrite(t.text.data(), 1, n, note_);
  }
  std::FILE* note_;
};

bool ReadTrace(std::FILE* f, Trace& t) {
  double xy[4];
  char flags[2];
  std::uint32_t n = 0;
  if (std::fread(&t.kind, 1, 1, f) != 1) return false;
  if (std::fread(xy, sizeof xy, 1, f) != 1 || std::fread(&t.pen, sizeof t.pen, 1, f) != 1 ||
      std::fread(&t.colour, sizeof t.colour, 1, f) != 1 ||
      std::fread(&t.size, sizeof t.size, 1, f) != 1 || std::fread(flags, 2, 1, f) != 1 ||
      std::fread(&n, sizeof n, 1, f) != 1) {
    return false;
  }
  t.x1 = xy[0];
  t.y1 = xy[1];
  t.x2 = xy[2];
  t.y2 = xy[3];
  t.bold = flags[0] != 0;
  t.italic = flags[1] != 0;
  t.text.resize(n);
  return n == 0 || std::fread(t.text.data(), 1, n, f) == n;
}

// The pages of the note drawn by cairo alone into `path`: texts where the edition put them,
// rules continuing one another joined and stroked at the end of their page, fonts selected when
// they change. Returns the seconds it took, the file finished.
double CairoFloor(std::FILE* note, const print::Printer& printer, const std::string& path,
                  double& cpu) {
  std::rewind(note);
  const auto start = std::chrono::steady_clock::now();
  const double cpu0 = Cpu();
  constexpr double kPt = 20;  // twips a point
  const double ox = printer.OriginX(false), oy = printer.OriginY(false);
  cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), printer.PaperWidth(false) / kPt,
                                                      printer.PaperHeight(false) / kPt);
  cairo_t* cr = cairo_create(surface);
  struct Seg {
    double x1, y1, x2, y2;
    int pen;
    Rgb colour;
  };
  std::vector<Seg> rules;
  std::map<std::tuple<bool, long long, long long, int, Rgb>, std::size_t> ends;
  auto stroke = [&] {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    for (const Seg& s : rules) {
      cairo_set_source_rgb(cr, (s.colour & 0xFF) / 255.0, ((s.colour >> 8) & 0xFF) / 255.0,
                           ((s.colour >> 16) & 0xFF) / 255.0);
      cairo_set_line_width(cr, s.pen * (1440.0 / 300.0) / kPt);
      cairo_move_to(cr, (ox + s.x1) / kPt, (oy + s.y1) / kPt);
      cairo_line_to(cr, (ox + s.x2) / kPt, (oy + s.y2) / kPt);
      cairo_stroke(cr);
    }
    rules.clear();
    ends.clear();
  };
  float size = -1;
  bool bold = false, italic = false;
  double ascent = 0;
  Trace t{'T'};
  while (ReadTrace(note, t)) {
    if (t.kind == 'T') {
      if (t.size != size || t.bold != bold || t.italic != italic) {
        size = t.size;
        bold = t.bold;
        italic = t.italic;
        cairo_select_font_face(cr, "Liberation Sans",
                               italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, size);
        cairo_font_extents_t fe;
        cairo_font_extents(cr, &fe);
        ascent = fe.ascent;
      }
      cairo_set_source_rgb(cr, (t.colour & 0xFF) / 255.0, ((t.colour >> 8) & 0xFF) / 255.0,
                           ((t.colour >> 16) & 0xFF) / 255.0);
      cairo_move_to(cr, (ox + t.x1) / kPt, (oy + t.y1) / kPt + ascent);
      cairo_show_text(cr, Cp1252ToUtf8(t.text).c_str());
    } else if (t.kind == 'L') {
      const bool vertical = t.x1 == t.x2;
      const double a = vertical ? t.y1 : t.x1, b = vertical ? t.y2 : t.x2;
      const long long across = std::llround((vertical ? t.x1 : t.y1) * 100);
      auto found = ends.find({vertical, across, std::llround(a * 100), t.pen, t.colour});
      if (found != ends.end()) {
        Seg& s = rules[found->second];
        (vertical ? s.y2 : s.x2) = b;
        const std::size_t i = found->second;
        ends.erase(found);
        ends[{vertical, across, std::llround(b * 100), t.pen, t.colour}] = i;
      } else {
        ends[{vertical, across, std::llround(b * 100), t.pen, t.colour}] = rules.size();
        rules.push_back({t.x1, t.y1, t.x2, t.y2, t.pen, t.colour});
      }
    } else if (t.kind == 'R') {
      cairo_set_source_rgb(cr, (t.colour & 0xFF) / 255.0, ((t.colour >> 8) & 0xFF) / 255.0,
                           ((t.colour >> 16) & 0xFF) / 255.0);
      cairo_rectangle(cr, (ox + t.x1) / kPt, (oy + t.y1) / kPt, (t.x2 - t.x1) / kPt,
                      (t.y2 - t.y1) / kPt);
      cairo_fill(cr);
    } else if (t.kind == 'P') {
      stroke();
      cairo_show_page(cr);
    }
  }
  stroke();
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  cpu = Cpu() - cpu0;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The twelve months of 2024 of journal VT, with the breakdown.
void EditionJournal(CgData& d) {
  KyImp imp;
  imp.OuvEdt("Edition Journaux Auxiliaires", {.NumPage = true, .Sorties = "[Imprimante]"});
  for (int m = 1; m <= 12; ++m) {
    bool trouve = false;
    KyBa().LectCle(d.NBa(CgIndex::Ja), testing::Fit("VT", 6), d.NF(CgFile::Ja), trouve);
    const std::string mois = KyNbCh::FZeroDev(m, 2) + "/2024";
    std::string mode = "D";
    EdtJaMois(d, TitreJournalMois(d.buf.CODJA, d.buf.NOMJA, mois), mode, mois, "", false, true,
              false);
  }
  imp.EdtFin(true);  // the PDF file finished and kept
}

// The edition printed to PDF; then, untimed, once more with a note of what it draws, and the
// floor drawing the same pages with cairo alone.
void BM_JournalEdition(benchmark::State& state) {
  Journal& j = Shared(state.range(0));
  bench::InstallReportScreen();
  CgData& d = j.d();
  double seconds = 0, cpu = 0, before = 0, peak = 0;
  for (auto _ : state) {
    before = StatusMb("VmRSS");
    ResetPeak();
    const auto start = std::chrono::steady_clock::now();
    const double cpu0 = Cpu();
    EditionJournal(d);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += Cpu() - cpu0;
    peak = StatusMb("VmHWM");
    state.PauseTiming();
    fs::remove_all(fs::path(j.dir) / "01" / "Editions");
    state.ResumeTiming();
  }
  const double per = seconds / static_cast<double>(state.iterations());
  state.counters["seconds"] = per;
  state.counters["cpu_seconds"] = cpu / static_cast<double>(state.iterations());
  state.counters["movements_per_second"] = static_cast<double>(j.movements) / per;
  state.counters["peak_rss_mb"] = peak;
  state.counters["rss_growth_mb"] = peak - before;

  // The floor, from the note of a second edition (not timed), kept in the company's folder.
  const fs::path notePath = fs::path(j.dir) / "edition.note";
  std::FILE* note = std::fopen(notePath.c_str(), "w+b");
  if (note == nullptr) {
    state.SkipWithError(("the note " + notePath.string() + " could not be made").c_str());
    return;
  }
  print::Printer printer;
  KyEdition::SetSurfaceFactory([&](const std::string& mode, const print::Printer& p,
                                   bool l) -> std::shared_ptr<print::DrawingSurface> {
    if (mode != "Imprimante") return nullptr;
    printer = p;
    const std::string path = (fs::path(j.dir) / "edition.pdf").string();
    return std::make_shared<NotingPdf>(path, p, l, note);
  });
  EditionJournal(d);
  KyEdition::SetSurfaceFactory(nullptr);
  std::fflush(note);
  double floorCpu = 0;
  const double floor =
      CairoFloor(note, printer, (fs::path(j.dir) / "floor.pdf").string(), floorCpu);
  std::fclose(note);
  fs::remove(notePath);
  fs::remove(fs::path(j.dir) / "edition.pdf");
  fs::remove(fs::path(j.dir) / "floor.pdf");
  fs::remove_all(fs::path(j.dir) / "01" / "Editions");
  state.counters["cairo_floor_seconds"] = floor;
  state.counters["cairo_floor_cpu_seconds"] = floorCpu;
  state.counters["over_cairo_floor"] = floor > 0 ? per / floor : 0;
  state.counters["over_cairo_floor_cpu"] =
      floorCpu > 0 ? cpu / static_cast<double>(state.iterations()) / floorCpu : 0;
}
BENCHMARK(BM_JournalEdition)->Apply(Sizes)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The search of an amount over every movement of the company.
void BM_AmountSearch(benchmark::State& state) {
  Journal& j = Shared(EnvOr("KY_BENCH_MOVEMENTS", 200000));
  bench::InstallReportScreen();
  double seconds = 0;
  std::int32_t found = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const std::string lignes = LignesRechMontant(j.d(), "1234.56");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    found = BracketListService().NbListe(lignes);
  }
  if (found != j.matches) state.SkipWithError("the search missed movements");
  const double per = seconds / static_cast<double>(state.iterations());
  state.counters["seconds"] = per;
  state.counters["movements_per_second"] = static_cast<double>(j.movements) / per;
  state.counters["found"] = found;
}
BENCHMARK(BM_AmountSearch)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
