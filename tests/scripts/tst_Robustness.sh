#!/usr/bin/env bash
# scripts/robustness.sh with a stand-in test program: busy processes on every other core of the
# machine (also when the script itself runs pinned) or on the cores named, failures summed by test
# name with each copy's seed, a hung copy ended with everything it started, numbers read as
# decimal ("08" is 8), and options refused up front that are no numbers, would run nothing or
# name cores the machine does not have. Everything runs on the cores this test was given (ctest's,
# or taskset's around it): the script's taskset is a stand-in that notes the cores asked for and
# runs the command on this test's own cores.
set -uo pipefail
robustness="$(cd "$(dirname "$0")/../../scripts" && pwd)/robustness.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# The stand-in test program; MODE says what it does.
cp "$(dirname "$0")/standin_gtest.sh" "$work/standin"

# check CASE STATUS COMMAND PATTERN...: COMMAND, with the stand-in taskset, must end with STATUS and
# print a whole line matching each PATTERN (an extended regular expression).
check() {
  local name="$1" want="$2" command="$3" output status pattern
  shift 3
  output="$(PATH="$work/pin:$PATH" bash -c "$command" 2>&1)"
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

# The cores this test was given, and the first of them.
own_cores="$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' "/proc/$$/status")"
own="${own_cores%%[,-]*}"
taskset="$(command -v taskset)"
mkdir "$work/pin"
cat >"$work/pin/taskset" <<PIN
#!/usr/bin/env bash
# taskset -c CORES COMMAND...: notes "CORES COMMAND" and runs COMMAND on the test's own cores, a
# busy process at the lowest priority, so that it costs the others there little: its own and that
# of its session's group, which the kernel shares the processor among first (the script starts
# each busy process in a session of its own).
echo "\$2 \$3" >>"$work/pinned"
nice=()
if [ "\$3" = sh ]; then
  nice=(nice -n 19)
  echo 19 2>/dev/null >/proc/self/autogroup
fi
shift 2
exec "$taskset" -c "$own_cores" "\${nice[@]}" "\$@"
PIN
chmod +x "$work/pin/taskset"
# asked COMMAND: the cores the stand-in taskset was asked for to run COMMAND, in one line.
asked() { awk -v command="$1" '$2 == command { print $1 }' "$work/pinned" | sort -n | paste -s -d ' '; }
# asked_for CASE COMMAND CORES...: the cores COMMAND was asked to run on were CORES.
asked_for() {
  local name="$1" command="$2" got
  shift 2
  got="$(asked "$command")"
  [ "$got" = "$*" ] && return
  echo "FAILED $name: $command was pinned to cores \"$got\", not \"$*\""
  failures=$((failures + 1))
}

cores=$(nproc --all)
others="" other_cores=()
for ((core = 0; core < cores; core++)); do
  [ $core = "$own" ] && continue
  others+=" $core:1" other_cores+=($core)
done
: >"$work/pinned"
check "pinned to one core, busy on every other core" 0 \
  "'$taskset' -c $own '$robustness' -n 2 -c $own -b 1 -r 2 '$work/standin'" \
  "robustness: 2 copies of standin on cores $own, $((cores - 1)) busy processes \\(per core:${others:- none}\\), 2 round\\(s\\)" \
  'round 1: 2 of 2 copies passed in [0-9]+ s .*' 'round 2: 2 of 2 copies passed in [0-9]+ s .*' \
  'every copy passed \([0-9]+ s\)'
asked_for "pinned to one core, busy on every other core" sh "${other_cores[@]}"
asked_for "pinned to one core, busy on every other core" bash $own $own $own $own
: >"$work/pinned"
check "busy on its own cores too" 0 "'$robustness' -n 1 -c $own -b 0 -B 1 '$work/standin'" \
  "robustness: 1 copies of standin on cores $own, 1 busy processes \\(per core: $own:1\\), 1 round\\(s\\)"
asked_for "busy on its own cores too" sh $own
check "failures summed by test" 1 "MODE=fail '$robustness' -n 2 -c $own -b 0 -r 2 -k '$work/kept' '$work/standin'" \
  'round 1: 0 of 2 copies passed in [0-9]+ s .*' ' +4 Standin.Fails/0' \
  $'Standin.Fails/0\tround 1 copy 1 seed 4711' $'Standin.Fails/0\tround 2 copy 2 seed 4711' \
  "the copies' output: $work/kept"
if [ "$cores" -ge 3 ]; then
  : >"$work/pinned"
  check "busy on the cores named" 0 "'$robustness' -n 1 -c 0 -b 2 -l 1,2 '$work/standin'" \
    'robustness: 1 copies of standin on cores 0, 4 busy processes \(per core: 1:2 2:2\), 1 round\(s\)'
  asked_for "busy on the cores named" sh 1 1 2 2
fi
check "a hung copy" 1 "MODE=hang LEFT='$work/left' '$robustness' -n 2 -c $own -b 0 -t 1 '$work/standin'" \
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

# Numbers are decimal, also with a leading zero (bash's arithmetic takes them for octal).
while IFS='|' read -r options header passed; do
  check "$options" 0 "'$robustness' $options -c $own '$work/standin'" \
    "robustness: $header" "$passed" 'every copy passed \([0-9]+ s\)'
done <<CASES
-n 08 -t 09 -b 0 -B 08|8 copies of standin on cores $own, 8 busy processes \(per core: $own:8\), 1 round\(s\)|round 1: 8 of 8 copies passed in [0-9]+ s .*
-n 1 -r 09 -b 0|1 copies of standin on cores $own, 0 busy processes \(per core: none\), 9 round\(s\)|round 9: 1 of 1 copies passed in [0-9]+ s .*
CASES
for option in "-n x" "-b -1" "-r 1.5" "-t ''" "-n 0x8" "-B 1e3" "-t 09s"; do
  check "$option refused" 2 "'$robustness' $option -c $own '$work/standin'" \
    "robustness.sh: ${option%% *} .* is no whole number \\(-h for help\\)"
done
for option in -n -r -t; do
  check "$option 0 refused" 2 "'$robustness' $option 0 -c $own '$work/standin'" \
    "robustness.sh: $option 0: it must be 1 or more \\(-h for help\\)"
done
for option in -c -l; do
  check "$option with a core the machine does not have" 2 "'$robustness' -c $own $option 0,$cores '$work/standin'" \
    "robustness.sh: $option 0,$cores: this machine has no core $cores \\(its cores: .*\\)"
  check "$option with no list of cores" 2 "'$robustness' -c $own $option 0-1x '$work/standin'" \
    "robustness.sh: $option 0-1x: cores are written as 0, 2,5 or 0-3 \\(-h for help\\)"
done
check "no program" 2 "'$robustness' -n 1" 'robustness.sh: name a test program to run \(-h for help\)'

[ $failures -eq 0 ] && echo "every case passed"
[ $failures -eq 0 ]
