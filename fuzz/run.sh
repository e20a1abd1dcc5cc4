#!/usr/bin/env bash
# Builds the libFuzzer programs with clang (ASan + UBSan, coverage in the engine library) and runs
# every target for SECONDS (default 60), up to MORVEK_FUZZ_JOBS (default 6) at once.
#   fuzz/run.sh [SECONDS] [TARGET...]
# Corpora grow in $MORVEK_FUZZ_BUILD_DIR/corpus/<target> (seeded from fuzz/seeds/<target> and the
# shipped assets); crashes land in .../crashes/<target>/. Copy a crash into
# fuzz/regressions/<target>/ once fixed, so ./test.sh replays it. Exits non-zero on any crash.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
SECONDS_EACH="${1:-60}"
shift || true
ALL_TARGETS=(tmx sheet particle bmfont script store)
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=("${ALL_TARGETS[@]}")
BUILD="${MORVEK_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
JOBS="${MORVEK_FUZZ_JOBS:-6}"
ASSETS="${MORVEK_ASSET_DIR:-$ROOT/build/assets}"

if [ ! -f "$BUILD/build.ninja" ]; then
  CC=clang-14 CXX=clang++-14 cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMORVEK_SANITIZE="address;undefined;fuzzer-no-link" -DMORVEK_FUZZ=ON \
    -DMORVEK_BUILD_ASSETS=OFF -DMORVEK_BUILD_BENCH=OFF
fi
cmake --build "$BUILD" --parallel "$JOBS" --target $(printf 'fuzz_%s ' "${TARGETS[@]}")

# Shipped files of each target's kind, to seed its corpus.
seed_files() {
  case "$1" in
    tmx) find "$ROOT/assets/stage" -name '*.tmx' 2>/dev/null ;;
    sheet) find "$ASSETS/images" -name '*.plist' 2>/dev/null ;;
    particle) find "$ASSETS/particle" -name '*.plist' 2>/dev/null ;;
    bmfont) find "$ASSETS/fonts" -name '*.fnt' 2>/dev/null ;;
    script) find "$ROOT/assets" "$ROOT/tests" -name '*.script' 2>/dev/null ;;
    store) ;;
  esac
}

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
mkdir -p "$BUILD/fuzz-logs"
run_target() {
  local t="$1" corpus="$BUILD/corpus/$1" crashes="$BUILD/crashes/$1/"
  mkdir -p "$corpus" "$crashes"
  cp -n "$ROOT/fuzz/seeds/$t"/* "$corpus"/ 2>/dev/null || true
  seed_files "$t" | while read -r f; do cp -n "$f" "$corpus/" 2>/dev/null || true; done
  # -close_fd_mask=2: the engine's log lines go nowhere; libFuzzer and the sanitizers keep a
  # copy of standard error for their own reports.
  # The store syncs every commit; a memory-backed folder keeps that from dominating the run.
  local tmp="${TMPDIR:-/tmp}"
  [ "$t" = store ] && [ -d /dev/shm ] && [ -w /dev/shm ] && tmp=/dev/shm
  TMPDIR="$tmp" "$BUILD/fuzz/fuzz_$t" "$corpus" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
    -max_len=262144 -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$crashes" \
    >"$BUILD/fuzz-logs/$t.log" 2>&1 || true
}

pids=()
for t in "${TARGETS[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do sleep 1; done
  run_target "$t" &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done

status=0
printf '%-9s %8s %10s %8s %8s %8s %s\n' target seconds runs exec/s cov corpus crashes
for t in "${TARGETS[@]}"; do
  log="$BUILD/fuzz-logs/$t.log"
  runs=$(awk '/stat::number_of_executed_units:/ {v=$2} END {print v}' "$log")
  speed=$(awk '/stat::average_exec_per_sec:/ {v=$2} END {print v}' "$log")
  cov=$(grep -o 'cov: [0-9]*' "$log" | awk '{print $2}' | tail -1)
  crashes=$(find "$BUILD/crashes/$t" -type f | wc -l)
  printf '%-9s %8s %10s %8s %8s %8s %s\n' "$t" "$SECONDS_EACH" "${runs:-?}" "${speed:-?}" "${cov:-?}" \
    "$(find "$BUILD/corpus/$t" -type f | wc -l)" "$crashes"
  if [ "$crashes" -gt 0 ] || grep -q 'ERROR: \(libFuzzer\|AddressSanitizer\|LeakSanitizer\)\|runtime error' "$log"; then
    echo "  -> see $log and $BUILD/crashes/$t/"
    status=1
  fi
done
exit $status
