// The end of an output: the message of an empty report, the printed document handed to its
// printer (or kept as the PDF file of the pseudo-printer), the last screen page stored and
// browsed; and the clearing of the device after a report.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/safe_files.h"
#include "print/output/edition_state.h"
#include "print/output/recording_surface.h"
#include "shared/context/KyDec.h"

namespace ky {
namespace edition {
namespace {

std::string WithSeparator(std::string dir) {
  if (dir.empty()) return dir;
  if (dir.back() == '\\') dir.back() = '/';
  if (dir.back() != '/') dir += '/';
  return dir;
}

// A title as part of a file name: letters, digits, "-" and "_"; anything else becomes "_".
std::string FileNamePart(const std::string& title) {
  std::string out;
  for (unsigned char c : title) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_';
    out += plain ? static_cast<char>(c) : '_';
  }
  while (!out.empty() && out.back() == '_') out.pop_back();
  if (out.size() > 60) out.resize(60);
  return out.empty() ? std::string("Edition") : out;
}

// The finished file `tmp` synced, renamed `name`, and the rename synced with its folder.
void PutInPlace(const std::string& tmp, const std::string& name) {
  const int fd = OpenRegular(tmp, O_RDONLY);
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!synced || ::rename(tmp.c_str(), name.c_str()) != 0) {
    const std::string why = std::strerror(errno);
    std::remove(tmp.c_str());
    throw KyError(kErrDeviceIo, "Impossible d'écrire le document "_cp + name + " : " + why,
                  "KyEdition");
  }
  const std::size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
  const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// The printed document goes to its printer, or stays where it is for the pseudo-printer.
void Deliver() {
  auto& st = State();
  const std::string path = st.document;
  st.document.clear();
  if (path.empty()) return;  // a surface of the tests: no file
  if (!st.document_name.empty()) {
    // A named document: on the disk whole, then under its name, without a word.
    const std::string name = st.document_name;
    st.document_name.clear();
    PutInPlace(path, name);
    st.last_document = name;
    return;
  }
  // The pseudo-printer keeps the file; any other printer is asked for, even one that is no
  // longer listed (the scheduler then says why it cannot print).
  if (st.CurrentPrinter.empty() || st.CurrentPrinter == print::kPdfPrinterName) {
    st.last_document = path;
    Dire("Information", "Edition", "L'édition est enregistrée dans le fichier @"_cp + path + "@");
    return;
  }
  print::PrintJob job;
  job.printer = st.CurrentPrinter;
  job.file = path;
  job.title = KyDec().NCE().empty() ? std::string("Edition") : KyDec().NCE();
  job.sides = st.Sides;
  print::SubmitResult r = print::PrinterService::Get().Submit(job);
  if (r.ok) {
    std::remove(path.c_str());  // the scheduler holds its own copy
    st.last_document = st.CurrentPrinter;
    st.last_job = r.job_id;
    return;
  }
  st.last_document = path;
  Dire(
      "Probleme", "Impression",
      "Impression impossible :@" + r.message + "@L'édition reste dans le fichier@"_cp + path + "@");
}

}  // namespace

// What the user is told when the screen output ends while the preview is not there.
void NoPreview() {
  auto& st = State();
  Dire("Information", "Edition à l'écran"_cp,
       "L'édition a été calculée : @"_cp + std::to_string(st.pages.size()) +
           "@ page(s).@La consultation des pages à l'écran n'est pas encore disponible."_cp);
}

void Note(const std::string& call) {
  auto& st = State();
  if (st.log) st.log(call);
}

std::string Num(double v) { return RecordingSurface::Num(v); }

DeviceState& State() {
  static DeviceState state;
  return state;
}

std::string Dire(const std::string& type, const std::string& titre, const std::string& texte,
                 std::int32_t delai) {
  KyDec kd;
  if (!kd.DllMessage()) {
    EcranEdition* e = KyEdition::Ecran();
    return e != nullptr ? e->Message(type, titre, texte, delai) : std::string("Ok");
  }
  return AsText(CallByNameV(
      kd.DllMessage(), "Message",
      {Value(type), Value(titre), Value(texte), Value(std::string()), Value(std::int64_t{delai})}));
}

std::string NewDocumentPath(const std::string& title) {
  KyDec kd;
  std::string root = "./";
  for (const std::string* dir : {&kd.DirEnt(), &kd.DirFich(), &kd.DirProg()}) {
    if (!dir->empty()) {
      root = WithSeparator(*dir);
      break;
    }
  }
  const std::string folder = root + "Editions/";
  std::error_code ec;
  if (!MakeDataFolders(kd.DirFich(), folder, ec)) {
    // A folder reached through a link (the company's, or Editions/ itself) is refused: the
    // documents would go where the link points.
    const std::string refus = RefusedFolderText(folder, ec.value());
    throw KyError(kErrDeviceIo,
                  refus.empty()
                      ? "Impossible de créer le dossier "_cp + folder + " : " + ec.message()
                      : refus,
                  "KyEdition");
  }
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  localtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  const std::string base = folder + FileNamePart(title) + "_" + stamp;
  for (int n = 1; n < 1000; ++n) {
    const std::string path = base + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".pdf";
    int fd = OpenRegular(path, O_WRONLY | O_CREAT | O_EXCL);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) {
      throw KyError(kErrDeviceIo, "Impossible de créer "_cp + path + " : " + std::strerror(errno),
                    "KyEdition");
    }
  }
  throw KyError(kErrDeviceIo, "Impossible de créer "_cp + base + ".pdf", "KyEdition");
}

}  // namespace edition

using edition::State;

void KyEdition::FinEdition(bool NormalSiRien) {
  auto& st = State();
  if (edition::Journal()) edition::Note("FinEdition " + edition::Flag(NormalSiRien));
  if (!NormalSiRien && st.NbLignesEdt == 0) {
    EditionLigneTexte(
        "Rien n'a été Edité.  Si vous désirez des explications complémentaires Contactez "
        "Quorvane "_cp);
  }
  if (st.NbLignesEdt == 0) return;
  if (st.ModeEnCours == "Imprimante") {
    try {
      st.SurfaceEdt->EndDocument();
    } catch (...) {
      if (!st.document_name.empty()) std::remove(st.document.c_str());
      st.document.clear();
      st.document_name.clear();
      throw;
    }
    // The preview's frame, empty for the printer, is hidden before the document is delivered:
    // the message that names the file then stands over the program's screen, not over a blank
    // frame that hides most of it.
    if (auto main = std::dynamic_pointer_cast<Control>(KyDec().FApp())) {
      if (ControlRef c = main->Find("CImp")) c->visible = false;
    }
    edition::Deliver();
    return;
  }
  // The screen: the last page is stored, then the user browses the pages.
  edition::StorePage(st.NbPagesEdt);
  if (st.preview.browse) {
    st.preview.browse();
  } else {
    edition::NoPreview();
  }
}

void KyEdition::SupEdition() {
  auto& st = State();
  if (edition::Journal()) edition::Note("SupEdition");
  if (EcranEdition* e = Ecran()) e->VideClavier();
  if (auto main = std::dynamic_pointer_cast<Control>(KyDec().FApp())) {
    if (ControlRef c = main->Find("CImp")) c->visible = false;
  }
  st.pages.clear();
  st.SurfaceEdt.reset();
  if (st.preview.discard) st.preview.discard();
}

void KyEdition::Defilement() {
  auto& st = State();
  if (edition::Journal()) edition::Note("Defilement");
  if (st.preview.scroll) st.preview.scroll();
}

void KyEdition::VariationBarreDefilement(std::int32_t N, const std::string& U) {
  auto& st = State();
  if (edition::Journal()) edition::Note("VariationBarreDefilement " + std::to_string(N) + " " + U);
  if (st.preview.vary) st.preview.vary(N, U);
}

void KyEdition::SetSurfaceFactory(SurfaceFactory factory) { State().factory = std::move(factory); }
void KyEdition::SetPreview(Preview preview) { State().preview = std::move(preview); }
const KyEdition::Pages& KyEdition::StoredPages() { return State().pages; }

namespace {

std::shared_ptr<EcranEdition>& EcranCourant() {
  static std::shared_ptr<EcranEdition> ecran;
  return ecran;
}

}  // namespace

void KyEdition::SetEcran(std::shared_ptr<EcranEdition> ecran) { EcranCourant() = std::move(ecran); }
EcranEdition* KyEdition::Ecran() { return EcranCourant().get(); }
print::DrawingSurface* KyEdition::Surface() { return State().SurfaceEdt.get(); }
const std::string& KyEdition::LastDocument() { return State().last_document; }
void KyEdition::DocumentSuivant(const std::string& chemin) { State().next_document = chemin; }
int KyEdition::LastJob() { return State().last_job; }

void KyEdition::SetCallLog(CallLog log) { State().log = std::move(log); }

void KyEdition::Reset() { State() = edition::DeviceState{}; }

}  // namespace ky
