#!/usr/bin/env bash
# The instructions of the first trial balance of a fresh process against those of a later run of
# the same process, counted by callgrind: what the program itself does in each, whatever the
# machine makes memory touched for the first time cost (on a virtual machine, where a page
# written for the first time can cost tens of microseconds, the times of the benchmark say that
# cost too).
#
#   bench/ledger/balance/instructions.sh BUILD [RUNS]
#
# BUILD is a Release build folder made with -DKY_BENCH=ON. The ledger is the benchmark's
# (KY_BENCH_LEDGER_DIR names a folder to keep it in and reuse it; else it is built in a temporary
# folder, which takes about a minute, then some more under callgrind). RUNS later runs (3 by
# default) follow the first in each of the benchmark's processes. Prints, for each process, the
# instructions of its first run and of each later one, and the first over the later runs' median.
set -euo pipefail
build=${1:?usage: instructions.sh BUILD [RUNS]}
runs=${2:-3}
bench="$(cd "$build" && pwd)/bench/ledger/balance/ledger_balance_bench"
[[ -x "$bench" ]] || { echo "no benchmark at $bench" >&2; exit 1; }
command -v valgrind > /dev/null || { echo "valgrind is not installed (scripts/install-deps.sh)" >&2; exit 1; }
out=$(mktemp -d "${TMPDIR:-/tmp}/balance-instructions.XXXXXX")
trap 'rm -rf "$out"' EXIT
# Counted only inside one run (the function each run calls), a profile written after each.
(cd "$out" && KY_BENCH_SIDES=ours KY_BENCH_RUNS="$runs" KY_BENCH_ROUNDS=1 \
  valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*::OursTrialBalance(double&, double&)' \
  --dump-after='*::OursTrialBalance(double&, double&)' "$bench" > bench.out 2> valgrind.err) ||
  { trap - EXIT; echo "the benchmark failed under callgrind (kept: $out/valgrind.err)" >&2
    tail -5 "$out/valgrind.err" >&2; exit 1; }
found=0
for first in "$out"/callgrind.out.*.1; do
  [[ -e "$first" ]] || continue
  found=1
  pid=${first%.1}
  counts=()
  for ((k = 1; k <= runs + 1; ++k)); do
    counts+=("$(awk '/^summary:/ {print $2}' "$pid.$k")")
  done
  median=$(printf '%s\n' "${counts[@]:1}" | sort -n |
    awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
  awk -v pid="${pid##*.}" -v first="${counts[0]}" -v later="${counts[*]:1}" -v median="$median" \
    'BEGIN { printf "process %s: first run %d instructions, later runs %s; first over the later median %.3f\n", pid, first, later, first / median }'
done
[[ $found -eq 1 ]] || { trap - EXIT; echo "no run was counted (kept: $out)" >&2; exit 1; }
