#!/usr/bin/env bash
# Installs the missing Debian packages, builds into build/ and runs every test headless; then
# runs each test program once whole and shuffled (the real-input one beside the next steps),
# checks the include graph, runs the tests built with the address and undefined-behaviour
# sanitizers (build-asan/), and runs every fuzz target for K730_FUZZ_SECONDS seconds
# (default 20; 0 skips them, scripts/fuzz.sh), still beside the real-input program. The
# sanitizer and fuzz builds go on from the end of the first build, beside the tests.
# At its end (also when a step fails) it prints the time each step took.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
source scripts/steps.sh
# The numbers it is given, refused before anything runs when they are none.
ctest_jobs="$(k730_ctest_jobs)"
k730_switch_number fuzz_seconds K730_FUZZ_SECONDS 20 0
trap k730_report_steps EXIT

k730_step "packages"
k730_install_packages
k730_step "build"
k730_build
side_pid=""
realinput_pid=""
fuzz_pid=""
side_log="$(mktemp)"
realinput_log="$(mktemp)"
fuzz_log="$(mktemp)"
finish() {
  local status=$?
  local pid
  for pid in "$side_pid" "$realinput_pid" "$fuzz_pid"; do
    [ -n "$pid" ] && k730_kill_tree "$pid"
  done
  rm -f "$side_log" "$realinput_log" "$fuzz_log"
  k730_report_steps "$status"
}
trap finish EXIT
# The tests spend much of their time waiting: the sanitizer and fuzz builds go on beside them
# at the lowest priority and take the CPU they leave. A build that fails here fails again,
# with its errors, in its own step below.
(
  nice -n 19 scripts/sanitize.sh build
  if [ "$fuzz_seconds" != 0 ]; then
    nice -n 19 scripts/fuzz.sh build
  fi
) >"$side_log" 2>&1 &
side_pid=$!
export QT_QPA_PLATFORM=offscreen
k730_step "ctest"
if ! (cd build && ctest --output-on-failure --parallel "$ctest_jobs" --timeout 600 "$@"); then
  k730_ctest_failed_again build
  exit 1
fi
k730_step "test programs whole and shuffled"
# The real-input program spends its run waiting on its X server and the simulator: its whole
# run goes on beside the other programs' and the sanitizer build, not after them.
K730_WHOLE_ONLY=/realinput/ scripts/run_tests_whole.sh build >"$realinput_log" 2>&1 &
realinput_pid=$!
K730_WHOLE_SKIP=/realinput/ scripts/run_tests_whole.sh build
k730_step "include graph"
python3 scripts/check_includes.py
k730_step "sanitizer and fuzz builds (what was left of them after the tests)"
side_status=0
wait "$side_pid" || side_status=$?
side_pid=""
if [ "$side_status" != 0 ]; then
  cat "$side_log"
fi
k730_step "sanitizers (build-asan), the fuzz targets beside"
# The fuzz targets run beside the sanitized tests, which mostly wait on the simulator, and the
# rest of the real-input program's run; a failure of any of them fails the script once all
# have ended and said what they found.
fuzz_status=0
if [ "$fuzz_seconds" != 0 ]; then
  scripts/fuzz.sh "$fuzz_seconds" >"$fuzz_log" 2>&1 &
  fuzz_pid=$!
fi
sanitize_status=0
scripts/sanitize.sh || sanitize_status=$?
if [ -n "$fuzz_pid" ]; then
  k730_step "fuzz targets (build-fuzz; the rest of their run)"
  wait "$fuzz_pid" || fuzz_status=$?
  fuzz_pid=""
  cat "$fuzz_log"
fi
k730_step "real-input program whole and shuffled (the rest of its run)"
realinput_status=0
wait "$realinput_pid" || realinput_status=$?
realinput_pid=""
cat "$realinput_log"
k730_step
if [ "$sanitize_status" != 0 ]; then
  echo "a sanitizer found a problem, or a sanitized test failed (exit $sanitize_status)" >&2
  k730_step_failed "sanitizers"
fi
if [ "$fuzz_status" != 0 ]; then
  echo "a fuzz target found a problem (exit $fuzz_status)" >&2
  k730_step_failed "fuzz targets"
fi
if [ "$realinput_status" != 0 ]; then
  echo "the real-input program failed run whole (exit $realinput_status)" >&2
  k730_step_failed "real-input program"
fi
if [ ${#k730_failed_steps[@]} -gt 0 ]; then
  exit 1
fi
