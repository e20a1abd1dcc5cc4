#!/usr/bin/env bash
# Installs what is missing, builds, makes the assets and runs the whole suite with ctest.
# Extra arguments go to ctest, e.g. ./test.sh -R stage
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
source "$ROOT/tools/setup.sh"
configure_and_build "$BUILD_DIR"
cd "$BUILD_DIR"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
