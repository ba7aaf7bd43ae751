#!/usr/bin/env bash
# Installs the missing Debian packages, builds into build/ and runs every test headless; then
# runs each test program once whole and shuffled (the real-input one beside the next steps),
# checks the include graph, builds and runs the tests with the address and undefined-behaviour
# sanitizers (build-asan/), and runs every fuzz target for K730_FUZZ_SECONDS seconds
# (default 20; 0 skips them, scripts/fuzz.sh), still beside the real-input program.
# At its end (also when a step fails) it prints the time each step took.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

step_names=()
step_seconds=()
failed_steps=""
step_started=$SECONDS
total_started=$SECONDS
step() {
  step_names+=("$1")
  step_seconds+=($((SECONDS - step_started)))
  step_started=$SECONDS
}
# report_steps [STATUS]: STATUS (else that of the last command) tells whether a step failed.
report_steps() {
  local status=${1:-$?}
  echo "--- step times (s) ---"
  local i
  for i in "${!step_names[@]}"; do
    printf '%6d  %s\n' "${step_seconds[$i]}" "${step_names[$i]}"
  done
  if [ -n "$failed_steps" ]; then
    printf '        failed: %s\n' "$failed_steps"
  elif [ $status -ne 0 ]; then
    printf '%6d  (failed in the next step)\n' $((SECONDS - step_started))
  fi
  printf '%6d  total\n' $((SECONDS - total_started))
}
trap report_steps EXIT

k730_install_packages
step "packages"
k730_build
step "build"
export QT_QPA_PLATFORM=offscreen
(cd build && ctest --output-on-failure --parallel "$(k730_test_jobs)" --timeout 600 "$@")
step "ctest"
# The real-input program spends its run waiting on its X server and the simulator: its whole
# run goes on beside the other programs' and the sanitizer build, not after them.
realinput_log="$(mktemp)"
K730_WHOLE_ONLY=/realinput/ scripts/run_tests_whole.sh build >"$realinput_log" 2>&1 &
realinput_pid=$!
finish() {
  local status=$?
  kill "$realinput_pid" 2>/dev/null || true
  rm -f "$realinput_log"
  report_steps "$status"
}
trap finish EXIT
K730_WHOLE_SKIP=/realinput/ scripts/run_tests_whole.sh build
step "test programs whole and shuffled"
python3 scripts/check_includes.py
step "include graph"
scripts/sanitize.sh
step "sanitizers (build-asan)"
# The fuzz targets run beside the rest of the real-input program's run; a failure of either
# fails the script once both have ended and said what they found.
fuzz_status=0
if [ "${K730_FUZZ_SECONDS:-20}" != 0 ]; then
  scripts/fuzz.sh "${K730_FUZZ_SECONDS:-20}" || fuzz_status=$?
  step "fuzz targets (build-fuzz)"
fi
realinput_status=0
wait "$realinput_pid" || realinput_status=$?
cat "$realinput_log"
step "real-input program whole and shuffled (the rest of its run)"
if [ "$fuzz_status" != 0 ]; then
  echo "a fuzz target found a problem (exit $fuzz_status)" >&2
  failed_steps+="fuzz targets; "
fi
if [ "$realinput_status" != 0 ]; then
  echo "the real-input program failed run whole (exit $realinput_status)" >&2
  failed_steps+="real-input program; "
fi
if [ -n "$failed_steps" ]; then
  exit 1
fi
