#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time (default 120 s).
# Usage: run_fuzzers.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
seconds=${1:-120}
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${2:-$src/build-muxer-fuzz}
CC=clang CXX=clang++ cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build" --target fuzz_add_argument fuzz_chapter_text -j2
for target in fuzz_add_argument fuzz_chapter_text; do
  corpus="$build/fuzz-corpus/$target"
  mkdir -p "$corpus"
  echo "== $target for ${seconds}s"
  (cd "$build" && "./muxer/fuzz/$target" -max_total_time="$seconds" -max_len=4096 \
      -print_final_stats=1 -artifact_prefix="$build/fuzz-$target-" "$corpus") 2>&1 | grep -E "^(#|==|stat::|SUMMARY|artifact)" | tail -8 || true
done
