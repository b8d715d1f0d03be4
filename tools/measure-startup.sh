#!/usr/bin/env bash
# Start-up time and memory of the tray program, each binary run in turn on one
# private X server with a tray host, with settings of its own (a first start).
#
#   measure-startup.sh [--runs N] [--settle SECONDS] PROGRAM...
#
# Per program: the shared libraries it loads (ldd), the median time from exec
# to its first diagnostic line and to "Current monitor:" (the program is
# assembled and its tray icon shown), and the median resident memory once it
# has settled. Give two builds to compare them side by side.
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

# One run: "first-line-ms monitor-ms rss-kB".
measure_once() {
  local program=$1 home out pid start first="" assembled="" line rss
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
  sleep "$settle"
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  wait "$drain" 2>/dev/null || true
  exec 4<&-
  rm -rf "$home"
  echo "${first:-nan} ${assembled:-nan} $rss"
}

printf '%-44s %6s %12s %12s %9s\n' program libs first-line-ms assembled-ms rss-MB
declare -A results
for ((run = 0; run < runs; run++)); do
  for program in "$@"; do results[$program]+="$(measure_once "$program")"$'\n'; done
done
for program in "$@"; do
  rows=${results[$program]}
  printf '%-44s %6d %12s %12s %9.1f\n' "$program" "$(ldd "$program" | wc -l)" \
    "$(awk 'NF { print $1 }' <<<"$rows" | median)" "$(awk 'NF { print $2 }' <<<"$rows" | median)" \
    "$(awk 'NF { print $3 / 1024 }' <<<"$rows" | median)"
done
