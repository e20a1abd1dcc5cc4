#!/usr/bin/env bash
# Builds the benchmarks in release mode in their own build folder, runs them on two cores and
# prints one table of the figures against their targets.
#   bench/run.sh                 everything (a few minutes)
#   bench/run.sh --json FILE     also keep Google Benchmark's JSON output (both runs in one file)
# Environment: MORVEK_BENCH_BUILD_DIR (default build-bench), MORVEK_BENCH_CPUS (default 0,1),
# MORVEK_BENCH_JOBS (build jobs, default at most 6).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD_DIR="${MORVEK_BENCH_BUILD_DIR:-$ROOT/build-bench}"
CPUS="${MORVEK_BENCH_CPUS:-0,1}"
JSON_OUT=""
if [ "${1:-}" = "--json" ]; then JSON_OUT="$2"; fi

JOBS="${MORVEK_BENCH_JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}"
# Warnings are the debug build's business: GCC 12 at -O3 reports false overflows in library code.
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVEK_BUILD_TESTS=OFF \
        -DMORVEK_BUILD_BENCH=ON -DMORVEK_BUILD_ASSETS=ON -DMORVEK_WERROR=OFF >/dev/null
fi
LOG="$(mktemp)"
if ! cmake --build "$BUILD_DIR" --parallel "$JOBS" >"$LOG" 2>&1; then
  grep -E "error|FAILED" "$LOG" | head -20 >&2
  echo "bench/run.sh: the release build failed (full log: $LOG)" >&2
  exit 1
fi

RAW="$(mktemp -d)"
PINNED=(taskset -c "$CPUS")
command -v taskset >/dev/null || PINNED=()
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# Map reading in a process of its own: after whole game runs the allocator's state alone moves
# pugixml's figure by up to 2x, and the ratio is meant against a fresh parser.
"${PINNED[@]}" "$BUILD_DIR/morvek_bench" --benchmark_out="$RAW/maps.json" --benchmark_out_format=json \
  --benchmark_filter='BM_Maps' >/dev/null 2>&1
"${PINNED[@]}" "$BUILD_DIR/morvek_bench" --benchmark_out="$RAW/game.json" --benchmark_out_format=json \
  --benchmark_filter='BM_Stage(Construct|BackgroundLoad|RunFrames|DenseRatio)|BM_Process' >/dev/null 2>&1
if [ -n "$JSON_OUT" ]; then
  python3 -c 'import json,sys; a=json.load(open(sys.argv[1])); a["benchmarks"]+=json.load(open(sys.argv[2]))["benchmarks"]; json.dump(a,open(sys.argv[3],"w"),indent=1)' \
    "$RAW/maps.json" "$RAW/game.json" "$JSON_OUT"
fi
exec python3 "$ROOT/bench/table.py" "$RAW/maps.json" "$RAW/game.json"
