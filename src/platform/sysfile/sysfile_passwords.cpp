// Company passwords are kept only as libsodium password hashes (crypto_pwhash_str, argon2id) and
// checked by verification; the typed text is never stored.
#include <sodium.h>

#include <stdexcept>

#include "platform/base/cp1252.h"
#include "platform/base/error.h"
#include "platform/base/text_fit.h"
#include "platform/sysfile/SystemFileService.h"
#include "platform/sysfile/sysfile_internal.h"

namespace ky {
namespace {

// Turns a typed password into a salted hash string and later checks typed text against it. Both
// ways trim the end of the typed text alike, so "abc " matches "abc". The cost settings are shared
// by the whole process and affect new hashes only, since each hash string carries its own.
struct Cost {
  unsigned long long ops = crypto_pwhash_OPSLIMIT_INTERACTIVE;
  std::size_t mem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
};

Cost& HashCost() {
  static Cost cost;
  return cost;
}

void InitSodium() {
  // sodium_init gives 1 when already started, so only a negative result fails; the outcome is
  // kept, and after a failure each later call throws again.
  static const bool ok = sodium_init() >= 0;
  if (!ok) throw KyError(kErrPathAccess, "libsodium indisponible", "SystemFileService");
}

}  // namespace

void SetPasswordHashCost(unsigned long long ops, std::size_t mem) { HashCost() = Cost{ops, mem}; }

std::string HashMotDePasse(std::string_view password) {
  password = TrimEndView(password, kBlankAndControls);
  if (password.empty()) return {};
  InitSodium();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), HashCost().ops, HashCost().mem) !=
      0) {
    throw KyError(kErrPathAccess, "Mémoire Insuffisante pour le Mot de Passe"_cp,
                  "SystemFileService");
  }
  std::string hash(out);
  sodium_memzero(out, sizeof out);
  return hash;
}

bool EstEmpreinteMotDePasse(std::string_view text) {
  // The size constant counts the closing NUL, hence the strict comparison.
  return text.starts_with("$argon2") && text.size() < crypto_pwhash_STRBYTES;
}

bool VerifMotDePasse(std::string_view check_value, std::string_view typed) {
  typed = TrimEndView(typed, kBlankAndControls);
  // An empty stored value means no password, so only blank typed text passes.
  if (check_value.empty()) return typed.empty();
  if (!EstEmpreinteMotDePasse(check_value)) return false;
  InitSodium();
  const std::string value(check_value);  // NUL-terminated for libsodium
  return crypto_pwhash_str_verify(value.c_str(), typed.data(), typed.size()) == 0;
}

}  // namespace ky
