#!/usr/bin/env bash
# The package step (scripts/common.sh) waits while another package manager holds apt's locks and
# says whom it waits for, then goes on; it gives up after its time. Against a stand-in apt-get and
# locks on files of the test's own, held as apt holds them (POSIX record locks).
set -uo pipefail
work="$(mktemp -d)"
holder_pid=""
second_holder=""
churners=()
trap 'kill $holder_pid $second_holder "${churners[@]}" 2>/dev/null; [ ${#churners[@]} -gt 0 ] && kill -CONT "${churners[@]}"; rm -rf "$work"' EXIT
# The test's first core (of those ctest or taskset gave it).
own="$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' "/proc/$$/status")"
own="${own%%[,-]*}"
source "$(cd "$(dirname "$0")/../../scripts" && pwd)/common.sh"
set +e
id() { echo 0; } # as root: no sudo in front of the stand-in
K730_PACKAGE_LOCKS=("$work/lists-lock" "$work/frontend-lock")
touch "${K730_PACKAGE_LOCKS[@]}"
failures=0

# The stand-in apt-get: logs each call with its arguments and whether the list lock was held
# then, and answers as the file "answers" says, a line per call ("ok", "locked", "broken"; the
# last line for every later call).
mkdir "$work/bin"
cat >"$work/bin/apt-get" <<'STANDIN'
#!/usr/bin/env bash
held="$(python3 -c 'import fcntl, os, sys
fd = os.open(sys.argv[1], os.O_RDWR)
try:
    fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    print("free")
except OSError:
    print("held")' "$K730_TEST_WORK/lists-lock")"
echo "$held $*" >>"$K730_TEST_WORK/calls"
calls="$(wc -l <"$K730_TEST_WORK/calls")"
answer="$(sed -n "${calls}p" "$K730_TEST_WORK/answers")"
[ -n "$answer" ] || answer="$(tail -n 1 "$K730_TEST_WORK/answers")"
case "$answer" in
  locked) echo "E: Could not get lock $K730_TEST_WORK/lists-lock. It is held by process 1 (other)" >&2; exit 100 ;;
  broken) echo "E: Unable to locate package no-such-package" >&2; exit 100 ;;
esac
STANDIN
chmod +x "$work/bin/apt-get"
export PATH="$work/bin:$PATH" K730_TEST_WORK="$work"

# hold [START]: the list lock (its byte START alone, when given) held by a process of its own until
# it is ended, on the test's first core.
hold() {
  rm -f "$work/holding" # the word of a holder before this one
  taskset -c "$own" python3 -c 'import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR)
if len(sys.argv) > 2:
    fcntl.lockf(fd, fcntl.LOCK_EX, 1, int(sys.argv[2]))
else:
    fcntl.lockf(fd, fcntl.LOCK_EX)
print("holding", flush=True)
time.sleep(3600)' "$work/lists-lock" "$@" >"$work/holding" &
  holder_pid=$!
  until grep -q holding "$work/holding" 2>/dev/null; do sleep 0.1; done
}

# start CASE WAIT ANSWERS...: the step's apt-get call "install -y hello" starts with that wait,
# the stand-in answering so, its output to $work/out. finish: waits for its end; its output in
# $output, its status in $status, the stand-in's calls in $calls.
start() {
  current="$1"
  K730_PACKAGE_LOCK_WAIT="$2"
  shift 2
  printf '%s\n' "$@" >"$work/answers"
  rm -f "$work/calls"
  k730_apt_get install -y hello >"$work/out" 2>&1 &
  apt_pid=$!
}
finish() {
  wait "$apt_pid"
  status=$?
  output="$(cat "$work/out")"
  calls="$(cat "$work/calls" 2>/dev/null)"
}
expect() {
  local what="$1"
  shift
  "$@" && return
  echo "FAILED $current: $what"
  echo "  output:"; sed 's/^/    /' <<<"$output"
  echo "  apt-get calls (list lock, arguments):"; sed 's/^/    /' <<<"$calls"
  failures=$((failures + 1))
}
has() { grep -qE -- "$1" <<<"$2"; }
lacks() { ! has "$@"; }
lines() { grep -c . <<<"$1"; }
between() { [ "$1" -le "$2" ] && [ "$2" -le "$3" ]; }

hold
start "a lock held by another process" 600 ok
# Let go only once the step has said that it waits.
for ((i = 0; i < 600; i++)); do grep -q '^Waiting' "$work/out" && break; sleep 0.1; done
kill "$holder_pid"
wait "$holder_pid" 2>/dev/null
finish
expect "it said whom it waits for" \
  has "^Waiting for apt's lock, which another package manager holds: $holder_pid \(python3\) \(at most 10 more minutes\)" "$output"
expect "it said it goes on" has "^apt's lock is free again; going on\.$" "$output"
expect "apt-get ran once, after the lock was let go" has "^free -o DPkg::Lock::Timeout=[0-9]+ install -y hello$" "$calls"
expect "apt-get ran once" [ "$(lines "$calls")" -eq 1 ]
timeout="$(grep -oE 'Timeout=[0-9]+' <<<"$calls" | cut -d = -f 2)"
expect "apt-get waits for dpkg's lock the rest of the wait" between 1 "${timeout:-0}" 600
expect "it went on well" [ "$status" -eq 0 ]
holder_pid=""

start "a lock taken between the look and apt-get" 600 locked ok
finish
expect "apt-get was asked again" [ "$(lines "$calls")" -eq 2 ]
expect "apt's complaint of the lock is not shown" lacks "Could not get lock" "$output"
expect "it went on well" [ "$status" -eq 0 ]

start "a lock held past the wait" 3 locked
finish
expect "it said it gave up" has "^Gave up waiting for apt's lock after" "$output"
expect "apt's own message is shown" has "Could not get lock" "$output"
expect "it failed" [ "$status" -ne 0 ]

start "another failure of apt-get" 600 broken
finish
expect "apt-get ran once" [ "$(lines "$calls")" -eq 1 ]
expect "apt's message is shown" has "Unable to locate package" "$output"
expect "it failed with apt's status" [ "$status" -eq 100 ]

# The holders are named at every look, also while other processes take and let go locks of their
# own: read a line at a time, the list moved under the reader, which passed over a holder. A
# core's locks are listed newest first: two holders of ranges of the list lock, then two churners,
# all on the test's first core, put the churners' lines before the holders'; a reader that starts
# a process at the first holder's line lets them run there, whatever the cores. They churn only
# while a look is being made.
hold 0
second_holder="$holder_pid"
hold 100
for ((i = 0; i < 2; i++)); do
  taskset -c "$own" python3 -c 'import fcntl, os, sys
print("churning", flush=True)
while True:
    fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT)
    fcntl.lockf(fd, fcntl.LOCK_EX)
    os.close(fd)' "$work/churn$i" >"$work/churning$i" &
  churners+=($!)
done
for ((i = 0; i < 2; i++)); do
  until grep -q churning "$work/churning$i" 2>/dev/null; do sleep 0.1; done
done
kill -STOP "${churners[@]}"
current="holders while other locks come and go" output="" calls="" missed=0
holders="$(printf '%s (python3)\n' "$second_holder" "$holder_pid" | sort)"
for ((i = 0; i < 40; i++)); do
  kill -CONT "${churners[@]}"
  looked="$(k730_package_lock_holders)"
  kill -STOP "${churners[@]}"
  [ "$looked" = "$holders" ] || missed=$((missed + 1))
done
kill "${churners[@]}" "$holder_pid" "$second_holder"
kill -CONT "${churners[@]}"
wait "${churners[@]}" "$holder_pid" "$second_holder" 2>/dev/null
holder_pid="" second_holder="" churners=()
expect "the holders were named at every look ($missed of 40 passed one over)" [ $missed -eq 0 ]

# step CASE FREE WAIT ANSWERS...: the whole package step (both apt-get calls, "hello" missing) with
# that wait and the stand-in answering so, on a clock of its own: each of the step's pauses moves
# bash's SECONDS on by a minute at once, so that minutes of waiting take a moment. The list lock is
# held from the start and let go once the step's clock has reached FREE seconds (empty: never).
# Sets $output (the step's, then "took N s" on its clock), $status and $calls.
step() {
  current="$1"
  local free="$2"
  K730_PACKAGE_LOCK_WAIT="$3"
  shift 3
  printf '%s\n' "$@" >"$work/answers"
  rm -f "$work/calls"
  hold
  (
    K730_PACKAGES=(hello)
    dpkg-query() { return 1; }
    began=$SECONDS
    sleep() {
      SECONDS=$((SECONDS + 60))
      if [ -n "$free" ] && [ -n "$holder_pid" ] && [ $((SECONDS - began)) -ge "$free" ]; then
        kill "$holder_pid"
        until [ -z "$(k730_package_lock_holders)" ]; do command sleep 0.1; done
        holder_pid=""
      fi
    }
    k730_install_packages
    status=$?
    echo "took $((SECONDS - began)) s"
    exit $status
  ) >"$work/out" 2>&1
  status=$?
  kill "$holder_pid" 2>/dev/null
  wait "$holder_pid" 2>/dev/null
  holder_pid=""
  output="$(cat "$work/out")"
  calls="$(cat "$work/calls" 2>/dev/null)"
}
# The first group of the first line of $output that the extended regular expression $1 matches.
number() { sed -nE "s/^$1.*/\\1/p" <<<"$output" | head -n 1; }
timeout_of() { grep -E -- " $1( |\$)" <<<"$calls" | grep -oE 'Timeout=[0-9]+' | cut -d = -f 2; }

step "a lock held through both calls" "" 600 ok locked
took="$(number 'took ([0-9]+) s')"
waited="$(number "Gave up waiting for apt's lock after ([0-9]+) s\\.")"
expect "it gave up within one wait for the whole step" between 600 "${took:-0}" 1199
expect "it said how long it waited" between 600 "${waited:-0}" "${took:-0}"
expect "update ran once the wait was over" has "^held -o DPkg::Lock::Timeout=0 update -qq$" "$calls"
expect "install ran with no wait left" \
  has "^held -o DPkg::Lock::Timeout=0 install -y -qq --no-install-recommends hello$" "$calls"
expect "apt-get ran twice" [ "$(lines "$calls")" -eq 2 ]
expect "it failed" [ "$status" -ne 0 ]

step "a lock let go during the wait before update" 240 600 ok
update="$(timeout_of update)"
install="$(timeout_of install)"
expect "update waits for dpkg's lock the rest of the wait" between 1 "${update:-0}" 360
expect "install waits for dpkg's lock what is left of the step's wait, no more" \
  between 1 "${install:-0}" "${update:-0}"
expect "it went on well" [ "$status" -eq 0 ]

step "a failed update" 0 600 broken ok
expect "nothing installed after it" [ "$(lines "$calls")" -eq 1 ]
expect "apt's message is shown" has "Unable to locate package" "$output"
expect "it failed with apt's status" [ "$status" -eq 100 ]

[ $failures -eq 0 ] && echo "every case passed"
exit $((failures > 0))
