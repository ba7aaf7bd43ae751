#!/usr/bin/env bash
# Installs the missing Debian packages, builds into build/ and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh
k730_install_packages
k730_build
exec ./build/src/k730desk "$@"
