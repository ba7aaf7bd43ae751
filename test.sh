#!/usr/bin/env bash
# Installs the missing Debian packages, builds into build/ and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
k730_install_packages
k730_build
export QT_QPA_PLATFORM=offscreen
cd build
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
