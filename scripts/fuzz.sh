#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# into build-fuzz/ (each target's sources in unity batches) and runs each of them; fails when
# one finds a crash, a leak, an input that takes over a second when replayed alone, or an input
# that breaks a property the target checks.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     every target (or those named) for SECONDS each (default 30)
#   K730_FUZZ_RUNS=1000000 scripts/fuzz.sh 0 project_file     to a number of executions instead
#   scripts/fuzz.sh build                     builds the targets and runs none
#
# The corpus each target builds up is kept in build-fuzz/fuzz/corpus/NAME and used again by the
# next run; a finding is written to build-fuzz/fuzz/findings/NAME-* and replays with
#   build-fuzz/fuzz/fuzz_NAME build-fuzz/fuzz/findings/NAME-crash-...
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/numbers.sh"
build_only=0
seconds=30
if [ "${1:-}" = build ]; then
  build_only=1
elif [ $# -gt 0 ] && ! k730_whole_number seconds "$1"; then
  echo "fuzz.sh: SECONDS $1 is no whole number" >&2
  exit 2
fi
shift || true
build="$root/build-fuzz"
k730_switch_number jobs K730_FUZZ_JOBS $(( $(nproc) < 3 ? $(nproc) : 3 )) 1
k730_switch_number runs K730_FUZZ_RUNS "" 1
k730_switch_number timeout K730_FUZZ_TIMEOUT 10 1

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DK730_FUZZ=ON -DK730_UNITY=ON "${launcher[@]}" >/dev/null
cmake --build "$build" --target fuzzers --parallel "$jobs"
[ "$build_only" = 1 ] && exit 0

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/fuzz/fuzz_*; do
    [ -f "$exe" ] && [ -x "$exe" ] && targets+=("${exe##*/fuzz_}")
  done
fi

symbolizer="$(command -v llvm-symbolizer || true)"
[ -z "$symbolizer" ] && [ -x /usr/lib/llvm-14/bin/llvm-symbolizer ] && symbolizer=/usr/lib/llvm-14/bin/llvm-symbolizer
export ASAN_SYMBOLIZER_PATH="$symbolizer"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen

limit=(-max_total_time="$seconds")
[ -n "$runs" ] && limit=(-runs="$runs")

mkdir -p "$build/fuzz/findings" "$build/fuzz/logs"
# Inputs up to 4 KiB keep a run quick while still holding every section of most files; the
# readers of whole project and PLC files (and their backups, 20-24 KB) get whole files.
max_len_of() {
  case "$1" in
    project_file|plc_file) echo 32768 ;;
    *) echo 4096 ;;
  esac
}
run_one() {
  local name="$1"
  local corpus="$build/fuzz/corpus/$name"
  local log="$build/fuzz/logs/$name.log"
  mkdir -p "$corpus"
  rm -f "$build/fuzz/findings/$name-slow-unit-"*
  # A hang ends the run after K730_FUZZ_TIMEOUT seconds; an input that took a second or more
  # is kept as a slow unit and replayed alone below, so that a busy machine's pause is not
  # taken for a slow input.
  if ! "$build/fuzz/fuzz_$name" "${limit[@]}" -timeout="$timeout" -report_slow_units=1 \
       -rss_limit_mb=2048 -max_len="$(max_len_of "$name")" \
       -print_final_stats=1 -artifact_prefix="$build/fuzz/findings/$name-" \
       "$corpus" "$build/fuzz/seeds/$name" >"$log" 2>&1; then
    echo "fuzz_$name: FOUND A PROBLEM (log: build-fuzz/fuzz/logs/$name.log)"
    grep -E 'ERROR|SUMMARY|fuzz: property|Test unit written' "$log" | head -20
    return 1
  fi
  local unit
  for unit in "$build/fuzz/findings/$name-slow-unit-"*; do
    [ -f "$unit" ] || continue
    if "$build/fuzz/fuzz_$name" -timeout=1 -runs=1 "$unit" >>"$log" 2>&1; then
      echo "fuzz_$name: an input was slow under load but replays within a second"
      rm -f "$unit"
    else
      echo "fuzz_$name: FOUND A PROBLEM: an input takes over a second (${unit#"$root/"}, log: build-fuzz/fuzz/logs/$name.log)"
      return 1
    fi
  done
  echo "fuzz_$name: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') executions, nothing found"
}
failed=0
running=0
for name in "${targets[@]}"; do
  run_one "$name" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit "$failed"
