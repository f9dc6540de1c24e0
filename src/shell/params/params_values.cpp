// The rules of the system parameters form that need no screen: reading and writing the nine
// values, number conversions, the specific-application lookup and the files directory's separator.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/base/cp1252.h"
#include "platform/base/text_fit.h"
#include "platform/lists/BracketListService.h"
#include "platform/sysfile/SystemFileService.h"
#include "shared/context/KyDec.h"
#include "shell/params/ParamSysteme.h"

namespace ky {

namespace {

// The number written at the start of a text, "," or "." as decimal point, as a text strtod reads
// ("" when there is none).
std::string LeadingNumber(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string out;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) out += text[i++];
  bool digits = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    out += text[i++];
    digits = true;
  }
  if (i + 1 < text.size() && (text[i] == ',' || text[i] == '.') && text[i + 1] >= '0' &&
      text[i + 1] <= '9') {
    out += '.';
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      out += text[i++];
      digits = true;
    }
  }
  return digits ? out : std::string();
}

}  // namespace

std::string CheminParSyst() { return KyDec().DirProg() + "Fich/KYWin.dat"; }

float NombreSingle(const std::string& text) {
  const std::string n = LeadingNumber(text);
  if (n.empty()) return 0;
  const double v = std::strtod(n.c_str(), nullptr);
  const double limit = std::numeric_limits<float>::max();
  return static_cast<float>(std::fmax(-limit, std::fmin(limit, v)));
}

std::int32_t NombreLong(const std::string& text) {
  const std::string n = LeadingNumber(text);
  if (n.empty()) return 0;
  const double v = std::nearbyint(std::strtod(n.c_str(), nullptr));  // halves to even
  if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

std::string TexteNombre(float value) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  std::string s(buf, r.ptr);
  for (char& c : s) {
    if (c == '.') c = ',';
  }
  return s;
}

std::string NomAplSpecif(const std::string& cas, const std::string& nas) {
  BracketListService listes;
  const std::string codes = kCodesAplSpecif;
  const std::int32_t n = listes.NbListe(codes);
  const std::string code = TrimBlanksEnd(cas);
  // Every code of the list is found whatever its case and the case typed ("Vek" too).
  for (std::int32_t i = 1; i <= n; ++i) {
    if (FoldName(listes.ProList(codes, i)) == FoldName(code)) {
      return listes.ProList(kNomsAplSpecif, i);
    }
  }
  return nas;
}

std::string AvecSeparateurFinal(const std::string& rf) {
  if (rf.empty() || rf.back() == '/' || rf.back() == '\\') return rf;
  return rf + "/";
}

bool TaillePoliceValide(const std::string& tp, float& size) {
  const float v = NombreSingle(tp);
  if (v > 0 && v < 20) {
    size = v;
    return true;
  }
  return false;
}

ParamTextes LitParSyst() {
  const SystemParameters p = SystemFileService().LireParSyst(CheminParSyst());
  auto whole = [](std::int32_t v) { return std::to_string(v); };
  return ParamTextes{p.ra,         p.rf,  p.ce,  TexteNombre(p.tp), whole(p.npiaa),
                     whole(p.tas), p.cas, p.nas, TexteNombre(p.mgi)};
}

void EnrParSyst(const ParamTextes& t) {
  SystemFileService().EcrireParSyst(CheminParSyst(), t.ra, t.rf, t.ce, NombreSingle(t.tp),
                                    NombreLong(t.npiaa), NombreLong(t.tas), t.cas, t.nas,
                                    NombreSingle(t.mgi));
}

}  // namespace ky
