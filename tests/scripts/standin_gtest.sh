#!/usr/bin/env bash
# A GoogleTest program as the scripts that run test programs see one, for their checks: its PID to
# the file PROGRAM when that is set, a seed, a test that passes, then as MODE says:
#   (unset)  nothing more; exit 0
#   fail     a test that fails, then a last line with no end of line; exit 3
#   hang     a test that never ends, after it started a process (a simulator, say) whose PID it
#            appends to the file LEFT when that is set
#   deaf     the same, SIGTERM ignored
#   busy     tests ending every 0.2 s for good
#   steady   two tests of 3 s each; exit 0
[ -n "${PROGRAM:-}" ] && echo $$ >"$PROGRAM"
echo "Note: Randomizing tests' orders with a seed of 4711 ."
echo "[ RUN      ] Standin.Passes"
echo "[       OK ] Standin.Passes (0 ms)"
case "${MODE:-}" in
  fail)
    echo "[ RUN      ] Standin.Fails/0"
    echo "[  FAILED  ] Standin.Fails/0, where GetParam() = 1 (0 ms)"
    echo "[  FAILED  ] 1 test, listed below:"
    echo "[  FAILED  ] Standin.Fails/0, where GetParam() = 1"
    printf 'no end of line'
    exit 3
    ;;
  hang | deaf)
    [ "$MODE" = deaf ] && trap '' TERM
    echo "[ RUN      ] Standin.Hangs"
    sleep 3600 &
    [ -n "${LEFT:-}" ] && echo $! >>"$LEFT"
    exec sleep 3600
    ;;
  busy)
    while :; do
      echo "[ RUN      ] Standin.Quick"
      echo "[       OK ] Standin.Quick (0 ms)"
      sleep 0.2
    done
    ;;
  steady)
    for test in First Second; do
      echo "[ RUN      ] Standin.$test"
      sleep 3
      echo "[       OK ] Standin.$test (3000 ms)"
    done
    ;;
esac
exit 0
