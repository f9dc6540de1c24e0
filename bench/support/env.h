// Sizes and settings of a benchmark read from the environment.
#pragma once

#include <cstdlib>

namespace ky::bench {

// The number in the environment variable `name`, or `fallback` when it is unset or empty.
inline long EnvOr(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtol(v, nullptr, 10) : fallback;
}

}  // namespace ky::bench
