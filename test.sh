#!/usr/bin/env bash
# Installs what is missing, builds, makes the assets and runs the whole suite with ctest; then the
# whole suite again built with AddressSanitizer + UndefinedBehaviorSanitizer (build-asan) and the
# loading thread's tests with ThreadSanitizer (build-tsan). MORVEK_QUICK=1 runs the plain suite only.
# Extra arguments go to ctest, e.g. ./test.sh -R stage
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
source "$ROOT/tools/setup.sh"
configure_and_build "$BUILD_DIR"
cd "$BUILD_DIR"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"

[ "${MORVEK_QUICK:-0}" = 1 ] && exit 0

# Suppressions name third-party frames only (tools/sanitizers/*.supp).
SUPP="$ROOT/tools/sanitizers"
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$SUPP/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$SUPP/tsan.supp"

# Warnings are not errors here: GCC's flow analysis misreads the instrumented code (false
# maybe-uninitialized and restrict warnings); the plain build keeps -Werror.
SAN_FLAGS=(-DMORVEK_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVEK_WERROR=OFF
           -DCMAKE_CXX_FLAGS=-Wno-maybe-uninitialized)
echo "test.sh: the suite under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan)"
configure_and_build "$ROOT/build-asan" -DMORVEK_SANITIZE="address;undefined" "${SAN_FLAGS[@]}"
(cd "$ROOT/build-asan" && ctest --output-on-failure --timeout 900 -j "$(nproc)" -LE '^bridge/jni$' "$@")
# The JNI library runs inside java: the sanitizer runtime is preloaded into the VM, which handles
# SEGV itself and keeps its own allocations to the end (leaks and signals there are the VM's).
(cd "$ROOT/build-asan" && LD_PRELOAD="$(gcc -print-file-name=libasan.so)" \
  ASAN_OPTIONS="detect_leaks=0:handle_segv=0:allow_user_segv_handler=1" \
  ctest --output-on-failure --timeout 900 -L '^bridge/jni$' "$@")

# The stage tests labelled "tsan" (tests/stage/CMakeLists.txt) exercise the loading thread.
echo "test.sh: the loading thread's tests under ThreadSanitizer (build-tsan)"
if [ ! -f "$ROOT/build-tsan/build.ninja" ]; then
  cmake -S "$ROOT" -B "$ROOT/build-tsan" -G Ninja -DMORVEK_SANITIZE=thread -DMORVEK_BUILD_ASSETS=OFF \
    "${SAN_FLAGS[@]}"
fi
cmake --build "$ROOT/build-tsan" --parallel "$(nproc)" --target test_stage
(cd "$ROOT/build-tsan" && ctest --output-on-failure --timeout 900 -L tsan)
