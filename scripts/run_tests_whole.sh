#!/usr/bin/env bash
# Runs every test program of a build folder once as a whole, in one process, in a random
# order (--gtest_shuffle), so that no test leans on another's leftovers. The seed of each run
# is printed; rerun a failure with --gtest_random_seed=SEED. With K730_STOP_AT_FIRST=1 the
# first program that fails ends the run.
#   scripts/run_tests_whole.sh [BUILD_DIR] [extra gtest arguments...]
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
shift || true
export QT_QPA_PLATFORM=offscreen
export K730_BUILD_DIR="$build"

mapfile -t programs < <(find "$build/tests" -type f -name '*_tests' -perm -u+x | sort)
if [ ${#programs[@]} -eq 0 ]; then
  echo "no test programs in $build/tests" >&2
  exit 1
fi
failed=()
for program in "${programs[@]}"; do
  name="${program#"$build"/}"
  log="$(mktemp)"
  start=$SECONDS
  (cd "$(dirname "$program")" && timeout 900 "$program" --gtest_shuffle "$@") >"$log" 2>&1
  status=$?
  seed="$(grep -o 'seed of [0-9]*' "$log" | head -n 1 | grep -o '[0-9]*$')"
  if [ $status -eq 0 ]; then
    echo "ok     $name (seed ${seed:-?}, $((SECONDS - start)) s)"
  else
    echo "FAILED $name (seed ${seed:-?}, exit $status)"
    grep -E '^\[  FAILED  \]|Failure|ERROR|runtime error|Sanitizer' "$log" | head -n 40
    tail -n 20 "$log"
    failed+=("$name")
    if [ "${K730_STOP_AT_FIRST:-0}" = 1 ]; then
      break
    fi
  fi
  rm -f "$log"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "test programs that failed run whole: ${failed[*]}" >&2
  exit 1
fi
