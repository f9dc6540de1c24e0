#!/usr/bin/env bash
# Two builds' benchmarks side by side in the same minutes: each benchmark of a list run by one
# build then the other, each run in a process of its own, taking turns for a number of rounds
# (the first build first in odd rounds, the second first in even ones), all under one TMPDIR;
# then each side's median and spread (lowest – highest) of every time and rate, and the load
# average at the start and end of each run.
#
#   bench/support/compare_builds.sh [-r ROUNDS] [-o OUT] BEFORE_BUILD AFTER_BUILD LIST
#   bench/support/compare_builds.sh -s OUT          (the summary of runs already made)
#
# BEFORE_BUILD and AFTER_BUILD are Release build folders made with -DKY_BENCH=ON. LIST holds one
# benchmark a line, fields separated by '|': a label, the program's path inside the build folder,
# environment settings (NAME=value, separated by spaces), the program's arguments; '#' starts a
# comment. For example:
#
#   posting | bench/ledger/posting/ledger_posting_bench | KY_BENCH_ITERATIONS=20000 | --benchmark_filter=BM_EnrEcr/
#   closing | bench/ledger/closing/ledger_closing_bench | | --lines=100000
#
# OUT (a new folder under the temporary folder by default) receives each run's JSON
# (runs/<label>.<before|after>.<round>.json), its output (.log), runs.tsv (label, side, round,
# start and end times, load averages, exit code) and summary.txt. A time or rate is called
# slower (or faster) only when every run of one side is beyond every run of the other: a
# difference inside the spread of the runs is noise.
set -euo pipefail

rounds=3
out=""
summary_only=""
while getopts "r:o:s:" opt; do
  case $opt in
    r) rounds=$OPTARG ;;
    o) out=$OPTARG ;;
    s) summary_only=$OPTARG ;;
    *) sed -n '8,9p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

summarise() {
  python3 - "$1" <<'PY'
import json, os, statistics, sys
from collections import defaultdict

out = sys.argv[1]
# (label, benchmark) -> metric -> side -> values
runs = defaultdict(lambda: defaultdict(lambda: defaultdict(list)))
order = []
entries = []  # (label, side, benchmark)
for name in sorted(os.listdir(os.path.join(out, "runs"))):
    if not name.endswith(".json"):
        continue
    label, side, _round, _ = name.rsplit(".", 3)
    try:
        with open(os.path.join(out, "runs", name)) as f:
            data = json.load(f)
    except (OSError, ValueError):
        continue
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "aggregate" or b.get("error_occurred"):
            continue
        entries.append((label, side, b))

# A label whose one benchmark is named differently on the two sides (its harness changed: a
# size argument, a child process): its counters compared, its whole time not.
names = defaultdict(lambda: defaultdict(set))
for label, side, b in entries:
    names[label][side].add(b["name"])
renamed = {}
for label, sides in names.items():
    bn, an = sides.get("before", set()), sides.get("after", set())
    if bn != an and len(bn) == 1 and len(an) == 1:
        renamed[label] = next(iter(an))

for label, side, b in entries:
    key = (label, renamed.get(label, b["name"]))
    if key not in order:
        order.append(key)
    unit = b.get("time_unit", "ns")
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[unit]
    if label not in renamed:
        runs[key]["real_time_s"][side].append(b["real_time"] * scale)
    for k, v in b.items():
        if isinstance(v, (int, float)) and not isinstance(v, bool) and k not in (
            "real_time", "cpu_time", "iterations", "repetitions", "repetition_index",
            "threads", "family_index", "per_family_instance_index"):
            runs[key][k][side].append(float(v))

def kind(metric):
    """'low' when lower is better (times), 'high' when higher is better (rates), else None."""
    if metric.endswith("per_second") or metric.endswith("_per_s"):
        return "high"
    if metric.endswith("seconds") or metric == "real_time_s" or metric.endswith("_ms") \
            or metric.endswith("_us") or metric.startswith("us_per") or metric.startswith("ns_per"):
        return "low"
    return None

def fmt(v):
    a = abs(v)
    if a >= 1e5:
        return f"{v:,.0f}"
    if a >= 100:
        return f"{v:.0f}"
    if a >= 1:
        return f"{v:.3g}"
    return f"{v:.3g}"

lines = []
verdicts = defaultdict(int)
for key in order:
    label, bench = key
    lines.append(f"{label}  {bench}")
    for metric, sides in runs[key].items():
        k = kind(metric)
        if k is None and not metric.endswith("rss_mb"):
            continue
        b, a = sides.get("before", []), sides.get("after", [])
        if not b or not a:
            continue
        mb, ma = statistics.median(b), statistics.median(a)
        verdict = ""
        if k is not None:
            worse = (min(a) > max(b)) if k == "low" else (max(a) < min(b))
            better = (max(a) < min(b)) if k == "low" else (min(a) > max(b))
            verdict = "SLOWER" if worse else ("faster" if better else "noise")
            verdicts[verdict] += 1
        ratio = ma / mb if mb else float("nan")
        lines.append(
            f"    {metric:<40} before {fmt(mb):>10} ({fmt(min(b))} – {fmt(max(b))}) n={len(b)}"
            f"  after {fmt(ma):>10} ({fmt(min(a))} – {fmt(max(a))}) n={len(a)}"
            f"  after/before {ratio:.3f}  {verdict}")
loads = []
tsv = os.path.join(out, "runs.tsv")
if os.path.exists(tsv):
    with open(tsv) as f:
        for row in f:
            p = row.split("\t")
            if len(p) >= 7 and p[0] != "label":
                loads += [float(p[5]), float(p[6])]
if loads:
    lines.append(f"load average over the runs: {min(loads):.1f} – {max(loads):.1f} "
                 f"(median {statistics.median(loads):.1f})")
lines.append("verdicts: " + ", ".join(f"{k} {v}" for k, v in sorted(verdicts.items())))
text = "\n".join(lines) + "\n"
with open(os.path.join(out, "summary.txt"), "w") as f:
    f.write(text)
sys.stdout.write(text)
PY
}

if [[ -n $summary_only ]]; then
  summarise "$summary_only"
  exit 0
fi
if [[ $# -ne 3 ]]; then
  sed -n '8,9p' "$0" >&2
  exit 2
fi
before=$(cd "$1" && pwd)
after=$(cd "$2" && pwd)
list=$3
[[ -n $out ]] || out=$(mktemp -d "${TMPDIR:-/tmp}/ky-compare.XXXXXX")
mkdir -p "$out/runs"
[[ -f $out/runs.tsv ]] || printf 'label\tside\tround\tstart\tend\tload_start\tload_end\texit\n' > "$out/runs.tsv"

# One run: label side round build program env args.
run_one() {
  local label=$1 side=$2 round=$3 build=$4 prog=$5 envs=$6 args=$7
  local base="$out/runs/$label.$side.$round"
  local load0 load1 t0 t1 rc=0
  load0=$(cut -d' ' -f1 /proc/loadavg)
  t0=$(date -u +%H:%M:%S)
  # shellcheck disable=SC2086  # the settings and arguments are words on purpose
  (cd "$build" && env $envs "$build/$prog" $args --benchmark_out="$base.json" \
      --benchmark_out_format=json) > "$base.log" 2>&1 || rc=$?
  t1=$(date -u +%H:%M:%S)
  load1=$(cut -d' ' -f1 /proc/loadavg)
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$label" "$side" "$round" "$t0" "$t1" "$load0" \
    "$load1" "$rc" >> "$out/runs.tsv"
  echo "$t1 $label $side round $round: exit $rc, load $load0 → $load1"
}

trim() { local s=$1; s=${s#"${s%%[![:space:]]*}"}; echo "${s%"${s##*[![:space:]]}"}"; }

for ((r = 1; r <= rounds; r++)); do
  while IFS='|' read -r label prog envs args || [[ -n $label ]]; do
    label=$(trim "${label%%#*}")
    [[ -n $label ]] || continue
    prog=$(trim "$prog"); envs=$(trim "${envs:-}"); args=$(trim "${args:-}")
    if ((r % 2 == 1)); then
      run_one "$label" before "$r" "$before" "$prog" "$envs" "$args"
      run_one "$label" after "$r" "$after" "$prog" "$envs" "$args"
    else
      run_one "$label" after "$r" "$after" "$prog" "$envs" "$args"
      run_one "$label" before "$r" "$before" "$prog" "$envs" "$args"
    fi
  done < "$list"
done
summarise "$out"
echo "runs and summary in $out"
