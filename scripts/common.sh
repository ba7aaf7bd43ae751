# Shared by run.sh and test.sh: install what is missing, then configure and build.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/numbers.sh"

K730_PACKAGES=(
  cmake ninja-build g++ pkg-config
  # qt6-base-private-dev: the tests' input through Qt's window-system queue (tests/support/SystemInput.h)
  # and the real-input tests' view of Qt's windows (QGuiApplicationPrivate)
  qt6-base-dev qt6-base-private-dev qt6-serialport-dev qt6-svg-dev qt6-image-formats-plugins
  qt6-qpa-plugins
  libgtest-dev libgmock-dev libbenchmark-dev
  libmodbus-dev socat
  libgif-dev libxlsxwriter-dev poppler-utils
  xvfb xauth openbox libxtst-dev python3 unzip
  clang libclang-rt-14-dev llvm-14
  # Started by the program: Create E-Mail runs xdg-email; links and documents go to xdg-open.
  xdg-utils
  # The update check's HTTPS verifies the server against the system's certificates; the HTTPS
  # update test makes its loopback server's certificate with openssl (without it, it is skipped).
  ca-certificates openssl
)

k730_install_packages() {
  local missing=()
  for p in "${K730_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  # Both calls wait within one deadline: the step waits for apt's locks up to
  # K730_PACKAGE_LOCK_WAIT in all, not that long for each call.
  local k730_package_step_began=$SECONDS
  k730_apt_get update -qq || return
  k730_apt_get install -y -qq --no-install-recommends "${missing[@]}"
}

# How long the package step waits for another package manager to let go of apt's locks: on a
# fresh desktop the automatic updates often hold them for the first minutes.
K730_PACKAGE_LOCK_WAIT=600
K730_PACKAGE_LOCKS=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)

# The processes that hold one of those locks now, as "PID (NAME)", one a line. Read from
# /proc/locks, which every user may read (apt's locks are POSIX record locks), in one go: read a
# line at a time, each line is looked up afresh, and a lock another process takes or lets go
# meanwhile moves the lines under the reader, which then passes over a holder.
k730_package_lock_holders() {
  local locks file inode pid kind id
  locks="$(cat /proc/locks 2>/dev/null)"
  for file in "${K730_PACKAGE_LOCKS[@]}"; do
    inode="$(stat -c %i "$file" 2>/dev/null)" || continue
    # "1: POSIX  ADVISORY  WRITE 1136 fe:00:405102 0 EOF"; a waiting lock's line has "->" first.
    while read -r _ kind _ _ pid id _; do
      if [ "$kind" = POSIX ] && [ "${id##*:}" = "$inode" ]; then
        echo "$pid ($(cat "/proc/$pid/comm" 2>/dev/null || true))"
      fi
    done <<<"$locks"
  done | sort -u
}

# apt-get with ARGUMENTS (through sudo when not run as root). While another package manager
# holds apt's locks it waits, until K730_PACKAGE_LOCK_WAIT seconds after the package step began
# (k730_package_step_began, the value of SECONDS then; else this call's start), and says who it
# waits for: before it starts apt-get, and again when apt-get found a lock taken meanwhile (apt
# itself waits for dpkg's lock, DPkg::Lock::Timeout, but not for that of its package lists).
k730_apt_get() {
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  local began="${k730_package_step_began:-$SECONDS}"
  local deadline=$((began + K730_PACKAGE_LOCK_WAIT)) holders told="" status errors
  errors="$(mktemp)"
  while :; do
    holders="$(k730_package_lock_holders | paste -s -d ' ')"
    if [ -n "$holders" ] && [ $SECONDS -lt $deadline ]; then
      if [ "$holders" != "$told" ]; then
        echo "Waiting for apt's lock, which another package manager holds: $holders" \
          "(at most $(((deadline - SECONDS + 59) / 60)) more minutes) ..."
        told="$holders"
      fi
      sleep 2
      continue
    elif [ -z "$holders" ] && [ -n "$told" ]; then
      echo "apt's lock is free again; going on."
      told=""
    fi
    status=0
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=$((deadline > SECONDS ? deadline - SECONDS : 0)) \
      "$@" 2>"$errors" || status=$?
    if [ $status -ne 0 ] && grep -q 'Could not get lock' "$errors"; then
      if [ $SECONDS -lt $deadline ]; then
        sleep 2
        continue
      fi
      echo "Gave up waiting for apt's lock after $((SECONDS - began)) s." >&2
    fi
    cat "$errors" >&2
    rm -f "$errors"
    return $status
  done
}

# k730_build [TARGET ...]: configures build/ and builds the targets named (and what they need),
# or every target without names. run.sh and test.sh configure build/ alike, so one after the
# other rebuilds nothing that is up to date.
k730_build() {
  local root
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  # K730_CI_BUILD=1 (.ci/run): each target's sources in unity batches, debug information as
  # line tables only and the tests' own code unoptimised (the program and its libraries keep
  # -O2), which takes well under half the time on two cores; the checks are the same.
  # Otherwise one object per source and full debug information, for a debugger.
  local build_args=(-DK730_UNITY=OFF -DK730_TEST_OPTIMIZE= "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g -DNDEBUG")
  if [ "${K730_CI_BUILD:-0}" = 1 ]; then
    build_args=(-DK730_UNITY=ON -DK730_TEST_OPTIMIZE=-O0 "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
  fi
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${build_args[@]}" >/dev/null
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  if ! cmake --build "$root/build" --parallel "$(nproc)" "${targets[@]}"; then
    # A build folder from before a change that added Qt classes can keep stale generated
    # sources (link errors about missing vtables): generate them afresh once.
    echo "Build failed; regenerating the Qt generated sources and building once more."
    find "$root/build" -type d -name '*_autogen' -prune -exec rm -rf {} +
    cmake --build "$root/build" --parallel "$(nproc)" "${targets[@]}"
  fi
}

# Tests side by side: most of a test's time is spent waiting (on the simulator, on timers).
# ctest starts a process for each test, and most of those wait longer than they work: four per
# core (sixteen on one core pass too: the tests wait on conditions, not on time). Whole programs
# run two per core (scripts/run_tests_whole.sh).
k730_ctest_jobs() {
  local jobs
  k730_switch_number jobs K730_TEST_JOBS $((4 * $(nproc))) 1 || return
  echo "$jobs"
}
