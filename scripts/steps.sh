# Sourced by test.sh: the time each step takes, and the steps that failed, printed at the end
# whether the script ends well or not.
#   k730_step NAME          the step running ends and NAME begins (without NAME: the last ends)
#   k730_step_failed NAME   a step whose work went on beside others failed (reported at the end)
#   k730_report_steps [STATUS]  each step's time; with STATUS (else that of the last command) not
#                           0 the step that was running then is named as the one that failed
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
