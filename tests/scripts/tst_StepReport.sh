#!/usr/bin/env bash
# The step times ./test.sh prints at its end (scripts/steps.sh) name every step that failed: the
# one running when the script stopped, and those whose work went on beside the others. After
# ctest failed, ./test.sh names the command that runs the failed tests again, and only those.
set -uo pipefail
steps="$(cd "$(dirname "$0")/../../scripts" && pwd)/steps.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# check CASE SCRIPT PATTERN...: SCRIPT runs as test.sh runs its steps (errexit, the report at its
# exit); each PATTERN (an extended regular expression) must match a whole line of what it prints,
# or, written !PATTERN, none.
check() {
  local name="$1" script="$2" output pattern
  shift 2
  output="$(bash -c "set -euo pipefail; source '$steps'; trap k730_report_steps EXIT; $script" 2>&1)"
  for pattern in "$@"; do
    if [[ "$pattern" == '!'* ]]; then
      grep -qE -- "^${pattern#!}\$" <<<"$output" || continue
      echo "FAILED $name: a line matches ${pattern#!}"
    else
      grep -qE -- "^$pattern\$" <<<"$output" && continue
      echo "FAILED $name: no line matches $pattern"
    fi
    echo "$output" | sed 's/^/    /'
    failures=$((failures + 1))
  done
}

check "the first step fails" 'k730_step packages; false; k730_step build' \
  ' *[0-9]+  packages \(failed\)' '!.*build.*' '!.*next step.*' ' *[0-9]+  total'
check "a later step ends the script" 'k730_step packages; k730_step build; k730_step ctest; exit 3' \
  ' *[0-9]+  packages' ' *[0-9]+  build' ' *[0-9]+  ctest \(failed\)' '!.*packages \(failed\)'
check "steps that ran beside the others" \
  'k730_step build; k730_step sanitizers; k730_step; k730_step_failed sanitizers; k730_step_failed "fuzz targets"; exit 1' \
  ' *[0-9]+  build' ' *[0-9]+  sanitizers' ' *failed: sanitizers; fuzz targets' '!.*\(failed\)'
check "every step passes" 'k730_step packages; k730_step build; k730_step' \
  ' *[0-9]+  packages' ' *[0-9]+  build' '!.*failed.*'
check "the script fails after its last step" 'k730_step build; k730_step; exit 2' \
  ' *[0-9]+  build' ' *failed after the last step \(exit 2\)'

# test.sh ends its background jobs at its exit, before the report, while processes come and go
# (nearly every read of the process tree meets an entry of /proc gone meanwhile).
check "background jobs ended while processes come and go" '
  ( while :; do /bin/true; done ) & churn=$!
  trap "status=\$?; kill \$churn; k730_report_steps \$status" EXIT
  pidfile="$(mktemp)"
  ( sleep 300 & echo $! >"$pidfile"; wait ) & job=$!
  until [ -s "$pidfile" ]; do sleep 0.01; done
  k730_step cleanup
  for round in $(seq 20); do k730_kill_tree $job; done
  # Ended, also when its new parent has not yet taken it away (a zombie).
  state="$(sed -E "s/.*\) (.).*/\1/" "/proc/$(cat "$pidfile")/stat" 2>/dev/null || true)"
  [ -n "$state" ] && [ "$state" != Z ] && echo "a child of the job still runs"
  rm -f "$pidfile"
  k730_step; exit 1' \
  ' *[0-9]+  cleanup' ' *failed after the last step \(exit 1\)' '!.*still runs.*'

# A job that has ended leaves its PID free for another process, which is no job of the script:
# such a process is not signalled.
check "a process that is no job of the script" '
  other="$(sleep 300 >/dev/null 2>&1 & echo $!)"
  k730_kill_tree "$other"
  state="$(sed -E "s/.*\) (.).*/\1/" "/proc/$other/stat" 2>/dev/null || true)"
  [ -n "$state" ] && [ "$state" != Z ] && echo "the other process still runs"
  kill "$other"' \
  'the other process still runs'

# ctest's names as GoogleTest's tests have them. Two fail; the others pass, each with a name that
# a pattern left unescaped or unanchored would take in too.
mkdir "$work/project"
{
  echo 'cmake_minimum_required(VERSION 3.16)'
  echo 'project(again NONE)'
  echo 'enable_testing()'
  for name in Suite.Fails Prefix/Suite.Fails/1; do echo "add_test(NAME \"$name\" COMMAND false)"; done
  for name in SuiteXFails Suite.Fails2 Prefix/Suite.Fails/10 Suite.Passes; do echo "add_test(NAME \"$name\" COMMAND true)"; done
} >"$work/project/CMakeLists.txt"
cmake -S "$work/project" -B "$work/build" >/dev/null
(cd "$work/build" && ctest >/dev/null 2>&1)
again="$(source "$steps"; k730_ctest_failed_again "$work/build")"
pattern="$(sed -nE "s/^run the failed tests again: \.\/test\.sh -R '(.*)'\$/\1/p" <<<"$again")"
rerun="$(cd "$work/build" && ctest -N -R "$pattern" | sed -nE 's/^ *Test +#[0-9]+: //p' | sort | paste -s -d ' ')"
if [ "$rerun" != "Prefix/Suite.Fails/1 Suite.Fails" ]; then
  echo "FAILED the failed tests again: the command reruns \"$rerun\", not the two that failed"
  echo "    $again"
  failures=$((failures + 1))
fi

[ $failures -eq 0 ] && echo "every case passed"
exit $((failures > 0))
