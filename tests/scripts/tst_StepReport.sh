#!/usr/bin/env bash
# The step times ./test.sh prints at its end (scripts/steps.sh) name every step that failed: the
# one running when the script stopped, and those whose work went on beside the others.
set -uo pipefail
steps="$(cd "$(dirname "$0")/../../scripts" && pwd)/steps.sh"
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

[ $failures -eq 0 ] && echo "every case passed"
exit $((failures > 0))
