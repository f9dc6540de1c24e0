// The printers from the CUPS scheduler, their paper and printable area from the default media,
// and the submission of a PDF document through the scheduler's job operations.
#include "platform/print/printers.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "platform/base/cp1252.h"
#include "platform/base/safe_files.h"

namespace ky::print {
namespace {

// Hundredths of a millimetre to twips.
double TwipsOf(int hundredths_mm) { return hundredths_mm * 1440.0 / 2540.0; }

// Millimetres over 25.4 give inches, times 1440 gives twips: A4 is about 11905.5 by 16837.8. These
// sizes serve the pseudo-printer and any printer whose own media cannot be read.
constexpr double kA4Width = 210.0 * 1440.0 / 25.4;
constexpr double kA4Height = 297.0 * 1440.0 / 25.4;
constexpr double kQuarterInch = 360;

// Owns the array libcups allocates. Pointers to its entries, such as the dest used in Submit, are
// valid only while this object lives.
struct Dests {
  cups_dest_t* list = nullptr;
  int count = 0;
  ~Dests() {
    if (list != nullptr) cupsFreeDests(count, list);
  }
};

struct DestInfo {
  cups_dinfo_t* info = nullptr;
  ~DestInfo() {
    if (info != nullptr) cupsFreeDestInfo(info);
  }
};

// Fills in A4 defaults first, then overwrites them with what the printer reports, so the result
// has a usable paper size even when a query fails. The destination remains the caller's.
Printer FromDest(cups_dest_t* dest) {
  Printer p;
  p.name = Utf8ToCp1252(dest->name);
  p.is_default = dest->is_default != 0;
  p.paper_width = kA4Width;
  p.paper_height = kA4Height;
  p.margin_left = p.margin_top = p.margin_right = p.margin_bottom = kQuarterInch;
  DestInfo info;
  info.info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
  if (info.info == nullptr) return p;  // unreachable now: A4 with quarter-inch margins
  cups_size_t size{};
  // The size is accepted only if both dimensions are positive; otherwise paper and margins keep
  // their defaults together. libcups gives hundredths of a millimetre, so a width of 21000 becomes
  // about 11905.5 twips.
  if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info.info, 0, &size) != 0 &&
      size.width > 0 && size.length > 0) {
    p.paper_width = TwipsOf(size.width);
    p.paper_height = TwipsOf(size.length);
    p.margin_left = TwipsOf(size.left);
    p.margin_top = TwipsOf(size.top);
    p.margin_right = TwipsOf(size.right);
    p.margin_bottom = TwipsOf(size.bottom);
  }
  // Tests long-edge duplex alone; Submit checks the exact mode again for each job.
  p.duplex = cupsCheckDestSupported(CUPS_HTTP_DEFAULT, dest, info.info, CUPS_SIDES,
                                    CUPS_SIDES_TWO_SIDED_PORTRAIT) != 0;
  return p;
}

// Appends libcups' last error text, converted from UTF-8, when there is one; otherwise the given
// sentence stands alone.
std::string Reason(const char* what) {
  const char* detail = cupsLastErrorString();
  std::string text = what;
  if (detail != nullptr && *detail != '\0') text += std::string(" : ") + Utf8ToCp1252(detail);
  return text;
}

}  // namespace

// The margins are stored for portrait, so landscape takes its width from the paper's height less
// top and bottom. For A4 with 360-twip margins that is about 16117.8 twips, against 11185.5 in
// portrait.
double Printer::PrintableWidth(bool landscape) const {
  return landscape ? paper_height - margin_top - margin_bottom
                   : paper_width - margin_left - margin_right;
}

double Printer::PrintableHeight(bool landscape) const {
  return landscape ? paper_width - margin_left - margin_right
                   : paper_height - margin_top - margin_bottom;
}

Printer PdfPseudoPrinter() {
  Printer p;
  p.name = kPdfPrinterName;
  p.is_pdf_file = true;
  p.paper_width = kA4Width;
  p.paper_height = kA4Height;
  p.margin_left = p.margin_top = p.margin_right = p.margin_bottom = kQuarterInch;
  p.duplex = false;
  return p;
}

// The single instance is built on first use and keeps the source and pseudo-printer settings for
// the whole process.
PrinterService& PrinterService::Get() {
  static PrinterService service;
  return service;
}

void PrinterService::SetServer(const std::string& server) {
  // libcups takes a null pointer, not an empty string, as the request to return to its default
  // server.
  cupsSetServer(server.empty() ? nullptr : server.c_str());
}

void PrinterService::SetSource(Source source) { source_ = std::move(source); }

void PrinterService::SetPdfPrinter(bool offered) { pdf_printer_ = offered; }

// Asks the scheduler afresh on each call and then queries each printer kept, so the cost grows
// with their number and nothing is cached. With no destinations the result is empty.
std::vector<Printer> PrinterService::CupsPrinters() {
  Dests dests;
  dests.count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests.list);
  std::vector<Printer> out;
  for (int i = 0; i < dests.count; ++i) {
    if (dests.list[i].instance != nullptr) continue;  // instances share their printer's name
    out.push_back(FromDest(&dests.list[i]));
  }
  return out;
}

std::vector<Printer> PrinterService::Printers() {
  // A replaced source supplies complete Printer values, so in that case libcups is not called at
  // all.
  std::vector<Printer> out = source_ ? source_() : CupsPrinters();
  if (pdf_printer_) out.push_back(PdfPseudoPrinter());
  return out;
}

std::string PrinterService::DefaultPrinter() {
  std::vector<Printer> all = Printers();
  // The pseudo-printer is never marked as default and comes last, so it is returned only when it
  // is the sole printer listed.
  for (const Printer& p : all) {
    if (p.is_default) return p.name;
  }
  return all.empty() ? std::string() : all.front().name;
}

bool PrinterService::Find(const std::string& name, Printer& out) {
  // The list is a temporary kept alive for the whole loop, so the match can be moved out of it.
  // Names are compared exactly, case included, the first match wins, and out is untouched when
  // there is none.
  for (Printer& p : Printers()) {
    if (p.name == name) {
      out = std::move(p);
      return true;
    }
  }
  return false;
}

// Sends the file in libcups' order: find the destination, create the job, start its one document,
// stream the bytes, finish. Each failure returns with ok false and a message; once a job exists,
// it is also cancelled so that it does not linger in the queue.
SubmitResult PrinterService::Submit(const PrintJob& job) {
  SubmitResult r;
  // Printer names are held in CP1252, while libcups matches them in UTF-8.
  const std::string name = Cp1252ToUtf8(job.printer);
  Dests dests;
  dests.count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests.list);
  cups_dest_t* dest = cupsGetDest(name.c_str(), nullptr, dests.count, dests.list);
  if (dest == nullptr) {
    r.message = "Imprimante " + job.printer + " introuvable";
    return r;
  }
  DestInfo info;
  info.info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
  if (info.info == nullptr) {
    r.message = Reason(("Imprimante " + job.printer + " injoignable").c_str());
    return r;
  }
  // The file is opened before a job is created, so an unreadable document leaves nothing in the
  // queue.
  const int fd = OpenRegular(job.file, O_RDONLY);
  std::FILE* in = fd < 0 ? nullptr : ::fdopen(fd, "rb");
  if (in == nullptr) {
    // When fdopen fails it does not take over the descriptor, which must then be closed here. On
    // success the stream owns it, and closer releases both on every later return.
    if (fd >= 0) ::close(fd);
    r.message = "Document " + job.file + " illisible";
    return r;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(in, std::fclose);

  cups_option_t* options = nullptr;
  int count = 0;
  const char* sides = CUPS_SIDES_ONE_SIDED;
  if (job.sides == Sides::kLongEdge) sides = CUPS_SIDES_TWO_SIDED_PORTRAIT;
  if (job.sides == Sides::kShortEdge) sides = CUPS_SIDES_TWO_SIDED_LANDSCAPE;
  if (!cupsCheckDestSupported(CUPS_HTTP_DEFAULT, dest, info.info, CUPS_SIDES, sides)) {
    sides = CUPS_SIDES_ONE_SIDED;  // a printer refusing duplex prints one-sided
  }
  count = cupsAddOption(CUPS_SIDES, sides, count, &options);
  const std::string title = Cp1252ToUtf8(job.title);
  int id = 0;
  ipp_status_t st =
      cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest, info.info, &id, title.c_str(), count, options);
  // The IPP success codes run up to OK_CONFLICTING, which means that some options were replaced
  // but the job was accepted. Anything above is a refusal, and a job number must be positive to be
  // usable.
  if (st > IPP_STATUS_OK_CONFLICTING || id <= 0) {
    cupsFreeOptions(count, options);
    r.message = Reason(("Impression refusée par "_cp + job.printer).c_str());
    return r;
  }
  // The final 1 marks this as the job's last document, so the scheduler need not wait for another.
  // The options were given when the job was created, hence none here.
  http_status_t hs = cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest, info.info, id, title.c_str(),
                                           CUPS_FORMAT_PDF, 0, nullptr, 1);
  cupsFreeOptions(count, options);
  if (hs != HTTP_STATUS_CONTINUE) {
    cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest, id);
    r.message = Reason(("Impression refusée par "_cp + job.printer).c_str());
    return r;
  }
  char buffer[16384];
  bool written = true;
  // The file goes out in blocks of up to 16 KB. CONTINUE means that the server still accepts data;
  // any other status stops the loop.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, buffer, n) != HTTP_STATUS_CONTINUE) {
      written = false;
      break;
    }
  }
  // fread returns 0 at the end of the file and on a read error alike. Without this check a
  // document cut short by an error would be reported as sent.
  if (std::ferror(in)) written = false;
  // Called even after a failed write, so that the open request is ended before the job is
  // cancelled.
  st = cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest, info.info);
  if (!written || st > IPP_STATUS_OK_CONFLICTING) {
    cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest, id);
    r.message = Reason(("Envoi du document à "_cp + job.printer + " interrompu").c_str());
    return r;
  }
  r.ok = true;
  r.job_id = id;
  return r;
}

}  // namespace ky::print
