#!/usr/bin/env bash
# Fails, naming each file, when a C++ source of src/, tests/, bench/ or fuzz/ differs from what
# clang-format makes of it with the repository's .clang-format. `make format` mends them all.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is missing: run scripts/install-deps.sh" >&2; exit 1; }
bad=$(find src tests bench fuzz \( -name '*.h' -o -name '*.cpp' \) -print0 |
        xargs -0 -P"$(nproc)" -n 40 clang-format --dry-run 2>&1 |
        sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [[ -n "$bad" ]]; then
  echo "Not formatted by clang-format (run 'make format'):" >&2
  echo "$bad" >&2
  exit 1
fi
echo "Formatting: every source as clang-format makes it."
