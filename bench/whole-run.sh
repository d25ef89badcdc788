#!/usr/bin/env bash
# Whole-process wall time and peak memory of zentrimo on real plates, with one
# thread and with every core: the median of several runs each.
#
# Usage: bench/whole-run.sh [build dir] [runs]   (defaults: build, 5)
set -euo pipefail
. "$(dirname "$0")/common.sh"
runs="${2:-5}"
data="$top/../shared/data"
cores=$(nproc)

printf '%-12s %5s %10s %10s %10s\n' plate jobs "wall s" "user s" "peak MB"
for plate in dil4reps94 reps384 htPCR; do
  input="$data/$plate.tsv"
  [ -f "$input" ] || { echo "missing $input" >&2; continue; }
  for jobs in 1 "$cores"; do
    : > "$work/times"
    for _ in $(seq "$runs"); do
      /usr/bin/time -f '%e %U %M' -o "$work/t" "$bin" --jobs "$jobs" --quiet -o "$work/out.tsv" "$input" \
        >/dev/null 2>"$work/err" || true
      tail -1 "$work/t" >> "$work/times"
    done
    wall=$(awk '{ print $1 }' "$work/times" | median)
    user=$(awk '{ print $2 }' "$work/times" | median)
    peak=$(awk '{ print $3 }' "$work/times" | median)
    printf '%-12s %5s %10.2f %10.2f %10.1f\n' "$plate" "$jobs" "$wall" "$user" "$(echo "$peak / 1024" | bc -l)"
  done
done
