// A picture printed on the printer in force as one document of its own, outside any report:
// drawn on a PDF page at the origin of the printable area, in landscape when it is wider than
// the portrait page by more than it is taller; then handed to the printer, or kept as the PDF
// file of the pseudo-printer.
#include <cstdio>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/print/pdf_surface.h"
#include "platform/print/printers.h"
#include "print/output/KyEdition.h"
#include "print/output/edition_state.h"
#include "print/report/KyImp.h"

namespace ky {
namespace {}  // namespace

std::string KyImp::ImpImage(const Picture* p) {
  if (p == nullptr || p->cells.Columns() == 0) return {};
  print::PrinterService& printers = print::PrinterService::Get();
  std::string name = KyEdition::ImprimanteEnCours();
  if (name.empty()) name = printers.DefaultPrinter();
  print::Printer printer = print::PdfPseudoPrinter();
  const bool found = !name.empty() && printers.Find(name, printer);
  const double wider = p->Width() - printer.PrintableWidth(false);
  const double taller = p->Height() - printer.PrintableHeight(false);
  const bool landscape = wider > 0 && wider > taller;
  const std::string path = edition::NewDocumentPath("Image");
  try {
    print::PdfSurface pdf(path, printer, landscape);
    pdf.DrawPicture(p->cells, 0, 0);
    pdf.EndDocument();
  } catch (...) {
    std::remove(path.c_str());  // no half-written document is left behind
    throw;
  }
  if (!found || printer.is_pdf_file || printer.name == print::kPdfPrinterName) return path;
  print::PrintJob job;
  job.printer = printer.name;
  job.file = path;
  job.title = "Image";
  print::SubmitResult r = printers.Submit(job);
  if (!r.ok) {
    throw KyError(kErrDeviceIo, r.message + " ; l'image reste dans "_cp + path, "ImpImage");
  }
  std::remove(path.c_str());  // the scheduler holds its own copy
  return printer.name;
}

}  // namespace ky
