// The system parameter file KYWin.dat and its loading into the shared context.
//
// KYWin.dat is CP1252 text, nine lines, each ended by "\n" ("\r\n" is read too):
//   1 application directory      text
//   2 files directory            text
//   3 current company code       text
//   4 display font size          single, "." as decimal point ("12.5"); "," is read too
//   5 pages before a pause       whole number
//   6 pause length in seconds    whole number
//   7 specific-application code  text
//   8 specific-application name  text
//   9 left print margin in cm    single, as line 4
// Texts cannot hold a line end: one given is written as a blank. Missing lines read as their
// default; a number line that does not start with a finite number ("inf", "nan" included) reads
// as 0, as the form converts it.
#include <charconv>
#include <cmath>
#include <string>

#include "platform/base/run_state.h"
#include "platform/base/text_fit.h"
#include "platform/base/value.h"
#include "platform/sysfile/SystemFileService.h"
#include "platform/sysfile/sysfile_internal.h"

namespace ky {
namespace {

using sysfile::GetState;

std::string OneLine(std::string s) {
  for (char& c : s) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return s;
}

std::string FloatText(float f) {
  char buf[32];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, f);
  return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

// Paths use "/"; a "\" typed in a directory is a separator. A directory ends with "/".
std::string Directory(std::string dir) {
  for (char& c : dir) {
    if (c == '\\') c = '/';
  }
  dir = TrimBlanksEnd(dir);
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace

SystemParameters SystemFileService::LireParSyst(const std::string& path) {
  RunState run;
  SystemParameters p;
  p.ra = run.DirProg();
  p.rf = run.DirProg().empty() ? std::string() : run.DirProg() + "Fich/";
  std::optional<std::string> text = sysfile::ReadWholeFile(path);
  if (!text) return p;
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text->size() && lines.size() < 9) {
    std::size_t end = text->find('\n', at);
    if (end == std::string::npos) end = text->size();
    std::string line = text->substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    at = end + 1;
  }
  auto has = [&](std::size_t i) { return i < lines.size(); };
  if (has(0)) p.ra = lines[0];
  if (has(1)) p.rf = lines[1];
  if (has(2)) p.ce = lines[2];
  if (has(3)) p.tp = sysfile::ParseSingle(lines[3]);
  if (has(4)) p.npiaa = sysfile::ParseLong(lines[4]);
  if (has(5)) p.tas = sysfile::ParseLong(lines[5]);
  if (has(6)) p.cas = lines[6];
  if (has(7)) p.nas = lines[7];
  if (has(8)) p.mgi = sysfile::ParseSingle(lines[8]);
  return p;
}

void SystemFileService::LireParSyst(const std::string& path, std::string& ra, std::string& rf,
                                    std::string& ce, float& tp, std::int32_t& npiaa,
                                    std::int32_t& tas, std::string& cas, std::string& nas,
                                    float& mgi) {
  SystemParameters p = LireParSyst(path);
  ra = p.ra;
  rf = p.rf;
  ce = p.ce;
  tp = p.tp;
  npiaa = p.npiaa;
  tas = p.tas;
  cas = p.cas;
  nas = p.nas;
  mgi = p.mgi;
}

void SystemFileService::EcrireParSyst(const std::string& path, const SystemParameters& p) {
  std::string out;
  for (const std::string& line :
       {OneLine(p.ra), OneLine(p.rf), OneLine(p.ce), FloatText(p.tp), std::to_string(p.npiaa),
        std::to_string(p.tas), OneLine(p.cas), OneLine(p.nas), FloatText(p.mgi)}) {
    out += line;
    out += '\n';
  }
  sysfile::WriteFileAtomic(path, out);
}

void SystemFileService::EcrireParSyst(const std::string& path, const std::string& ra,
                                      const std::string& rf, const std::string& ce, float tp,
                                      std::int32_t npiaa, std::int32_t tas, const std::string& cas,
                                      const std::string& nas, float mgi) {
  EcrireParSyst(path, SystemParameters{ra, rf, ce, tp, npiaa, tas, cas, nas, mgi});
}

void SystemFileService::ChargeParSyst() {
  RunState run;
  sysfile::State& st = GetState();
  const std::string folder = Directory(run.DirProg()) + "Fich/";
  st.params_path = folder + "KYWin.dat";
  SystemParameters p = LireParSyst(st.params_path);
  run.DirFichSyst() = folder;
  run.DirFich() = Directory(p.rf);
  run.TaillePolice() = p.tp;
  run.NbPageAvAttente() = p.npiaa;
  run.TempsAttenteImp() = p.tas;
  run.CodeAplSpecif() = p.cas;
  run.NomAplSpecif() = p.nas;
  run.MargeGaucheImpCm() = p.mgi;
  if (run.Cp().empty()) {
    const std::string ce = TrimBlanksEnd(p.ce);
    // A code that is no company code could name a path outside the data folder: no company is
    // current then, and the user chooses one.
    if (sysfile::ValidCode(ce)) run.Cp() = ce;
  }
  st.params_loaded = true;
}

void SystemFileService::ChangeEnt() {
  sysfile::State& st = GetState();
  CommitPending();
  // The new current company is kept in the parameters for the next run.
  if (st.params_loaded && !st.params_path.empty()) {
    SystemParameters p = LireParSyst(st.params_path);
    const std::string& cp = RunState().Cp();
    if (p.ce != cp) {
      p.ce = cp;
      EcrireParSyst(st.params_path, p);
    }
  }
  RefreshMark();
}

namespace sysfile {
namespace {

// The number at the start of the text, "." or "," as decimal point; 0 when there is none.
template <class T>
T LeadingNumber(std::string s) {
  s = TrimStart(s);
  if (s.empty()) return 0;
  for (char& c : s) {
    if (c == ',') c = '.';
  }
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  T v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc()) return 0;
  return v;
}

}  // namespace

// "inf" and "nan" read by from_chars are not numbers of this file: they read as 0.
float ParseSingle(const std::string& text) {
  const float f = LeadingNumber<float>(text);
  return std::isfinite(f) ? f : 0.0f;
}

std::int32_t ParseLong(const std::string& text) {
  const double d = LeadingNumber<double>(text);
  if (!std::isfinite(d) || std::fabs(d) > 2147483647.0) return 0;
  return static_cast<std::int32_t>(std::nearbyint(d));  // half to even, as the form converts
}

}  // namespace sysfile
}  // namespace ky
