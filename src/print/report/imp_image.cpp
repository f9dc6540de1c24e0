// A picture printed as text: one line per row of cells, as the screen shows them, trailing
// blanks removed, into a new file of the company folder (never over an existing one).
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/base/cp1252.h"
#include "print/report/KyImp.h"
#include "shared/context/KyDec.h"

namespace ky {
namespace {

constexpr long kErrDeviceIo = 57;  // the printer (here the file) failed

std::string WithSeparator(std::string dir) {
  if (dir.empty()) return dir;
  if (dir.back() == '\\') dir.back() = '/';
  if (dir.back() != '/') dir += '/';
  return dir;
}

[[noreturn]] void Fail(const std::string& path, int err) {
  throw KyError(kErrDeviceIo,
                "Impossible d'écrire l'image dans "_cp + path + " : " + std::strerror(err),
                "ImpImage");
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string KyImp::DossierImages() {
  KyDec kd;
  for (const std::string* dir : {&kd.DirEnt(), &kd.DirFich(), &kd.DirProg()}) {
    if (!dir->empty()) return WithSeparator(*dir);
  }
  return "./";
}

std::string KyImp::ImpImage(const Picture* p) {
  if (p == nullptr || p->cells.Columns() == 0) return {};
  std::string text;
  for (int row = 0; row < p->cells.Rows(); ++row) {
    std::string line = p->cells.RowText(row);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line;
    text += '\n';
  }
  const std::string dir = DossierImages();
  for (int n = 1; n <= 999; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "Image%03d.txt", n);
    const std::string path = dir + name;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      Fail(path, errno);
    }
    bool ok = WriteAll(fd, text);
    int err = errno;
    if (::close(fd) != 0 && ok) {
      ok = false;
      err = errno;
    }
    if (!ok) {
      ::unlink(path.c_str());  // no half-written image is left behind
      Fail(path, err);
    }
    return path;
  }
  Fail(dir + "Image999.txt", EEXIST);
}

}  // namespace ky
