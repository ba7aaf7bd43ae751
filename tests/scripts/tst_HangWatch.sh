#!/usr/bin/env bash
# The watch of whole runs (scripts/hang_watch.sh) with stand-in test programs: a program's status
# and output pass through; a program in which no test started or ended for the quiet limit is
# ended then, not before, and its log names the test; the watch starts no process while it
# waits; whatever the program does with SIGTERM, it is ended, also by a watch that gets the
# processor only after its limit; its limits are read as decimal numbers, and what is none is
# refused. And the summary of a whole run (scripts/run_tests_whole.sh) that failed names the
# commands that run it again.
set -uo pipefail
scripts="$(cd "$(dirname "$0")/../../scripts" && pwd)"
source "$scripts/hang_watch.sh"
source "$scripts/steps.sh"
work="$(mktemp -d)"
# The watch ends the program alone: what a hung stand-in started is ended here.
ended() {
  local pid
  while read -r pid; do kill -KILL "$pid" 2>/dev/null; done <"$work/left"
  rm -rf "$work"
}
trap ended EXIT
failures=0

# The stand-in test program; MODE says what it does.
cp "$(dirname "$0")/standin_gtest.sh" "$work/standin"
export LEFT="$work/left"
touch "$LEFT"

report() {
  echo "FAILED $current: $1"
  echo "  log:"; sed 's/^/    /' "$work/log"
  failures=$((failures + 1))
}
# watch CASE MODE QUIET LIMIT: runs the stand-in watched; its status in $status. In a shell of its
# own: a fault of bash's arithmetic there would end the rest of this one's command quietly.
watch() {
  current="$1"
  (MODE="$2" k730_run_watched "$3" "$4" "$work/log" "$work/standin")
  status=$?
}
last_line() { [ "$(tail -n 1 "$work/log")" = "$1" ]; }
# A process's state (S sleeping, Z ended and not yet taken away; empty when gone).
state() {
  local stat
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 0
  stat="${stat##*) }"
  echo "${stat%% *}"
}

watch "a program that passes" pass 60 0
[ $status -eq 0 ] || report "status $status, not 0"
grep -q '^\[       OK \] Standin.Passes' "$work/log" || report "its output is not in the log"

watch "a program that fails" fail 60 0
[ $status -eq 3 ] || report "status $status, not the program's 3"
last_line "no end of line" || report "its last line is not the log's"

watch "tests that go on ending, for longer than the quiet limit" steady 5 0
[ $status -eq 0 ] || report "status $status: it was ended, not left to end"

watch "a run that takes its whole limit" busy 60 1
[ $status -eq 124 ] || report "status $status, not 124"
tail -n 1 "$work/log" | grep -qxE 'hung, ended: the whole run took 1 s \(the test running: (Standin.Quick|none)\)' \
  || report "its last line says otherwise"

watch "a program that ignores SIGTERM" deaf 1 0
[ $status -eq 124 ] || report "status $status, not 124"
last_line "hung, ended: no test started or ended for 1 s (the test running: Standin.Hangs)" || report "its last line says otherwise"

# A watch late past its whole-run limit, before it has read the program's PID (the stream's first
# line): the filter of its stream, a stand-in grep, holds every line back until the watch's limit
# has passed. The watch's clock has started once the stand-in runs and the watch sleeps (the wait
# for its stream is its first). The program is ended all the same.
current="a watch late past its limit"
mkdir "$work/late"
mkfifo "$work/late/go"
cat >"$work/late/grep" <<HELD
#!/usr/bin/env bash
: >"$work/late/holding"
read -r _ <"$work/late/go"
exec "$(command -v grep)" "\$@"
HELD
chmod +x "$work/late/grep"
: >"$work/log"
(PATH="$work/late:$PATH" MODE=hang PROGRAM="$work/program" k730_run_watched 60 1 "$work/log" "$work/standin") &
watch_pid=$!
until [ -e "$work/late/holding" ] && [ "$(state "$watch_pid")" = S ]; do sleep 0.05; done
waiting=${EPOCHREALTIME//[!0-9]/}
until [ $((${EPOCHREALTIME//[!0-9]/} - waiting)) -gt 1000000 ]; do sleep 0.1; done
echo go >"$work/late/go"
wait "$watch_pid"
status=$?
[ $status -eq 124 ] || report "status $status, not 124"
last_line "hung, ended: the whole run took 1 s (the test running: Standin.Hangs)" || report "its last line says otherwise"
program="$(cat "$work/program")"
if [ -n "$(state "$program")" ] && [ "$(state "$program")" != Z ]; then
  report "the program (PID $program) runs on"
  echo "$program" >>"$LEFT"
fi

# The limits are decimal numbers ("08" is 8, not a fault of octal); what is none is refused, and
# nothing runs.
for limits in "09 0" "60 08"; do
  watch "limits $limits" pass $limits
  [ $status -eq 0 ] || report "status $status, not 0"
done
for limits in "x 0" "60 1.5" "0x10 0" "-1 0" "'' 0"; do
  current="limits $limits refused"
  eval "set -- $limits"
  : >"$work/log"
  refusal="$(k730_run_watched "$1" "$2" "$work/log" "$work/standin" 2>&1)"
  status=$?
  [ $status -eq 2 ] || report "status $status, not 2"
  [ "$refusal" = "k730_run_watched: QUIET and LIMIT are whole numbers of seconds, not '$1' and '$2'" ] \
    || report "it said: $refusal"
  [ -s "$work/log" ] && report "the program ran"
done

# A hang, and what the watch runs meanwhile: of the processes below it, taken once the test and
# the watch have started and again two seconds later, none is new (none started for its rounds).
descendants() { k730_process_tree "$1" | sort; }
# Whether all of the watch and the hung stand-in has started: the follower of the log and the
# filter of its lines, the stand-in (by then the sleep it ends in) and the sleep it left.
started() {
  local pid name tail=0 grep=0 sleeps=0
  for pid in $1; do
    { read -r name <"/proc/$pid/comm"; } 2>/dev/null || continue
    case "$name" in
      tail) tail=1 ;;
      grep) grep=1 ;;
      sleep) sleeps=$((sleeps + 1)) ;;
    esac
  done
  [ $tail = 1 ] && [ $grep = 1 ] && [ $sleeps -ge 2 ]
}
current="a test that hangs"
# The last case's log names the same test: this one's starts empty.
: >"$work/log"
began=${EPOCHREALTIME//[!0-9]/}
(MODE=hang k730_run_watched 4 0 "$work/log" "$work/standin") &
watch_pid=$!
until grep -q 'Standin.Hangs' "$work/log" 2>/dev/null; do sleep 0.1; done
before="$(descendants "$watch_pid")"
until started "$before" || ! kill -0 "$watch_pid" 2>/dev/null; do
  sleep 0.1
  before="$(descendants "$watch_pid")"
done
sleep 2
after="$(descendants "$watch_pid")"
wait "$watch_pid"
status=$?
ran=$((${EPOCHREALTIME//[!0-9]/} - began))
[ $status -eq 124 ] || report "status $status, not 124"
last_line "hung, ended: no test started or ended for 4 s (the test running: Standin.Hangs)" || report "its last line says otherwise"
[ $ran -ge 4000000 ] || report "ended $ran µs after it started, before the quiet limit"
# Processes may have gone meanwhile (a loaded machine can take the quiet limit first), none come.
new="$(comm -13 <(echo "$before") <(echo "$after"))"
if [ -n "$new" ]; then
  report "processes were started while it waited"
  echo "    before: $(echo $before)"
  echo "    new:    $(echo $new)"
fi

# A whole run of a build folder with a failing program: its summary names the commands that run
# it again, whole in the same order and the failed test alone.
current="a whole run that failed"
mkdir -p "$work/build/tests/standin"
cp "$work/standin" "$work/build/tests/standin/standin_tests"
summary="$(MODE=fail "$scripts/run_tests_whole.sh" "$work/build" --gtest_filter='Standin.*' 2>&1)"
for line in \
  "again, whole in this order: K730_WHOLE_ONLY='/standin_tests\$' scripts/run_tests_whole.sh $work/build --gtest_filter=Standin.\\* --gtest_random_seed=4711" \
  "again, alone: ./test.sh -R '^(Standin\\.Fails/0)\$'"; do
  grep -qxF -- "$line" <<<"$summary" && continue
  echo "FAILED $current: no line $line"
  sed 's/^/    /' <<<"$summary"
  failures=$((failures + 1))
done

# The number of programs side by side is refused, before any runs, when it is no number.
current="a whole run with K730_TEST_JOBS=1x"
summary="$(K730_TEST_JOBS=1x MODE=fail "$scripts/run_tests_whole.sh" "$work/build" 2>&1)"
status=$?
if [ $status -ne 2 ] || [ "$summary" != "K730_TEST_JOBS=1x: it must be a whole number, 1 or more" ]; then
  echo "FAILED $current: status $status, not 2, or it said otherwise"
  sed 's/^/    /' <<<"$summary"
  failures=$((failures + 1))
fi

[ $failures -eq 0 ] && echo "every case passed"
[ $failures -eq 0 ]
