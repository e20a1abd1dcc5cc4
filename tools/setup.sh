#!/usr/bin/env bash
# Shared set-up for run.sh and test.sh: install the missing Debian packages, configure and build.
# Incremental: a second call only rebuilds what changed.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${MORVEK_BUILD_DIR:-$ROOT/build}"

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libchipmunk-dev libpugixml-dev libsqlite3-dev zlib1g-dev libpng-dev libzstd-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-pil python3-numpy lame mpg123
  fonts-dejavu-core fonts-mplus
  default-jdk-headless
  xvfb xauth
  desktop-file-utils appstream dpkg-dev
  tiled
  clang-14 libclang-rt-14-dev  # fuzz/run.sh: clang with libFuzzer and the sanitizer runtimes
)

missing_packages() {
  local p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}

install_packages() {
  local missing
  missing=$(missing_packages)
  [ -z "$missing" ] && return 0
  echo "setup: installing:" $missing
  local SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  # shellcheck disable=SC2086
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
}

configure_and_build() {
  local build_dir="$1"; shift
  if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$build_dir" -G Ninja "$@"
  fi
  cmake --build "$build_dir" --parallel "$(nproc)"
}

install_packages
