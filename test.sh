#!/usr/bin/env bash
# Installs the missing Debian packages, builds into build/ and runs every test headless; then
# runs each test program once whole and shuffled, checks the include graph, and builds and
# runs the tests with the address and undefined-behaviour sanitizers (build-asan/).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
k730_install_packages
k730_build
export QT_QPA_PLATFORM=offscreen
(cd build && ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@")
scripts/run_tests_whole.sh build
python3 scripts/check_includes.py
scripts/sanitize.sh
