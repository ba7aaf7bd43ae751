#!/usr/bin/env bash
# Runs every test program of a build folder once as a whole, in one process, in a random
# order (--gtest_shuffle), so that no test leans on another's leftovers. The seed of each run
# is printed; rerun a failure with --gtest_random_seed=SEED. Programs run side by side, two
# per core (K730_TEST_JOBS); each one's result is printed when it ends. With
# K730_STOP_AT_FIRST=1 no program starts after one has failed. K730_WHOLE_ONLY / K730_WHOLE_SKIP
# (extended regular expressions on the program's path) run only / all but the programs matched.
# K730_WHOLE_FILTERS holds lines "PROGRAM GTEST_FILTER": that program runs only the tests its
# filter takes (still in one process, shuffled); the others run whole.
#   scripts/run_tests_whole.sh [BUILD_DIR] [extra gtest arguments...]
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
shift || true
export QT_QPA_PLATFORM=offscreen
export K730_BUILD_DIR="$build"
source "$root/scripts/hang_watch.sh"
k730_switch_number jobs K730_TEST_JOBS $((2 * $(nproc))) 1 || exit 2
source "$root/scripts/steps.sh"
# A hung program is ended (k730_run_watched): one in which no test has started or ended for the
# quiet limit, or whose whole run has taken the run limit. The quiet limit bounds one test: twice
# ctest's limit of a test (300 s), which every test meets sixteen to a core. A whole run takes as
# long as the load makes it: its limit only stops one that goes on for hours. Under the
# sanitizers every step runs several times slower, and the real-input program's tests wait on
# their X server at every step: there a test has three times as long.
test_quiet_limit=600 run_limit=3600
slow_test_quiet_limit=1800 slow_run_limit=14400
if grep -q -e '-fsanitize=' "$build/CMakeCache.txt" 2>/dev/null; then
  test_quiet_limit=$slow_test_quiet_limit run_limit=$slow_run_limit
fi

mapfile -t programs < <(find "$build/tests" -type f -name '*_tests' -perm -u+x | sort \
  | grep -E -- "${K730_WHOLE_ONLY:-.}" | { if [ -n "${K730_WHOLE_SKIP:-}" ]; then grep -v -E -- "$K730_WHOLE_SKIP"; else cat; fi; })
if [ ${#programs[@]} -eq 0 ]; then
  echo "no test programs in $build/tests" >&2
  exit 1
fi
results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT

# Runs one program; its report goes to $results/N.out, its failure marks $results/N.failed.
run_one() {
  local index="$1" program="$2"
  local name="${program#"$build"/}"
  local log="$results/$index.log"
  local start=$SECONDS
  local filter=() line
  while read -r line; do
    [ "${line%% *}" = "${program##*/}" ] && filter=("--gtest_filter=${line#* }")
  done <<<"${K730_WHOLE_FILTERS:-}"
  local quiet=$test_quiet_limit limit=$run_limit
  case "$name" in */realinput/*) quiet=$slow_test_quiet_limit limit=$slow_run_limit ;; esac
  (cd "$(dirname "$program")" && k730_run_watched "$quiet" "$limit" "$log" "$program" --gtest_shuffle "${filter[@]}" "${@:3}")
  local status=$?
  local seed
  seed="$(grep -o 'seed of [0-9]*' "$log" | head -n 1 | grep -o '[0-9]*$')"
  if [ $status -eq 0 ]; then
    echo "ok     $name${filter:+ (filtered)} (seed ${seed:-?}, $((SECONDS - start)) s)" >"$results/$index.part"
  else
    # The tests that failed, and the one running when the program ended or was ended.
    local tests
    mapfile -t tests < <({ k730_failed_tests "$log"; k730_test_running "$log"; } | grep . | sort -u)
    {
      echo "FAILED $name (seed ${seed:-?}, exit $status)"
      # Each failure with the lines that say what failed.
      grep -E -A 6 '^\[  FAILED  \]|Failure|ERROR|runtime error|Sanitizer' "$log" | cut -c 1-1000 | head -n 200
      tail -n 20 "$log" | sed -e '$a\' # a last line with no end of its own ends here
      echo "again, whole in this order: K730_WHOLE_ONLY='/${program##*/}\$' scripts/run_tests_whole.sh" \
        "$(printf '%q ' "${build#"$root"/}" "${filter[@]}" "${@:3}")--gtest_random_seed=${seed:-0}"
      [ ${#tests[@]} -gt 0 ] && echo "again, alone: $(k730_tests_again "${tests[@]}")"
    } >"$results/$index.part"
    echo "$name" >"$results/$index.failed"
  fi
  mv "$results/$index.part" "$results/$index.out"
}

# The longest programs start first, so that the last one to end is a short one.
mapfile -t programs < <(ls -S "${programs[@]}")
running=0
for index in "${!programs[@]}"; do
  if [ "${K730_STOP_AT_FIRST:-0}" = 1 ] && compgen -G "$results/*.failed" >/dev/null; then
    break
  fi
  run_one "$index" "${programs[$index]}" "$@" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  for out in "$results"/*.out; do
    [ -f "$out" ] && cat "$out" && rm -f "$out"
  done
done
wait
for out in "$results"/*.out; do
  [ -f "$out" ] && cat "$out"
done
if compgen -G "$results/*.failed" >/dev/null; then
  echo "test programs that failed run whole: $(cat "$results"/*.failed | tr '\n' ' ')" >&2
  exit 1
fi
