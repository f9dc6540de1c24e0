// Text files of the record-file service: read line by line (CR LF or LF), written line by line
// with CR LF, the line end of the files this system has always exchanged.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/cp1252.h"
#include "platform/base/FileLayer.h"
#include "platform/records/RecordFileService.h"
#include "platform/records/channels.h"
#include "platform/records/paths.h"
#include "platform/records/system_calls.h"

namespace ky {

using records::Channel;
using records::ChannelTable;
using records::Kind;

namespace {

Channel& TextChannel(std::int16_t c, Kind kind, std::string_view who) {
  Channel& ch = ChannelTable::Get().At(c, who);
  if (ch.kind != kind) {
    throw KyError(kErrBadFileNumber,
                  "Canal " + std::to_string(c) + " : pas un fichier texte en " +
                      (kind == Kind::TextIn ? "lecture" : "écriture"_cp),
                  std::string(who));
  }
  return ch;
}

}  // namespace

std::int16_t RecordFileService::OuvSeqI(const std::string& Nom) {
  const std::string path = records::Resolve(Nom);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  int fd = Files().Open(path, O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return 0;
  auto ch = std::make_unique<Channel>();
  ch->kind = Kind::TextIn;
  ch->name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  ch->path = path;
  ch->fd = fd;
  try {
    ch->text.resize(static_cast<std::size_t>(records::FileSize(fd, path)));
    ch->text.resize(records::ReadAt(*ch, 0, ch->text.data(), ch->text.size()));
    // A DOS end-of-file mark as the last byte is no line; one inside the text is data.
    if (!ch->text.empty() && ch->text.back() == '\x1A') ch->text.pop_back();
    return ChannelTable::Get().Add(std::move(ch));
  } catch (...) {
    records::CloseFd(fd);
    throw;
  }
}

bool RecordFileService::FinFichSeq(std::int16_t C) const {
  if (C == 0) return true;
  Channel& ch = TextChannel(C, Kind::TextIn, "FinFichSeq");
  return ch.pos >= ch.text.size();
}

void RecordFileService::LireFichSeq(std::int16_t C, std::string& Ligne) {
  if (C == 0) {
    Ligne.clear();
    return;
  }
  Channel& ch = TextChannel(C, Kind::TextIn, "LireFichSeq");
  if (ch.pos >= ch.text.size()) {
    Ligne.clear();
    return;
  }
  std::size_t end = ch.text.find('\n', ch.pos);
  std::size_t next = end == std::string::npos ? ch.text.size() : end + 1;
  if (end == std::string::npos) end = ch.text.size();
  if (end > ch.pos && ch.text[end - 1] == '\r') --end;
  Ligne.assign(ch.text, ch.pos, end - ch.pos);
  ch.pos = next;
}

void RecordFileService::OuvseqO(const std::string& Nom, std::int16_t& C) {
  const std::string path = records::Resolve(Nom);
  int fd = Files().Open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) records::ThrowIo("Impossible de créer le fichier "_cp, path, errno);
  auto ch = std::make_unique<Channel>();
  ch->kind = Kind::TextOut;
  ch->name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  ch->path = path;
  ch->fd = fd;
  try {
    C = ChannelTable::Get().Add(std::move(ch));
  } catch (...) {
    records::CloseFd(fd);
    throw;
  }
}

// Each line goes to the disk at once: a text file left open by a program (the shell closes it
// at its next turn) is already whole for whoever reads or copies it meanwhile.
void RecordFileService::EcrireFichSeq(std::int16_t C, const std::string& Ligne) {
  Channel& ch = TextChannel(C, Kind::TextOut, "EcrireFichSeq");
  std::string line;
  line.reserve(Ligne.size() + 2);
  line += Ligne;
  line += "\r\n";
  records::WriteAt(ch, -1, line.data(), line.size());
}

}  // namespace ky
