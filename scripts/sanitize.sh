#!/usr/bin/env bash
# Builds test programs with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan
# (beside build/) and runs each once, whole and shuffled; the first error a sanitizer finds
# ends the run (halt_on_error) and fails the script.
#   scripts/sanitize.sh                     the widget-free test programs whole, and the window
#                                           tests that drive each poll's task (what CI runs)
#   K730_SANITIZE_ALL=1 scripts/sanitize.sh every test program whole, the windows' too
#   K730_JOBS=2 scripts/sanitize.sh
#   scripts/sanitize.sh build               builds what the run needs and runs nothing (test.sh
#                                           builds beside its other steps, then runs)
# The polls run on stacks of their own (TBackgroundTask) that the sanitizer has to follow as they
# switch: CI runs the window tests of every poll (the heartbeat, the keypad, the Monitor Panel,
# the Status and trend loops, the PLC status pass), not their programs whole, which on CI's two
# cores would take longer than the whole CI run may. Leak reports are off: the
# program keeps some windows for its whole run on purpose. The test programs are compiled in
# unity batches; the widget-free libraries one object per source, so that the check of the order
# of global initialisations (strict_init_order) still sees every unit of theirs on its own. The
# libraries of windows are batched too in CI's run (on two cores their one-object-per-source
# build alone would take a quarter of an hour), one object per source with K730_SANITIZE_ALL.
# Everything is compiled unoptimised: the sanitizers check every access there as well, it
# compiles in about 60% of -O1's time, and the tests run only a little slower.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-asan"
source "$root/scripts/numbers.sh"
k730_switch_number jobs K730_JOBS "$(nproc)" 1
flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
unity=WINDOWS
poll_tests_only=ON
if [ "${K730_SANITIZE_ALL:-0}" = 1 ]; then
  unity=TESTS
  poll_tests_only=OFF
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DK730_BUILD_BENCH=OFF -DK730_BUILD_SCREENSHOTS=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" -DK730_UNITY="$unity" \
  -DK730_POLL_TESTS_ONLY="$poll_tests_only" "${launcher[@]}" >/dev/null

targets=(k730-drivesim base_tests platform_core_tests model_tests comm_tests monitor_core_tests plc_core_tests
         drivesim_tests app_tests monitor_tests plc_tests)
# The window programs' tests of the polls' tasks (the programs are built from the files that
# hold them, K730_POLL_TESTS_ONLY); every other program named above runs whole.
export K730_WHOLE_FILTERS="\
app_tests MainFormLinkTest.*:CommandsDuringHeartbeat.*
monitor_tests Keypad*:StatusScreenTest.*:StatusKeypadTest.*:MonitorPollingTest.*:TrendRecorderTest.*:ScreensBesideTheKeypad.*
plc_tests PlcDuringStatusPass.*:PlcGoingOnline.*"
if [ "${K730_SANITIZE_ALL:-0}" = 1 ]; then
  K730_WHOLE_FILTERS=""
  cmake --build "$build" --parallel "$jobs"
else
  # A program left over from a whole build would run too: only these are kept.
  while read -r program; do
    [[ " ${targets[*]} " == *" ${program##*/} "* ]] || rm -f "$program"
  done < <(find "$build/tests" -type f -name '*_tests' 2>/dev/null)
  cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"
fi

[ "${1:-}" = build ] && exit 0

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=0:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
K730_STOP_AT_FIRST=1 "$root/scripts/run_tests_whole.sh" "$build"
