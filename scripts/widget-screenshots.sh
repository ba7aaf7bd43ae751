#!/usr/bin/env bash
# Pictures of the instrument widgets (gauges, displays, lamps, knob, strip chart) at a few
# sizes and values, drawn on a virtual X server: ./scripts/widget-screenshots.sh [FOLDER]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/screenshots/widgets}"
cmake --build "$root/build" --target platform_widget_tests -j3 >/dev/null
mkdir -p "$out"
K730_SCREENSHOT_DIR="$out" xvfb-run -a -s "-screen 0 1600x1200x24" \
  "$root/build/tests/platform/widgets/platform_widget_tests" --gtest_filter='InstrumentPictures.*'
echo "Pictures in $out"
