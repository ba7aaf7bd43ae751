#!/usr/bin/env bash
# scripts/robustness.sh with a stand-in test program: busy processes on every other core of the
# machine (also when the script itself runs pinned) or on the cores named, failures summed by test
# name with each copy's seed, a hung copy ended with everything it started, and options refused
# up front that are no numbers, would run nothing or name cores the machine does not have.
set -uo pipefail
robustness="$(cd "$(dirname "$0")/../../scripts" && pwd)/robustness.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# The stand-in test program; MODE says what it does.
cp "$(dirname "$0")/standin_gtest.sh" "$work/standin"

# check CASE STATUS COMMAND PATTERN...: COMMAND must end with STATUS and print a whole line
# matching each PATTERN (an extended regular expression).
check() {
  local name="$1" want="$2" command="$3" output status pattern
  shift 3
  output="$(bash -c "$command" 2>&1)"
  status=$?
  if [ "$status" != "$want" ]; then
    echo "FAILED $name: status $status, not $want"
    echo "$output" | sed 's/^/    /'
    failures=$((failures + 1))
  fi
  for pattern in "$@"; do
    grep -qE -- "^$pattern\$" <<<"$output" && continue
    echo "FAILED $name: no line matches $pattern"
    echo "$output" | sed 's/^/    /'
    failures=$((failures + 1))
  done
}

cores=$(nproc --all)
others=""
for ((core = 1; core < cores; core++)); do others+=" $core:1"; done
check "pinned to core 0, busy on every other core" 0 \
  "taskset -c 0 '$robustness' -n 2 -c 0 -b 1 -r 2 '$work/standin'" \
  "robustness: 2 copies of standin on cores 0, $((cores - 1)) busy processes \\(per core:${others:- none}\\), 2 round\\(s\\)" \
  'round 1: 2 of 2 copies passed in [0-9]+ s .*' 'round 2: 2 of 2 copies passed in [0-9]+ s .*' \
  'every copy passed \([0-9]+ s\)'
check "busy on its own cores too" 0 "'$robustness' -n 1 -c 0 -b 0 -B 1 '$work/standin'" \
  'robustness: 1 copies of standin on cores 0, 1 busy processes \(per core: 0:1\), 1 round\(s\)'
check "failures summed by test" 1 "MODE=fail '$robustness' -n 2 -c 0 -b 0 -r 2 -k '$work/kept' '$work/standin'" \
  'round 1: 0 of 2 copies passed in [0-9]+ s .*' ' +4 Standin.Fails/0' \
  $'Standin.Fails/0\tround 1 copy 1 seed 4711' $'Standin.Fails/0\tround 2 copy 2 seed 4711' \
  "the copies' output: $work/kept"
if [ "$cores" -ge 3 ]; then
  check "busy on the cores named" 0 "'$robustness' -n 1 -c 0 -b 2 -l 1,2 '$work/standin'" \
    'robustness: 1 copies of standin on cores 0, 4 busy processes \(per core: 1:2 2:2\), 1 round\(s\)'
fi
check "a hung copy" 1 "MODE=hang LEFT='$work/left' '$robustness' -n 2 -c 0 -b 0 -t 1 '$work/standin'" \
  $'\\(hung: no test started or ended for 1 s \\(the test running: Standin.Hangs\\)\\)\tround 1 copy [12] seed 4711'
# What the hung copies started ended with them: gone, or ended and not yet taken away by its parent.
while read -r pid; do
  state="$(sed -E 's/.*\) (.).*/\1/' "/proc/$pid/stat" 2>/dev/null)"
  [ -z "$state" ] || [ "$state" = Z ] && continue
  echo "FAILED a hung copy: process $pid it started is still there ($state)"
  kill "$pid"
  failures=$((failures + 1))
done <"$work/left"
[ "$(grep -c . "$work/left")" -eq 2 ] || { echo "FAILED a hung copy: not two processes started"; failures=$((failures + 1)); }

for option in "-n x" "-b -1" "-r 1.5" "-t ''"; do
  check "$option refused" 2 "'$robustness' $option '$work/standin'" 'robustness.sh: .* is no whole number \(-h for help\)'
done
for option in -n -r -t; do
  check "$option 0 refused" 2 "'$robustness' $option 0 '$work/standin'" \
    "robustness.sh: $option 0: it must be 1 or more \\(-h for help\\)"
done
for option in -c -l; do
  check "$option with a core the machine does not have" 2 "'$robustness' $option 0,$cores '$work/standin'" \
    "robustness.sh: $option 0,$cores: this machine has no core $cores \\(its cores: .*\\)"
  check "$option with no list of cores" 2 "'$robustness' $option 0-1x '$work/standin'" \
    "robustness.sh: $option 0-1x: cores are written as 0, 2,5 or 0-3 \\(-h for help\\)"
done
check "no program" 2 "'$robustness' -n 1" 'robustness.sh: name a test program to run \(-h for help\)'

[ $failures -eq 0 ] && echo "every case passed"
[ $failures -eq 0 ]
