#!/usr/bin/env bash
# Runs every libFuzzer program of a build for a bounded time each, on a copy of its seed corpus
# (new inputs stay in the work folder, the corpus in the tree is left as it is).
#   fuzz/run.sh <build dir of the fuzz programs> <seconds per harness> [harness...]
# A finding stops the run: its input is in <work>/<harness>/findings; copy it into
# fuzz/repro/<harness>/ with the mend, and `make test` replays it from then on.
set -euo pipefail
bin=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  harnesses=(lists numtext formula rtf sysfile dab zip menu bank fec imports)
fi
work=$(dirname "$bin")/fuzz-work
for h in "${harnesses[@]}"; do
  mkdir -p "$work/$h/corpus" "$work/$h/findings"
  cp -n "$here/corpus/$h"/* "$work/$h/corpus/" 2>/dev/null || true
  if [ -d "$here/repro/$h" ]; then cp -n "$here/repro/$h"/* "$work/$h/corpus/" 2>/dev/null || true; fi
  echo "== fuzz_$h for ${seconds}s"
  "$bin/fuzz_$h" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$work/$h/findings/" "$work/$h/corpus"
done
echo "No finding in ${#harnesses[@]} harnesses (${seconds}s each)."
