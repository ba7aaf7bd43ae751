#!/usr/bin/env bash
# scripts/robustness.sh with a stand-in test program: busy processes on every other core of the
# machine (also when the script itself runs pinned), failures summed by test name with each
# copy's seed, and options that are no numbers refused.
set -uo pipefail
robustness="$(cd "$(dirname "$0")/../../scripts" && pwd)/robustness.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# A test program as the script sees one: a seed, a test that passes and, with FAIL set, one that
# fails.
cat >"$work/standin" <<'STANDIN'
#!/usr/bin/env bash
echo "Note: Randomizing tests' orders with a seed of 4711 ."
echo "[ RUN      ] Standin.Passes"
echo "[       OK ] Standin.Passes (0 ms)"
[ -z "${FAIL:-}" ] && exit 0
echo "[ RUN      ] Standin.Fails"
echo "[  FAILED  ] Standin.Fails (0 ms)"
echo "[  FAILED  ] 1 test, listed below:"
exit 1
STANDIN
chmod +x "$work/standin"

# check CASE STATUS COMMAND PATTERN...: COMMAND must end with STATUS and print a whole line
# matching each PATTERN (an extended regular expression).
check() {
  local name="$1" want="$2" command="$3" output status pattern
  shift 3
  output="$(bash -c "$command" 2>&1)"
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

cores=$(nproc --all)
others=""
for ((core = 1; core < cores; core++)); do others+=" $core:1"; done
check "pinned to core 0, busy on every other core" 0 \
  "taskset -c 0 '$robustness' -n 2 -c 0 -b 1 -r 2 '$work/standin'" \
  "robustness: 2 copies of standin on cores 0, $((cores - 1)) busy processes \\(per core:${others:- none}\\), 2 round\\(s\\)" \
  'round 1: 2 of 2 copies passed in [0-9]+ s .*' 'round 2: 2 of 2 copies passed in [0-9]+ s .*' \
  'every copy passed \([0-9]+ s\)'
check "busy on its own cores too" 0 "'$robustness' -n 1 -c 0 -b 0 -B 1 '$work/standin'" \
  'robustness: 1 copies of standin on cores 0, 1 busy processes \(per core: 0:1\), 1 round\(s\)'
check "failures summed by test" 1 "FAIL=1 '$robustness' -n 2 -c 0 -b 0 -r 2 -k '$work/kept' '$work/standin'" \
  'round 1: 0 of 2 copies passed in [0-9]+ s .*' ' +4 Standin.Fails' \
  $'Standin.Fails\tround 1 copy 1 seed 4711' $'Standin.Fails\tround 2 copy 2 seed 4711' \
  "the copies' output: $work/kept"
for option in "-n x" "-b -1" "-r 1.5" "-t ''"; do
  check "$option refused" 2 "'$robustness' $option '$work/standin'" 'robustness.sh: .* is no whole number \(-h for help\)'
done
check "no program" 2 "'$robustness' -n 1" 'robustness.sh: name a test program to run \(-h for help\)'

[ $failures -eq 0 ] && echo "every case passed"
[ $failures -eq 0 ]
