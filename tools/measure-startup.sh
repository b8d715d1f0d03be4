#!/usr/bin/env bash
# Start-up time and memory of the tray program, each binary run in turn on one
# private X server with a tray host, with settings of its own (a first start).
#
#   measure-startup.sh [--runs N] [--settle SECONDS] PROGRAM...
#
# Per program: the shared libraries it loads (ldd), the median time from exec
# to its first diagnostic line and to "Current monitor:" (the program is
# assembled and its tray icon shown), and, from a second after that over
# SECONDS (default 3), the wake-ups per second (voluntary context switches) of
# the whole process and of its device watcher thread, and the resident memory
# at the end. Give two builds to compare them side by side.
set -euo pipefail

runs=5
settle=3
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --settle) settle=$2; shift 2 ;;
    -*) echo "measure-startup.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: measure-startup.sh [--runs N] [--settle SECONDS] PROGRAM..." >&2
  exit 2
fi

here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${MEASURE_STARTUP_INSIDE:-}" ]; then
  MEASURE_STARTUP_INSIDE=1 exec "$here/../tests/support/run-with-xvfb.sh" --tray -- \
    "$0" --runs "$runs" --settle "$settle" "$@"
fi

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Voluntary context switches so far: of every thread of a process, and of its "spinewise-watch" thread.
switches() {
  local task total=0 watch=0 count
  for task in /proc/"$1"/task/*; do
    count=$(awk '/^voluntary_ctxt_switches:/ { print $2 }' "$task/status" 2>/dev/null || echo 0)
    total=$((total + count))
    [ "$(cat "$task/comm" 2>/dev/null)" = spinewise-watch ] && watch=$count
  done
  echo "$total $watch"
}

# One run: "first-line-ms monitor-ms rss-kB wakeups/s watch-wakeups/s".
measure_once() {
  local program=$1 home out pid start first="" assembled="" line rss before after
  home=$(mktemp -d)
  out="$home/out"
  mkfifo "$out"
  start=$(now_ms)
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" "$program" >"$out" 2>/dev/null &
  pid=$!
  exec 4<"$out"
  while IFS= read -r -t 30 line <&4; do
    [ -z "$first" ] && first=$(($(now_ms) - start))
    if [[ $line == "Current monitor:"* ]]; then assembled=$(($(now_ms) - start)); break; fi
  done
  # Keep reading, so that the program never blocks on a full pipe.
  cat <&4 >/dev/null &
  local drain=$!
  sleep 1
  read -r -a before <<<"$(switches "$pid")"
  sleep "$settle"
  read -r -a after <<<"$(switches "$pid")"
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  wait "$drain" 2>/dev/null || true
  exec 4<&-
  rm -rf "$home"
  echo "${first:-nan} ${assembled:-nan} $rss" \
    "$(awk -v b="${before[0]}" -v a="${after[0]}" -v s="$settle" 'BEGIN { print (a - b) / s }')" \
    "$(awk -v b="${before[1]}" -v a="${after[1]}" -v s="$settle" 'BEGIN { print (a - b) / s }')"
}

printf '%-40s %5s %13s %12s %7s %10s %15s\n' program libs first-line-ms assembled-ms rss-MB wakeups/s watch-wakeups/s
declare -A results
for ((run = 0; run < runs; run++)); do
  for program in "$@"; do results[$program]+="$(measure_once "$program")"$'\n'; done
done
for program in "$@"; do
  rows=${results[$program]}
  column() { awk -v c="$1" 'NF { print $c }' <<<"$rows" | median; }
  printf '%-40s %5d %13s %12s %7.1f %10.1f %15.1f\n' "$program" "$(ldd "$program" | wc -l)" \
    "$(column 1)" "$(column 2)" "$(awk 'NF { print $3 / 1024 }' <<<"$rows" | median)" "$(column 4)" "$(column 5)"
done
