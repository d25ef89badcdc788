#!/usr/bin/env bash
# Builds the plate fuzzer with clang and runs it for the given number of
# seconds (default 60) on a scratch corpus seeded with small real plates.
# A crash leaves its input as crash-* in the current directory and fails.
set -euo pipefail
seconds=${1:-60}
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"
CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZENTRIMO_BUILD_TESTS=OFF -DZENTRIMO_BUILD_FUZZER=ON >/dev/null
cmake --build "$build" -j2 --target plateFuzzer
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
"$build/plateFuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=30 \
  -close_fd_mask=3 -print_final_stats=1 "$corpus" "$top/fuzz/seeds"
