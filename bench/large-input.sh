#!/usr/bin/env bash
# Whole-process time and peak memory of reading a large plate: the real
# high-throughput plate repeated side by side (distinct sample names) to about
# 25, 50 and 100 MB. The first data index lies beyond the table, so every
# sample is read and recorded but none is fitted: what is measured is reading,
# normalising and parsing, the sample loop and writing, which must grow in
# proportion to the input.
#
# Usage: bench/large-input.sh [build dir]   (default: build)
set -euo pipefail
. "$(dirname "$0")/common.sh"
plate="$top/../shared/data/htPCR.tsv"
[ -f "$plate" ] || plate="$top/tests/data/dil4reps94.tsv"

make_plate() {  # copies, output file
  python3 - "$plate" "$1" "$2" <<'PY'
import sys
src, copies, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
rows = [l.rstrip('\r\n').split('\t') for l in open(src, encoding='latin-1')]
with open(out, 'w', encoding='latin-1') as f:
    for i, r in enumerate(rows):
        cells = [r[0]]
        for c in range(copies):
            cells += [('R%d_' % c + x) if i == 0 else x for x in r[1:]]
        f.write('\t'.join(cells) + '\n')
PY
}

size=$(stat -c %s "$plate")
printf '%-10s %10s %10s %12s %8s\n' "input" "MB" "seconds" "peak MB" "peak/in"
for target in 25 50 100; do
  copies=$(( (target * 1000000 + size - 1) / size ))
  make_plate "$copies" "$work/plate.tsv"
  in_bytes=$(stat -c %s "$work/plate.tsv")
  /usr/bin/time -f '%e %M' -o "$work/time" "$bin" "$work/plate.tsv" 0 "$work/out.tsv" 0 0.05 1.5 0.5 8 100000000 \
    >/dev/null 2>"$work/err" || true
  read -r secs peak_kb < <(tail -1 "$work/time")
  awk -v n="${target}MB" -v b="$in_bytes" -v s="$secs" -v k="$peak_kb" \
    'BEGIN { printf "%-10s %10.1f %10.2f %12.1f %8.1f\n", n, b/1e6, s, k/1024, (k*1024)/b }'
done
