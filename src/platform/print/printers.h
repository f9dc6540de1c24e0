// The printers of this machine: the destinations of the CUPS scheduler, then the pseudo-printer
// that writes a PDF file into the company's folder. The only code that knows libcups: the
// printers, their page sizes and printable areas, and the submission of a PDF document with its
// options (never through a command line built from names or titles).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ky::print {

// The name of the pseudo-printer: the letters program recognises a PDF printer by "PDF" in it.
inline constexpr char kPdfPrinterName[] = "PDF (fichier)";

// One printer, with its paper in portrait, in twips (1/1440 inch).
struct Printer {
  std::string name;  // device name (CP1252)
  bool is_default = false;
  bool is_pdf_file = false;  // the pseudo-printer: the document stays as a PDF file
  double paper_width = 0;
  double paper_height = 0;
  double margin_left = 0;  // unprintable margins of the paper
  double margin_top = 0;
  double margin_right = 0;
  double margin_bottom = 0;
  bool duplex = false;  // the printer can print on both sides

  double PrintableWidth(bool landscape) const;
  double PrintableHeight(bool landscape) const;
  double PaperWidth(bool landscape) const { return landscape ? paper_height : paper_width; }
  double PaperHeight(bool landscape) const { return landscape ? paper_width : paper_height; }
  // Where the printable area starts on the paper.
  double OriginX(bool landscape) const { return landscape ? margin_top : margin_left; }
  double OriginY(bool landscape) const { return landscape ? margin_right : margin_top; }
};

// The paper of the pseudo-printer: A4 with quarter-inch margins.
Printer PdfPseudoPrinter();

// Sides of the paper: 1 one-sided, 2 long-edge binding, 3 short-edge binding.
enum class Sides { kOneSided = 1, kLongEdge = 2, kShortEdge = 3 };

// A document to print: a PDF file already written.
struct PrintJob {
  std::string printer;  // device name (CP1252)
  std::string file;     // the PDF
  std::string title;    // CP1252
  Sides sides = Sides::kOneSided;
};

struct SubmitResult {
  bool ok = false;
  int job_id = 0;
  std::string message;  // CP1252, for the user when !ok
};

class PrinterService {
 public:
  static PrinterService& Get();

  // The printers in the scheduler's order, the pseudo-printer last.
  std::vector<Printer> Printers();
  // The system's default printer, else the first one, else "".
  std::string DefaultPrinter();
  // The printer of that name; false when there is none.
  bool Find(const std::string& name, Printer& out);

  // Hands a PDF file to a CUPS destination, with the sides asked for (one-sided when the
  // printer cannot print both sides). Not for the pseudo-printer.
  SubmitResult Submit(const PrintJob& job);

  // --- Set-up and tests ---
  // The scheduler to talk to, "host:port" or a socket path; "" for the system's choice.
  void SetServer(const std::string& server);
  // Replaces the scheduler's destinations by a fixed list (tests); an empty function restores
  // the scheduler.
  using Source = std::function<std::vector<Printer>()>;
  void SetSource(Source source);
  // Whether the pseudo-printer is offered (always, except in tests of a machine without any).
  void SetPdfPrinter(bool offered);

 private:
  PrinterService() = default;
  std::vector<Printer> CupsPrinters();
  Source source_;
  bool pdf_printer_ = true;
};

}  // namespace ky::print
