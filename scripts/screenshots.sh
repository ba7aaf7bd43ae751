#!/usr/bin/env bash
# Writes a picture of every screen of the program (PNG files) into a folder, on a virtual
# display, for a person to look at: the program's screens (tools/screenshots), then the
# picture programs of the test folders (tests/*/pic_*.cpp: instruments, Status screen, Keypad, PLC
# editor, dialogs after Tab, the open dialog).
#   scripts/screenshots.sh [FOLDER]        (default: build/screenshots)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
folder="$(realpath -m "${1:-$root/build/screenshots}")"
source "$root/scripts/numbers.sh"
k730_switch_number jobs K730_JOBS 3 1
cmake --build "$root/build" --target k730-screenshots platform_widget_pictures monitor_pictures plc_pictures root_pictures \
  --parallel "$jobs" >/dev/null
rm -rf "$folder"
mkdir -p "$folder"
screen=(-a -s "-screen 0 1600x1000x24")
xvfb-run "${screen[@]}" "$root/build/tools/screenshots/k730-screenshots" "$folder"
export QT_QPA_PLATFORM=xcb K730_BUILD_DIR="$root/build" K730_SCREENSHOT_DIR="$folder"
for program in platform/widgets/platform_widget_pictures monitor/monitor_pictures plc/plc_pictures root/root_pictures; do
  (cd "$root/build/tests/$(dirname "$program")" && xvfb-run "${screen[@]}" "$root/build/tests/$program" >/dev/null)
done
echo "Pictures in $folder"
