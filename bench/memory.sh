#!/usr/bin/env bash
# Whole-process time and peak memory where a run's memory could grow beyond
# its files: the RDML result of 100,000 reactions and reading it back, a
# quantification with a design of 100,000 rows, designs of about 50 MB, and
# a plate line of 10,000,000 tabs (in a tab-separated table, and in a comma
# table that goes through the delimited-table reader). Each peak should be a
# small multiple of the largest file the run reads or writes.
#
# The plate is the real high-throughput plate's columns repeated under
# distinct names to 100,000 samples; its curves are fitted, so the cases that
# analyse it take a while (about a minute each on the 2-core machine). The
# inputs are made with python3.
#
# Usage: bench/memory.sh [build dir] [inputs dir]   (default: build; the
# inputs are made in a scratch folder, or once in the inputs folder named and
# taken from there on later runs)
set -euo pipefail
. "$(dirname "$0")/common.sh"
inputs="${2:-$work}"
mkdir -p "$inputs"
data="$top/../shared/data"
[ -d "$data" ] || data="$top/tests/data"
[ -f "$data/htPCR.tsv" ] || { echo "bench/memory.sh needs $data/htPCR.tsv" >&2; exit 1; }

[ -f "$inputs/commaline.csv" ] || python3 - "$data" "$inputs" <<'PY'
import os, sys
data, work = sys.argv[1], sys.argv[2]
samples = 100000

# 100,000 sample columns: htPCR's columns again and again, each copy's names
# prefixed R<copy>_ (R0_P01_W01_1: target R0, sample P01_W01).
rows = [l.rstrip('\r\n').split('\t') for l in open(os.path.join(data, 'htPCR.tsv'), encoding='latin-1')]
width = len(rows[0]) - 1
names = []
with open(os.path.join(work, 'plate.tsv'), 'w', encoding='latin-1') as f:
    for i, r in enumerate(rows):
        cells = [r[0]]
        for k in range(samples):
            copy, col = divmod(k, width)
            cell = r[1 + col]
            cells.append(('R%d_' % copy + cell) if i == 0 else cell)
        if i == 0:
            names = cells[1:]
        f.write('\t'.join(cells) + '\n')

# A design naming every reaction: 50 targets, 2000 samples.
with open(os.path.join(work, 'design.tsv'), 'w') as f:
    f.write('name\ttarget\tsample\ttype\n')
    for k, name in enumerate(names):
        f.write('%s\tT%d\tS%d\tunkn\n' % (name, k % 50, k // 50))

# About 50 MB of design rows for a small plate: every column of the header,
# rows that name reactions the plate does not have.
with open(os.path.join(work, 'design50.tsv'), 'w') as f:
    f.write('name\ttarget\tsample\ttype\tquantity\tcondition\texclude\n')
    k = 0
    while f.tell() < 50 * 1000 * 1000:
        f.write('Well_%07d\tTarget%d\tSample%d\tstd\t%d\tcondition%d\tno\n' % (k, k % 97, k % 1009, 1 + k % 1000, k % 7))
        k += 1

# About 50 MB of names alone, 9 bytes a row: where what each row costs
# counts most.
with open(os.path.join(work, 'names50.tsv'), 'w') as f:
    f.write('name\n')
    k = 0
    while f.tell() < 50 * 1000 * 1000:
        f.write('W%07d\n' % k)
        k += 1

# A line of 10,000,000 tabs among the readings of a small plate, and the same
# table comma-separated with a line of 10,000,000 commas.
small = open(os.path.join(data, 'reps3.tsv'), encoding='latin-1').read().split('\n')
with open(os.path.join(work, 'tabline.tsv'), 'w', encoding='latin-1') as f:
    f.write('\n'.join(small[:3] + ['1' + '\t' * 10000000] + small[3:]))
with open(os.path.join(work, 'commaline.csv'), 'w', encoding='latin-1') as f:
    lines = [l.replace('\t', ',') for l in small]
    f.write('\n'.join(lines[:3] + ['1' + ',' * 10000000] + lines[3:]))
PY

printf '%-30s %10s %10s %10s %10s %9s\n' case "in MB" "out MB" seconds "peak MB" "peak/file"
# measure NAME INPUT OUTPUT ARGS...: the run's time and peak against the
# larger of its input and its output.
measure() {
  local name=$1 input=$2 output=$3
  shift 3
  rm -f "$output"
  /usr/bin/time -f '%e %M' -o "$work/time" "$bin" "$@" >/dev/null 2>"$work/err" || true
  local in_bytes out_bytes secs peak_kb
  in_bytes=$(stat -c %s "$input")
  out_bytes=$( [ -f "$output" ] && stat -c %s "$output" || echo 0)
  read -r secs peak_kb < <(tail -1 "$work/time")
  awk -v n="$name" -v i="$in_bytes" -v o="$out_bytes" -v s="$secs" -v k="$peak_kb" \
    'BEGIN { m = i > o ? i : o; printf "%-30s %10.1f %10.1f %10.2f %10.1f %9.1f\n", n, i/1e6, o/1e6, s, k/1024, (k*1024)/m }'
}

measure "plate 100k, table" "$inputs/plate.tsv" "$work/out.tsv" -q -o "$work/out.tsv" "$inputs/plate.tsv"
measure "plate 100k, --format rdml" "$inputs/plate.tsv" "$work/out.rdml" -q --format rdml -o "$work/out.rdml" "$inputs/plate.tsv"
measure "that RDML read back, table" "$work/out.rdml" "$work/back.tsv" -q -o "$work/back.tsv" "$work/out.rdml"
measure "plate 100k, design 100k" "$inputs/plate.tsv" "$work/q.tsv" -q -o "$work/out.tsv" --quant "$work/q.tsv" \
  --design "$inputs/design.tsv" "$inputs/plate.tsv"
measure "design 50 MB, reps3" "$inputs/design50.tsv" "$work/q50.tsv" -q -o "$work/out.tsv" --quant "$work/q50.tsv" \
  --design "$inputs/design50.tsv" "$data/reps3.tsv"
measure "design 50 MB of names, reps3" "$inputs/names50.tsv" "$work/qn.tsv" -q -o "$work/out.tsv" --quant "$work/qn.tsv" \
  --design "$inputs/names50.tsv" "$data/reps3.tsv"
measure "10 MB line of tabs" "$inputs/tabline.tsv" "$work/tab.out" -q -o "$work/tab.out" "$inputs/tabline.tsv"
measure "10 MB line of commas" "$inputs/commaline.csv" "$work/comma.out" -q -o "$work/comma.out" "$inputs/commaline.csv"
