# Sourced by the scripts that run GoogleTest programs whole (run_tests_whole.sh, robustness.sh).
#
# k730_run_watched QUIET LIMIT LOG COMMAND...: runs COMMAND, a GoogleTest program, with its output
# in LOG and returns its exit status. A hung run is ended (SIGTERM, SIGKILL 10 s later) and
# returns 124, the log's last line saying why and which test was running: when no test of it has
# started or ended for QUIET seconds (its "[ RUN ]" and "[ OK ]" lines), or when the whole run
# has taken LIMIT seconds (0: no such limit). On a loaded machine a whole run takes as long as the
# load makes it, but a test that waits forever is still found within QUIET seconds of its start.
k730_run_watched() {
  local quiet="$1" limit="$2" log="$3"
  shift 3
  "$@" >"$log" 2>&1 &
  local pid=$! started=$SECONDS marks=0 now moved=$SECONDS why=""
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    # Read every tenth second: a long log is read again each time.
    [ $(((SECONDS - started) % 10)) -eq 0 ] || continue
    now="$(grep -c -E '^\[ +(RUN|OK|FAILED|SKIPPED) +\]' "$log" 2>/dev/null)"
    if [ "${now:-0}" != "$marks" ]; then
      marks="${now:-0}"
      moved=$SECONDS
    elif [ $((SECONDS - moved)) -ge "$quiet" ]; then
      why="no test started or ended for $quiet s"
    fi
    if [ "$limit" -gt 0 ] && [ $((SECONDS - started)) -ge "$limit" ]; then
      why="the whole run took $limit s"
    fi
    if [ -n "$why" ]; then
      kill -TERM "$pid" 2>/dev/null
      local i
      for ((i = 0; i < 10; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 1
      done
      kill -KILL "$pid" 2>/dev/null
      break
    fi
  done
  local status=0
  wait "$pid" || status=$?
  if [ -n "$why" ]; then
    local running
    running="$(k730_test_running "$log")"
    echo "hung, ended: $why (the test running: ${running:-none})" >>"$log"
    return 124
  fi
  return $status
}

# The test a GoogleTest log shows started and not ended (empty when none).
k730_test_running() {
  awk '/^\[ RUN +\] / { test = $4 }
       /^\[ +(OK|FAILED|SKIPPED) +\] / { ended = $4; sub(/,$/, "", ended); if (ended == test) test = "" }
       END { print test }' "$1"
}
