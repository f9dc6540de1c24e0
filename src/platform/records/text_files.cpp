// Text files of the record-file service: read line by line (CR LF or LF), written line by line
// with CR LF, the line end of the files this system has always exchanged.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/base/FileLayer.h"
#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/safe_files.h"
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

// A refusal of OpenRegular or CreateNew (a link, not a regular file) raised with its message.
void RefuseIfPlanted(const std::string& path, int err, std::string_view who) {
  const std::string text = RefusedFileText(path, err);
  if (!text.empty()) throw KyError(kErrPathAccess, text, std::string(who));
}

std::int16_t AddTextOut(const std::string& path, int fd) {
  auto ch = std::make_unique<Channel>();
  ch->kind = Kind::TextOut;
  ch->name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  ch->path = path;
  ch->fd = fd;
  try {
    return ChannelTable::Get().Add(std::move(ch));
  } catch (...) {
    records::CloseFd(fd);
    throw;
  }
}

}  // namespace

std::int16_t RecordFileService::OuvSeqI(const std::string& Nom) {
  const std::string path = records::Resolve(Nom);
  int fd = OpenRegular(path, O_RDONLY);
  if (fd < 0) {
    // A link planted at the name is said; a folder or a missing file is only "no file".
    if (errno == ELOOP) RefuseIfPlanted(path, errno, "OuvSeqI");
    return 0;
  }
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
  int fd = OpenRegular(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (fd < 0) {
    const int err = errno;
    RefuseIfPlanted(path, err, "OuvseqO");
    records::ThrowIo("Impossible de créer le fichier "_cp, path, err);
  }
  C = AddTextOut(path, fd);
}

void RecordFileService::OuvseqNouveau(const std::string& Nom, std::int16_t& C) {
  const std::string path = records::Resolve(Nom);
  int fd = CreateNew(path);
  if (fd < 0) {
    const int err = errno;
    RefuseIfPlanted(path, err, "OuvseqNouveau");
    records::ThrowIo("Impossible de créer le fichier "_cp, path, err);
  }
  C = AddTextOut(path, fd);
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
