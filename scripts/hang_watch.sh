# Sourced by the scripts that run GoogleTest programs whole (run_tests_whole.sh, robustness.sh).
source "$(dirname "${BASH_SOURCE[0]}")/numbers.sh"
#
# k730_run_watched QUIET LIMIT LOG COMMAND...: runs COMMAND, a GoogleTest program, with its output
# in LOG and returns its exit status. A hung run is ended (SIGTERM, SIGKILL 10 s later) and
# returns 124, the log's last line saying why and which test was running: when no test of it has
# started or ended for QUIET seconds (its "[ RUN ]" and "[ OK ]" lines), or when the whole run
# has taken LIMIT seconds (0: no such limit). On a loaded machine a whole run takes as long as the
# load makes it, but a test that waits forever is ended QUIET seconds after its start. A watch
# that gets the processor late still ends the program it says it ended; one it could not end
# (its PID never told, or still there 10 s after SIGKILL) is named so in the last line. QUIET
# and LIMIT are decimal whole numbers (status 2 otherwise, nothing run).
# The watch costs nothing while it waits: tail follows the log as the kernel reports its writes,
# grep passes on only the lines that mark a test, and the watch blocks reading those, with the
# time left as its time-out; the program's end is a line of the same stream.
k730_run_watched() {
  local quiet limit log="$3"
  if ! k730_whole_number quiet "$1" || ! k730_whole_number limit "$2"; then
    echo "k730_run_watched: QUIET and LIMIT are whole numbers of seconds, not '$1' and '$2'" >&2
    return 2
  fi
  shift 3
  : >"$log"
  local marks
  # The program is the child of the stream's shell, which tells its PID and, once it has
  # waited for it, its status.
  exec {marks}< <(
    {
      "$@" >>"$log" 2>&1 &
      program=$!
      echo "k730-watch: started $program"
      tail -n +1 -f "$log" &
      follower=$!
      wait "$program"
      status=$?
      kill "$follower"
      wait "$follower"
      # On a line of its own, also after a last line of the program that has no end.
      printf '\nk730-watch: ended %s\n' "$status"
    } 2>/dev/null | grep --line-buffered -E '^(\[ +(RUN|OK|FAILED|SKIPPED) +\]|k730-watch: )'
  )
  # The clocks in microseconds (no command substitution: it would start a process each time).
  local now started=${EPOCHREALTIME//[!0-9]/} moved left line pid="" status="" why="" seconds
  moved=$started
  while [ -z "$status" ]; do
    now=${EPOCHREALTIME//[!0-9]/}
    left=$((moved + quiet * 1000000 - now))
    if [ "$limit" -gt 0 ] && [ $((started + limit * 1000000 - now)) -lt $left ]; then
      left=$((started + limit * 1000000 - now))
    fi
    if [ $left -le 0 ]; then
      why="no test started or ended for $quiet s"
      [ "$limit" -gt 0 ] && [ $((now - started)) -ge $((limit * 1000000)) ] && why="the whole run took $limit s"
      break
    fi
    printf -v seconds '%d.%06d' $((left / 1000000)) $((left % 1000000))
    if IFS= read -r -t "$seconds" -u "$marks" line; then
      k730_watch_line
    elif [ $? -le 128 ]; then
      status=1 # the stream ended without the program's status: its shell was ended
    fi
  done
  local failed=""
  if [ -n "$why" ]; then
    # A watch that got the processor late can come to its limit before it has read the program's
    # PID, the stream's first line, which then comes (or the stream's end: its shell was ended).
    while [ -z "$pid" ] && IFS= read -r -u "$marks" line; do k730_watch_line; done
    # What the stream holds already comes first: a program whose end is there has ended on its
    # own, and its PID may be another process's by now.
    while [ -z "$status" ] && read -t 0 -u "$marks" && IFS= read -r -u "$marks" line; do k730_watch_line; done
    if [ -n "$status" ]; then
      why=""
    elif [ -z "$pid" ]; then
      failed="its PID was never told"
    else
      k730_watch_end
    fi
  fi
  exec {marks}<&-
  if [ -n "$why" ]; then
    local running
    running="$(k730_test_running "$log")"
    if [ -n "$failed" ]; then
      echo "hung, could not be ended ($failed): $why (the test running: ${running:-none})" >>"$log"
    else
      echo "hung, ended: $why (the test running: ${running:-none})" >>"$log"
    fi
    return 124
  fi
  return "$status"
}

# One line of the watch's stream, in k730_run_watched's variables: the program's PID, its status,
# or a test that started or ended.
k730_watch_line() {
  case "$line" in
    "k730-watch: started "*) pid="${line##* }" ;;
    "k730-watch: ended "*) status="${line##* }" ;;
    *) moved=${EPOCHREALTIME//[!0-9]/} ;;
  esac
}

# k730_watch_end, in k730_run_watched's variables: SIGTERM to the program, and SIGKILL when the
# stream has not told its end 10 s later. When it has not told it 10 s after SIGKILL either and
# the program is still there (the same process, by its start time, and no zombie), sets failed.
k730_watch_end() {
  local signal until fields began=""
  k730_stat_fields "$pid" && began="${fields[19]}"
  for signal in TERM KILL; do
    kill -"$signal" "$pid" 2>/dev/null
    until=$((${EPOCHREALTIME//[!0-9]/} + 10000000))
    while [ -z "$status" ] && [ ${EPOCHREALTIME//[!0-9]/} -lt $until ]; do
      IFS= read -r -t 1 -u "$marks" line || { [ $? -gt 128 ] && continue; return; }
      [[ "$line" == "k730-watch: ended "* ]] && status="${line##* }"
    done
    [ -n "$status" ] && return
  done
  if k730_stat_fields "$pid" && [ "${fields[0]}" != Z ] && [ "${fields[19]}" = "$began" ]; then
    failed="PID $pid still runs after SIGKILL"
  fi
}

# k730_stat_fields PID: the fields of /proc/PID/stat after the command's name (STATE PPID PGRP
# SESSION ..., the start time at 19) in the caller's array fields; fails when PID is gone.
k730_stat_fields() {
  local line
  { read -r line <"/proc/$1/stat"; } 2>/dev/null || return 1
  read -r -a fields <<<"${line##*) }"
}

# The test a GoogleTest log shows started and not ended (empty when none).
k730_test_running() {
  awk '/^\[ RUN +\] / { test = $4 }
       /^\[ +(OK|FAILED|SKIPPED) +\] / { ended = $4; sub(/,$/, "", ended); if (ended == test) test = "" }
       END { print test }' "$1"
}

# k730_end_sessions SID...: ends every process of those sessions but this shell: SIGTERM, then
# SIGKILL to those still there 10 s later. The sessions are read from /proc with builtins only, so
# that nothing this shell starts meanwhile counts among them.
k730_end_sessions() {
  local -A ending=()
  local sid
  for sid in "$@"; do ending[$sid]=1; done
  local stat line fields pids sent="" kill_at=$((${EPOCHREALTIME//[!0-9]/} + 10000000))
  while :; do
    pids=()
    for stat in /proc/[0-9]*/stat; do
      { read -r line <"$stat"; } 2>/dev/null || continue # gone meanwhile
      read -r -a fields <<<"${line##*) }" # after the command's name: STATE PPID PGRP SESSION ...
      # A zombie has ended already; only its parent can take it away.
      [ "${fields[0]}" != Z ] && [ -n "${ending[${fields[3]}]:-}" ] || continue
      [ "${line%% *}" = $$ ] || [ "${line%% *}" = "$BASHPID" ] || pids+=("${line%% *}")
    done
    [ ${#pids[@]} -eq 0 ] && return 0
    if [ -z "$sent" ]; then
      kill -TERM "${pids[@]}" 2>/dev/null
      sent=TERM
    elif [ ${EPOCHREALTIME//[!0-9]/} -ge $kill_at ]; then
      [ $sent = KILL ] && return 1 # what is left does not go even so
      kill -KILL "${pids[@]}" 2>/dev/null
      sent=KILL kill_at=$((${EPOCHREALTIME//[!0-9]/} + 10000000))
    else
      sleep 0.1
    fi
  done
}

# The tests a GoogleTest log shows failed, one a line.
k730_failed_tests() {
  grep -E '^\[  FAILED  \] [^ ]+' "$1" | grep -v ' listed below' | sed -E 's/^\[  FAILED  \] ([^ ,]+).*/\1/' | sort -u
}
