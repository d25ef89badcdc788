#!/usr/bin/env bash
# Size and rendering time of the HTML report of a large plate: the first 5000
# samples of the real high-throughput plate (its per-sample panels collapsed,
# everything above them open), written by zentrimo and then opened in headless
# chromium, which lays the page out and takes a screenshot of its first
# screen. The page must stay under 15 MB and render in under 10 s; the time
# is the median of several runs, each with a fresh browser profile.
#
# Usage: bench/report-page.sh [build dir] [runs] [samples]   (defaults: build, 3, 5000)
set -euo pipefail
. "$(dirname "$0")/common.sh"
runs="${2:-3}"
samples="${3:-5000}"
plate="$top/../shared/data/htPCR.tsv"

cut -f "1-$((samples + 1))" "$plate" > "$work/plate.tsv"
/usr/bin/time -f '%e' -o "$work/write" "$bin" --quiet --report "$work/report.html" -o "$work/out.tsv" \
  "$work/plate.tsv" 2>/dev/null || true
bytes=$(stat -c %s "$work/report.html")
: > "$work/times"
for run in $(seq "$runs"); do
  /usr/bin/time -f '%e' -o "$work/t" chromium --headless --no-sandbox --disable-gpu --no-first-run \
    --disable-background-networking --user-data-dir="$work/profile$run" --window-size=1200,900 \
    --screenshot="$work/shot.png" "file://$work/report.html" >/dev/null 2>&1
  tail -1 "$work/t" >> "$work/times"
done
printf '%-10s %12s %12s %14s\n' samples "page MB" "write s" "render s"
printf '%-10s %12.2f %12.2f %14.2f\n' "$samples" "$(echo "$bytes / 1000000" | bc -l)" "$(tail -1 "$work/write")" \
  "$(median < "$work/times")"
