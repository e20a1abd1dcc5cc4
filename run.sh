#!/usr/bin/env bash
# Installs what is missing, builds, makes the assets and starts the game.
# Extra arguments go to the program, e.g. ./run.sh --stage 2
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
source "$ROOT/tools/setup.sh"
configure_and_build "$BUILD_DIR"
exec "$BUILD_DIR/morvek" "$@"
