#!/usr/bin/env bash
# Builds the fuzzers with clang and runs them, each for the given number of
# seconds (default 60) on its own scratch corpus:
#   scripts/fuzz.sh [seconds] [plate|readers|all]      (default: all)
# plate:   plate text through the whole analysis, seeded with small real plates
#          (fuzz/seeds).
# readers: bytes through the RDML, RDES and design readers alone, seeded with the
#          hand-made fuzz/seeds-readers and, copied at run time, the real
#          exports (*.rdml, *.tsv) of tests/data/rdml and ../shared/rdml when
#          that folder exists.
# A crash leaves its input in the current directory (crash-* for the plate
# fuzzer, readers-crash-* for the reader fuzzer) and the script fails, after
# running every chosen fuzzer.
set -euo pipefail
seconds=${1:-60}
which=${2:-all}
case "$which" in
  plate) targets=(plateFuzzer) ;;
  readers) targets=(readerFuzzer) ;;
  all) targets=(plateFuzzer readerFuzzer) ;;
  *) echo "usage: $0 [seconds] [plate|readers|all]" >&2; exit 2 ;;
esac
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZENTRIMO_BUILD_TESTS=OFF -DZENTRIMO_BUILD_FUZZER=ON >/dev/null
cmake --build "$build" -j2 --target "${targets[@]}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

# Corpora start empty; the seed folders are only read.
plate() {
  mkdir "$scratch/plate"
  "$build/plateFuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=30 \
    -close_fd_mask=3 -print_final_stats=1 "$scratch/plate" "$top/fuzz/seeds"
}

# The real exports reach a few hundred KB; 1 MiB inputs cover them. The
# readers' own limits stand: the fuzzer refuses documents over 16 MiB the way
# the program refuses them over 512 MiB, so memory stays well under the RSS
# limit. The real exports expand to megabytes of XML a run; the sanitizer
# holds back 256 MiB of freed memory by default, which those runs fill, so the
# reader fuzzer holds back 16 MiB instead (peak RSS about 130 MB rather than
# 530 MB), still several runs' worth of freed blocks. An ASAN_OPTIONS of the
# caller comes after and wins.
readers() {
  mkdir "$scratch/readers" "$scratch/reader-seeds"
  local folder
  for folder in "$top/tests/data/rdml" "$top/../shared/rdml"; do
    [ -d "$folder" ] || continue
    find "$folder" -maxdepth 1 -type f \( -name '*.rdml' -o -name '*.tsv' \) \
      -exec cp -t "$scratch/reader-seeds" {} +
  done
  ASAN_OPTIONS="quarantine_size_mb=16${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
    "$build/readerFuzzer" -max_total_time="$seconds" -max_len=1048576 -timeout=10 \
      -rss_limit_mb=2048 -artifact_prefix=readers- -print_final_stats=1 \
      "$scratch/readers" "$top/fuzz/seeds-readers" "$scratch/reader-seeds"
}

for target in "${targets[@]}"; do
  echo "== $target, $seconds s"
  case "$target" in
    plateFuzzer) plate || status=1 ;;
    readerFuzzer) readers || status=1 ;;
  esac
done
exit "$status"
