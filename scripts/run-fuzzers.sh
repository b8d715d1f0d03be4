#!/usr/bin/env bash
# Runs libFuzzer harnesses built by `make fuzz` for a set time each, one after
# the other, and prints per harness the executions, the coverage (cov: edges,
# ft: features) and the findings.
#   scripts/run-fuzzers.sh BUILD_DIR SECONDS HARNESS...
# Each harness starts from the committed inputs of fuzz/corpus/<harness> and
# the fixture folders BUILD_DIR/fuzz/<harness>.seeds lists, and grows its own corpus in BUILD_DIR/fuzz-work/<harness>; inputs that crash,
# leak, exhaust memory or time out land in BUILD_DIR/fuzz-findings/<harness>.
# Exits non-zero when any harness found something.
set -uo pipefail

build_dir=$1
seconds=$2
shift 2
source_dir=$(cd "$(dirname "$0")/.." && pwd)
status=0

for harness in "$@"; do
  fuzzer="$build_dir/fuzz/fuzz_$harness"
  work="$build_dir/fuzz-work/$harness"
  findings="$build_dir/fuzz-findings/$harness"
  log="$build_dir/fuzz-logs/$harness.log"
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  seeds=()
  [ -f "$build_dir/fuzz/$harness.seeds" ] && mapfile -t seeds < <(grep -v '^$' "$build_dir/fuzz/$harness.seeds")
  "$fuzzer" "$work" "$source_dir/fuzz/corpus/$harness" "${seeds[@]}" \
    -max_total_time="$seconds" -max_len=32768 -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 \
    -artifact_prefix="$findings/" >"$log" 2>&1
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)
  found=$(find "$findings" -type f | wc -l)
  echo "$harness: ${runs:-?} executions, ${coverage:-no coverage reported}, $found findings (log: $log)"
  [ "$found" -eq 0 ] || status=1
done
exit $status
