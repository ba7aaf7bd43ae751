# Sourced by test.sh: the time each step takes, and the steps that failed, printed at the end
# whether the script ends well or not; and the command that runs failed tests again (also for
# run_tests_whole.sh).
#   k730_step NAME          the step running ends and NAME begins (without NAME: the last ends)
#   k730_step_failed NAME   a step whose work went on beside others failed (reported at the end)
#   k730_report_steps [STATUS]  each step's time; with STATUS (else that of the last command) not
#                           0 the step that was running then is named as the one that failed
#   k730_tests_again NAME...    ./test.sh with the pattern of those tests of ctest and no other
#   k730_ctest_failed_again BUILD  after ctest failed in BUILD, that command for its failed tests
#   k730_process_tree PID   that process and all below it, one a line
#   k730_kill_tree PID      ends a background job still running and everything it started
k730_step_names=()
k730_step_seconds=()
k730_failed_steps=()
k730_current_step=""
k730_step_started=$SECONDS
k730_steps_started=$SECONDS

k730_step() {
  if [ -n "$k730_current_step" ]; then
    k730_step_names+=("$k730_current_step")
    k730_step_seconds+=($((SECONDS - k730_step_started)))
  fi
  k730_current_step="${1:-}"
  k730_step_started=$SECONDS
}

k730_step_failed() {
  k730_failed_steps+=("$1")
}

k730_report_steps() {
  local status=${1:-$?}
  echo "--- step times (s) ---"
  local i
  for i in "${!k730_step_names[@]}"; do
    printf '%6d  %s\n' "${k730_step_seconds[$i]}" "${k730_step_names[$i]}"
  done
  if [ -n "$k730_current_step" ]; then
    # A step still running when the script ends is the one that ended it.
    local verdict=""
    [ "$status" -eq 0 ] || verdict=" (failed)"
    printf '%6d  %s%s\n' $((SECONDS - k730_step_started)) "$k730_current_step" "$verdict"
  fi
  if [ ${#k730_failed_steps[@]} -gt 0 ]; then
    local joined
    joined="$(printf '%s; ' "${k730_failed_steps[@]}")"
    printf '        failed: %s\n' "${joined%; }"
  elif [ "$status" -ne 0 ] && [ -z "$k730_current_step" ]; then
    printf '        failed after the last step (exit %s)\n' "$status"
  fi
  printf '%6d  total\n' $((SECONDS - k730_steps_started))
}

# k730_tests_again NAME...: the command that runs those tests of ctest (GoogleTest's names,
# SUITE.TEST or PREFIX/SUITE.TEST/N) again, and no other.
k730_tests_again() {
  local names=() name
  for name; do names+=("$(sed -E 's/[][\\.*+?^$(){}|]/\\&/g' <<<"$name")"); done
  local IFS='|'
  echo "./test.sh -R '^(${names[*]})\$'"
}

# k730_ctest_failed_again BUILD: once ctest has failed in BUILD, the command that runs its failed
# tests again (ctest keeps their names in a file of its own, and leaves it there after a run that
# passed: read only after a failure).
k730_ctest_failed_again() {
  local names
  mapfile -t names < <(cut -d : -f 2- "$1/Testing/Temporary/LastTestsFailed.log" 2>/dev/null)
  [ ${#names[@]} -gt 0 ] && echo "run the failed tests again: $(k730_tests_again "${names[@]}")"
  return 0
}

# k730_process_tree PID: that process and every process below it, one a line (read from /proc:
# procps may be missing). Processes come and go while it reads: one gone meanwhile is passed over.
k730_process_tree() {
  local -A children=()
  local stat fields pid
  for stat in /proc/[0-9]*/stat; do
    # Gone meanwhile: read's failed redirection is an error the loop passes over, whereas a
    # failed $(<FILE) ends the whole script under set -e (test.sh's at its exit, before the report
    # of the steps).
    read -r fields 2>/dev/null <"$stat" || continue
    pid="${fields%% *}"
    fields="${fields##*) }"  # after the command's name: STATE PPID ...
    fields="${fields#* }"
    children[${fields%% *}]+=" $pid"
  done
  local queue=("$1")
  while [ ${#queue[@]} -gt 0 ]; do
    pid="${queue[0]}"
    queue=("${queue[@]:1}" ${children[$pid]:-})
    echo "$pid"
  done
}

# k730_kill_tree PID: ends a background job of this shell and everything it started, while the job
# still runs. Once it has ended, bash has taken it away and its PID may be another process's (as
# root in CI, any process's): nothing is signalled then. The tree is read first: a job still
# running after that has kept its PID throughout, and its children were its own.
k730_kill_tree() {
  local all job
  mapfile -t all < <(k730_process_tree "$1")
  for job in $(jobs -rp); do
    if [ "$job" = "$1" ]; then
      kill "${all[@]}" 2>/dev/null || true
      return 0
    fi
  done
}
