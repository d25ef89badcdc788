#!/usr/bin/env bash
# Builds the browser build's probe (web/probe.cpp) with em++ in build-wasm and
# compares what it computes under Node.js, byte for byte:
#   scripts/probe-web.sh            build, then compare
#   scripts/probe-web.sh build      build only
# 1. With the reference results of the real plates in tests/data/golden: the
#    result table, and the probe's standard error (diagnostic lines, then
#    error lines) with the reference standard output followed by its
#    standard error.
# 2. With the same probe built natively (in build/, configured without tests
#    when it is not there yet), every number the run keeps to the bit
#    ("exact"), for the reference plates and, where the folder exists, the
#    plates of ../shared/data: how many numbers differ and by how much at
#    most (relative). The fits' exp, log, pow, sin, cos and atan are the
#    same code in both builds (fit/portableMath.h), so every count is 0;
#    this part informs and does not fail the script.
# Each comparison of part 1 prints "same" or the count of differing lines and
# the first of them; the script fails when any differs.
#
# Debian's em++ runs on the machine's Node.js only when Node finds Debian's
# own modules (acorn), hence NODE_PATH. One core: the build uses -j1.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-wasm"
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

"$top/scripts/web-libraries.sh" "$build"
emcmake cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DZENTRIMO_BUILD_TESTS=OFF -DZENTRIMO_BUILD_APP=ON >/dev/null
cmake --build "$build" -j1 --target zentrimo_probe
probe="$build/web/zentrimo_probe.js"
[ "${1:-}" = build ] && exit 0

native="$top/build"
[ -f "$native/CMakeCache.txt" ] ||
  cmake -S "$top" -B "$native" -DCMAKE_BUILD_TYPE=Release -DZENTRIMO_BUILD_TESTS=OFF >/dev/null
cmake --build "$native" -j1 --target zentrimo_probe
nativeProbe="$native/web/zentrimo_probe"

data="$top/tests/data"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

# compare WHAT ACTUAL EXPECTED
compare() {
  if cmp -s "$2" "$3"; then
    printf '  %-8s same\n' "$1"
    return 0
  fi
  local lines
  lines=$(diff "$2" "$3" | grep -c '^<' || true)
  printf '  %-8s %s line(s) differ; first:\n' "$1" "$lines"
  diff "$2" "$3" | sed -n '1,3p' | cut -c1-300 | sed 's/^/      /'
  return 1
}

plates=()
for plate in reps3 boggy guescini1 dil4reps94_40 competimer_30 htPCR_60; do
  file="$data/$plate.tsv"
  [ -f "$file" ] || file="$data/golden/$plate.tsv"
  plates+=("$file")
  for oDirection in 0 1; do
    base="$data/golden/$plate.$([ "$oDirection" = 1 ] && echo byrow || echo bycolumn)"
    echo "$plate oDirection=$oDirection"
    node "$probe" "$file" 0 "$oDirection" >"$scratch/table" 2>"$scratch/lines" || status=1
    cat "$base.stdout" "$base.stderr" >"$scratch/expectedLines"
    compare table "$scratch/table" "$base.tsv" || status=1
    compare lines "$scratch/lines" "$scratch/expectedLines" || status=1
  done
done

for file in "${plates[@]}" "$top"/../shared/data/*.tsv; do
  [ -f "$file" ] || continue
  echo "$(basename "$file") exact"
  node "$probe" "$file" 0 0 exact >"$scratch/browser" 2>/dev/null || status=1
  "$nativeProbe" "$file" 0 0 exact >"$scratch/native" 2>/dev/null || status=1
  paste "$scratch/browser" "$scratch/native" | awk -F'\t' '
    { half = NF / 2
      for (i = 2; i <= half; i++) {
        a = $i; b = $(i + half); cells++
        if (a == b) continue
        differ++; d = a - b; if (d < 0) d = -d
        m = a < 0 ? -a : a; n = b < 0 ? -b : b; if (n > m) m = n
        if (m > 0 && d / m > largest) largest = d / m
      } }
    END { printf "  numbers  %d of %d differ, largest relative difference %.1e\n", differ, cells, largest }'
done
exit $status
