#!/usr/bin/env bash
# Writes a picture of every screen of the program (PNG files) into a folder, on a virtual
# display, for a person to look at.
#   scripts/screenshots.sh [FOLDER]        (default: build/screenshots)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
folder="$(realpath -m "${1:-$root/build/screenshots}")"
cmake --build "$root/build" --target k730-screenshots >/dev/null
rm -rf "$folder"
mkdir -p "$folder"
xvfb-run -a -s "-screen 0 1600x1000x24" "$root/build/tools/screenshots/k730-screenshots" "$folder"
