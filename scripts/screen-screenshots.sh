#!/usr/bin/env bash
# Pictures of the real-time screens (Keypad, demonstration, Status screen and its report) on
# the drive simulator, drawn on a virtual X server: ./scripts/screen-screenshots.sh [FOLDER]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/screenshots/screens}"
cmake --build "$root/build" --target monitor_tests -j3 >/dev/null
mkdir -p "$out"
K730_SCREENSHOT_DIR="$out" xvfb-run -a -s "-screen 0 1600x1200x24" \
  "$root/build/tests/monitor/monitor_tests" --gtest_filter='*Screenshots*:StatusPictures.*'
echo "Pictures in $out"
