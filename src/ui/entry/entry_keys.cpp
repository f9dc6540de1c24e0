// The keyboard intake: the one pending key fed by the main window's key events, the
// virtual-keyboard queue replayed as if typed, and the wait for a key.
#include <charconv>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "shared/context/KyDec.h"
#include "ui/entry/KySaisie.h"
#include "ui/entry/entry_state.h"
#include "ui/entry/entry_surface.h"

namespace ky {
namespace {

constexpr std::int16_t kKeyShift = 16;
constexpr std::int16_t kKeyCapsLock = 20;
constexpr std::int16_t kCtrlR = 2082;

// The editing and function keys, coded with any shift state.
bool IsCodedKey(int k) {
  return k == 8 || k == 9 || k == 13 || k == 27 || (k >= 33 && k <= 40) || k == 45 || k == 46 ||
         (k >= 112 && k <= 123);
}

// The letters coded only with Ctrl alone or Alt alone: R, C, A, E, V.
bool IsCtrlLetter(int k) { return k == 82 || k == 67 || k == 65 || k == 69 || k == 86; }

// A code that can stand in the queue as one character.
unsigned char QueueByte(long code) {
  if (code < 0 || code > 255) {
    throw KyError(kErrBadArgument, "Argument ou appel de procédure incorrect"_cp, "ClavierVirtuel");
  }
  return static_cast<unsigned char>(code);
}

// The leading number of a text: blanks skipped, an optional sign, digits; 0 when there is none.
long LeadingNumber(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  long n = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    n = n * 10 + (s[i] - '0');
    if (n > 1000000) break;  // far outside what a queue can hold
  }
  return negative ? -n : n;
}

}  // namespace

void KySaisie::GestKeyDown(std::int16_t& KeyCode, std::int16_t& Shift) {
  auto& st = entry::EntryState();
  if (KeyCode == kKeyShift && Shift == 1) {
    st.ToucheTraitee = false;
    return;
  }
  if (IsCodedKey(KeyCode) || (IsCtrlLetter(KeyCode) && (Shift == 2 || Shift == 4))) {
    ModifClavier(static_cast<std::int16_t>(Shift * 1000 + KeyCode), false);
    st.ToucheTraitee = true;
  } else {
    st.ToucheTraitee = KeyCode == 0 || (Shift == 0 && KeyCode == kKeyCapsLock);
  }
  if (st.ToucheTraitee) KeyCode = 0;
  KyDec().ClavierAuto() = false;
}

void KySaisie::GestKeyPress(std::int16_t& KeyAscii) {
  if (entry::EntryState().ToucheTraitee) return;
  ModifClavier(KeyAscii, true);
  KeyAscii = 0;
}

void KySaisie::ModifClavier(std::int16_t KeyAscii, bool Caractere) {
  auto& st = entry::EntryState();
  st.ToucheEnAttente = KeyAscii;
  st.EstCaractere = Caractere;
}

void KySaisie::ClavierVirtuel(const std::string& C, std::int16_t T, bool VideAvant) {
  auto& q = entry::EntryState().ListeClavierVirtuel;
  VideClavierVirtuel();
  // Escape first clears the field being edited before the new keys arrive.
  if (VideAvant) q.emplace_back(static_cast<unsigned char>(KyDec().Esc()), false);
  if (!C.empty() && C[0] == '\0') {
    q.emplace_back(QueueByte(LeadingNumber(std::string_view(C).substr(1))), false);
    return;
  }
  for (char c : C) q.emplace_back(static_cast<unsigned char>(c), true);
  q.emplace_back(static_cast<unsigned char>(36), false);  // Home: the caret back at the start
  if (T != 0) q.emplace_back(QueueByte(T), false);
}

void KySaisie::ClavierVirtuelToucheFonction(std::int16_t F) {
  ClavierVirtuel(std::string(1, '\0') + " " + std::to_string(F), 0, true);
}

void KySaisie::VideClavierVirtuel() { entry::EntryState().ListeClavierVirtuel.clear(); }

void KySaisie::VideClavier() {
  auto& st = entry::EntryState();
  VideClavierVirtuel();
  // Type-ahead is thrown away: return only when a pass deposits no new key.
  while (st.ToucheEnAttente != 0) {
    st.ToucheEnAttente = 0;
    entry::PumpOnce();
  }
}

void KySaisie::ScanClavier(std::string& R, bool& A) {
  auto& st = entry::EntryState();
  KyDec kd;
  // While queued keys are replayed no key is taken from the keyboard: what the user types
  // meanwhile waits, in order, behind them instead of being replaced by them.
  if (st.ListeClavierVirtuel.empty()) entry::PumpOnce();
  if (kd.AbandonSaisie()) return;
  if (!st.ListeClavierVirtuel.empty()) {
    auto [code, typed] = st.ListeClavierVirtuel.front();
    st.ListeClavierVirtuel.pop_front();
    ModifClavier(code, typed);
    kd.ClavierAuto() = true;
  }
  if (st.ToucheEnAttente == 0) return;
  if (!st.EstCaractere) {
    A = true;
    // Ctrl+R hands back whatever character the caller left in R.
    if (st.ToucheEnAttente == kCtrlR) {
      st.ToucheEnAttente = 0;
      st.CaractereRepete = true;
    }
  } else if (st.ToucheEnAttente >= 1 && st.ToucheEnAttente <= 255) {
    A = true;
    R = std::string(1, static_cast<char>(static_cast<unsigned char>(st.ToucheEnAttente)));
    st.ToucheEnAttente = 0;
  } else {
    A = false;
  }
}

void KySaisie::Saisie(std::string& R, std::int16_t& Code) {
  auto& st = entry::EntryState();
  KyDec kd;
  st.ToucheEnAttente = 0;  // a key typed before the wait begins is lost
  bool a = false;
  while (!a) {
    if (kd.AbandonSaisie()) {
      a = true;
      st.ToucheEnAttente = 0;
    } else {
      ScanClavier(R, a);
    }
  }
  Code = st.ToucheEnAttente;
}

void KySaisie::Saisie(std::string& R) {
  std::int16_t code = 0;
  Saisie(R, code);
}

void KySaisie::IntercepteClavierKY(bool I) { entry::SetKeyboardInterception(I); }

const KySaisie::KeyQueue& KySaisie::ListeClavierVirtuel() const {
  return entry::EntryState().ListeClavierVirtuel;
}

std::int16_t KySaisie::ToucheEnAttente() const { return entry::EntryState().ToucheEnAttente; }

bool KySaisie::EstCaractere() const { return entry::EntryState().EstCaractere; }

}  // namespace ky
