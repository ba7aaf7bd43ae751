# Sourced by the scripts that take numbers (their options, the environment switches).
#
# k730_whole_number VAR TEXT: sets VAR to TEXT read as a decimal whole number, or fails (status 1,
# VAR as it was) when TEXT is none. Bash's arithmetic reads "08" as octal and fails on it, and
# "0x8" as 8: every number a user gives is read here first, so that "08" is 8 and "0x8", "1.5",
# "-1" or "" are refused.
k730_whole_number() {
  [[ "$2" =~ ^[0-9]{1,18}$ ]] || return 1
  printf -v "$1" '%d' "$((10#$2))"
}

# k730_switch_number VAR SWITCH DEFAULT LEAST: sets VAR to the environment switch SWITCH read as a
# decimal whole number (DEFAULT when it is unset or empty); one that is none, or less than LEAST,
# is refused with a message naming it and status 2.
k730_switch_number() {
  local text="${!2:-}"
  if [ -z "$text" ]; then
    printf -v "$1" '%s' "$3"
  elif ! k730_whole_number "$1" "$text" || [ "${!1}" -lt "$4" ]; then
    echo "$2=$text: it must be a whole number, $4 or more" >&2
    return 2
  fi
}
