#!/usr/bin/env bash
# Checks that a test program holds on a loaded machine: runs it as N copies side by side, each in
# a session of its own and pinned to the cores given (the copy, its watch and all it starts),
# while busy processes (each in a session of its own too) keep other cores at full load; then sums
# the failures of all copies by test name. Each copy runs shuffled with a seed of its own, which
# its failures name. Whatever a copy started ends with it (its session), also when it hung.
#   scripts/robustness.sh [options] PROGRAM [gtest arguments...]
#     -n N       copies of the program (default 16)
#     -c CORES   the cores the copies run on, as taskset takes them: "0", "2,5", "0-3" (default 0)
#     -b N       busy processes on each core of LOAD (default 4)
#     -l LOAD    the cores -b loads, written as CORES (default: every core of the machine not in
#                CORES, also when this script runs pinned)
#     -B N       busy processes on each core of CORES too (default 0)
#     -r N       rounds, one after the other (default 1)
#     -t S       a copy in which no test has started or ended for S seconds is hung and is ended
#                (default 1800); a whole copy may take as long as the load makes it
#     -k DIR     keep every copy's output in DIR (default: a temporary folder, removed at the end
#                unless a copy failed)
# For example, 16 copies of the real-input program on core 0 with four busy processes on each of
# cores 1 to 3, three rounds:
#   scripts/robustness.sh -n 16 -c 0 -b 4 -l 1-3 -r 3 build/tests/root/realinput/root_realinput_tests
# The exit status is 0 only when every copy of every round passed.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

copies=16 cores=0 busy_others=4 load_list="" busy_own=0 rounds=1 limit=1800 keep=""
while getopts "n:c:b:l:B:r:t:k:h" option; do
  case "$option" in
    n) copies="$OPTARG" ;;
    c) cores="$OPTARG" ;;
    b) busy_others="$OPTARG" ;;
    l) load_list="$OPTARG" ;;
    B) busy_own="$OPTARG" ;;
    r) rounds="$OPTARG" ;;
    t) limit="$OPTARG" ;;
    k) keep="$OPTARG" ;;
    *) sed -n '2,/^set /p' "$0" | sed '$d' | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
source "$here/hang_watch.sh"
# Decimal numbers, "08" as 8.
for option in n:copies b:busy_others B:busy_own r:rounds t:limit; do
  variable="${option#*:}"
  if ! k730_whole_number "$variable" "${!variable}"; then
    echo "robustness.sh: -${option%:*} ${!variable} is no whole number (-h for help)" >&2
    exit 2
  fi
done
# None of these may be 0: the run would pass with nothing run, or end each copy at its start.
for option in "-n $copies" "-r $rounds" "-t $limit"; do
  if [ "${option#* }" -eq 0 ]; then
    echo "robustness.sh: ${option% *} 0: it must be 1 or more (-h for help)" >&2
    exit 2
  fi
done
if [ $# -lt 1 ] || [ ! -x "$1" ]; then
  echo "robustness.sh: name a test program to run (-h for help)" >&2
  exit 2
fi
program="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
shift
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
build="$(dirname "$program")"
while [ "$build" != / ] && [ ! -f "$build/CMakeCache.txt" ]; do build="$(dirname "$build")"; done
[ "$build" != / ] && export K730_BUILD_DIR="$build"

# The cores of a taskset list ("0,2-3") one per line.
expand_cores() {
  local part
  for part in ${1//,/ }; do
    if [[ "$part" == *-* ]]; then seq "$((10#${part%-*}))" "$((10#${part#*-}))"; else echo "$((10#$part))"; fi
  done
}
# The cores of the machine, also when this script itself runs pinned (nproc counts only those).
machine_list="$(cat /sys/devices/system/cpu/online 2>/dev/null || echo "0-$(($(nproc --all) - 1))")"
mapfile -t machine_cores < <(expand_cores "$machine_list")
# check_cores OPTION LIST: refuses a list that is no list of cores of this machine, before anything
# runs (taskset would refuse it in each copy, which would then fail with its reason in its log).
check_cores() {
  local option="$1" list="$2" core known error
  if ! [[ "$list" =~ ^[0-9]+(-[0-9]+)?(,[0-9]+(-[0-9]+)?)*$ ]]; then
    echo "robustness.sh: $option $list: cores are written as 0, 2,5 or 0-3 (-h for help)" >&2
    exit 2
  fi
  for core in $(expand_cores "$list"); do
    known=0
    for c in "${machine_cores[@]}"; do [ "$c" = "$core" ] && known=1; done
    if [ $known = 0 ]; then
      echo "robustness.sh: $option $list: this machine has no core $core (its cores: $machine_list)" >&2
      exit 2
    fi
  done
  if ! error="$(taskset -c "$list" true 2>&1)"; then
    echo "robustness.sh: $option $list: cannot run there: $error" >&2
    exit 2
  fi
}
check_cores -c "$cores"
[ -n "$load_list" ] && check_cores -l "$load_list"
mapfile -t copy_cores < <(expand_cores "$cores")
mapfile -t load_cores < <(expand_cores "$load_list")
busy_cores=()
for core in "${machine_cores[@]}"; do
  own=0 loaded=0
  for c in "${copy_cores[@]}"; do [ "$c" = "$core" ] && own=1; done
  if [ -z "$load_list" ]; then
    loaded=$((!own))
  else
    for c in "${load_cores[@]}"; do [ "$c" = "$core" ] && loaded=1; done
  fi
  for ((i = 0; i < own * busy_own + loaded * busy_others; i++)); do busy_cores+=("$core"); done
done

out="${keep:-$(mktemp -d)}"
mkdir -p "$out"
busy_pids=()
copy_pids=()
# Every session this script started ends with it, however it ends (a copy's own shell ends the
# rest of its session when the copy has ended).
finish() {
  k730_end_sessions "${copy_pids[@]}" "${busy_pids[@]}"
  wait 2>/dev/null
}
trap finish EXIT
interrupted() {
  echo "interrupted; the copies' output so far: $out" >&2
  exit 130
}
trap interrupted INT TERM

for core in "${busy_cores[@]}"; do
  setsid taskset -c "$core" sh -c 'while :; do :; done' &
  busy_pids+=($!)
done

load() { cut -d ' ' -f 1-3 /proc/loadavg; }
# Where the busy processes are, as core:count.
busy_where="$(printf '%s\n' "${busy_cores[@]}" | grep . | uniq -c | awk '{printf " %s:%s", $2, $1}')"
echo "robustness: $copies copies of ${program##*/} on cores $cores, ${#busy_cores[@]} busy processes (per core:${busy_where:- none}), $rounds round(s)"
failed_copies=0
started=$SECONDS
for ((round = 1; round <= rounds; round++)); do
  round_started=$SECONDS
  copy_pids=()
  for ((i = 1; i <= copies; i++)); do
    log="$out/round$round-copy$i.log"
    # A copy of its own in a session of its own, with its watch, on the cores given: whatever
    # is left of its session when it has ended (simulators, X servers of a hung copy) ends then.
    (cd "$(dirname "$program")" \
      && exec setsid taskset -c "$cores" bash -c \
        'source "$0" && k730_run_watched "$@"; status=$?; k730_end_sessions $$; exit $status' \
        "$here/hang_watch.sh" "$limit" 0 "$log" \
        "$program" --gtest_shuffle --gtest_output="xml:$out/round$round-copy$i.xml" "$@") \
      >/dev/null &
    copy_pids+=($!)
  done
  round_failed=0
  for i in "${!copy_pids[@]}"; do
    wait "${copy_pids[$i]}"
    status=$?
    [ $status -eq 0 ] && continue
    round_failed=$((round_failed + 1))
    log="$out/round$round-copy$((i + 1)).log"
    seed="$(grep -o 'seed of [0-9]*' "$log" | head -n 1 | grep -o '[0-9]*$')"
    {
      [ $status -eq 124 ] \
        && printf '(hung: %s)\tround %s copy %s seed %s\n' "$(grep '^hung, ' "$log" | tail -n 1 | sed -E 's/^hung, (ended: )?//')" \
          "$round" "$((i + 1))" "${seed:-?}"
      k730_failed_tests "$log" | sed "s/\$/\tround $round copy $((i + 1)) seed ${seed:-?}/"
      if ! grep -q '^\[  FAILED  \]' "$log" && [ $status -ne 124 ]; then
        echo "(program ended with status $status)	round $round copy $((i + 1)) seed ${seed:-?}"
      fi
    } >>"$out/failures.txt"
  done
  copy_pids=()
  failed_copies=$((failed_copies + round_failed))
  echo "round $round: $((copies - round_failed)) of $copies copies passed in $((SECONDS - round_started)) s (load $(load))"
done

status=0
if [ -s "$out/failures.txt" ]; then
  status=1
  echo "--- failures by test (count, test) ---"
  cut -f 1 "$out/failures.txt" | sort | uniq -c | sort -rn
  echo "--- each failure (test, where, seed) ---"
  cat "$out/failures.txt"
  echo "the copies' output: $out"
elif [ $failed_copies -gt 0 ]; then
  status=1
  echo "the copies' output: $out"
else
  echo "every copy passed ($((SECONDS - started)) s)"
  [ -z "$keep" ] && rm -rf "$out"
fi
exit $status
