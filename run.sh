#!/usr/bin/env bash
# Installs the missing Debian packages, builds the program into build/ and starts it. Only the
# program and the libraries it links are built; ./test.sh builds the rest (tests, benchmarks,
# picture programs, the drive simulator).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
k730_install_packages
k730_build k730desk
exec ./build/src/k730desk "$@"
