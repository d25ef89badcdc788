#!/usr/bin/env bash
# Runs a zentrimo binary over every real plate and instrument file in many ways
# and keeps, per run, the result files, standard output, standard error and exit
# status in one folder. Two snapshots compared with `diff -r` show whether a
# change of the code changed any byte a user sees.
#
#   scripts/output-snapshot.sh BINARY SNAPSHOT_DIR [DATA_DIR]
#
# DATA_DIR is the folder holding data/ and rdml/ (default: ../shared beside the
# checkout).
set -uo pipefail
bin=$(realpath "$1")
snap=$(realpath -m "$2")
here=$(cd "$(dirname "$0")/.." && pwd)
shared=$(realpath "${3:-$here/../shared}")
rm -rf "$snap"; mkdir -p "$snap"
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT

# run NAME ARGS...: runs the binary in an empty folder (stdin closed) and keeps
# everything it wrote there, its streams and its status under NAME.
run() {
  local name=$1; shift
  rm -rf "$work/run"; mkdir -p "$work/run"
  (cd "$work/run" && "$bin" "$@" </dev/null >"$snap/$name.stdout" 2>"$snap/$name.stderr"; echo $? >"$snap/$name.status")
  for f in "$work/run"/*; do [ -e "$f" ] && mv "$f" "$snap/$name.file.$(basename "$f")"; done
}

# run_stdin NAME FILE ARGS...: the same with FILE as standard input.
run_stdin() {
  local name=$1 file=$2; shift 2
  rm -rf "$work/run"; mkdir -p "$work/run"
  (cd "$work/run" && "$bin" "$@" <"$file" >"$snap/$name.stdout" 2>"$snap/$name.stderr"; echo $? >"$snap/$name.status")
  for f in "$work/run"/*; do [ -e "$f" ] && mv "$f" "$snap/$name.file.$(basename "$f")"; done
}

for p in "$shared"/data/*.tsv; do
  s=$(basename "$p" .tsv)
  run "$s.pos.col" "$p" 0 out.tsv 0
  run "$s.pos.row" "$p" 0 out.tsv 1
  run "$s.named.tidy" -j 2 --format tidy -o out.tsv "$p"
  run "$s.named.json.q" -q -j 1 --format json -o out.json "$p"
  case "$s" in htPCR) ;; *) run "$s.named.report" -j 2 --report rep.html -o out.tsv "$p" ;; esac
done
run "reps3.pos.opts" "$shared/data/reps3.tsv" 0 out.tsv 0 0.01 1.2 0.6 10 2
run "reps3.named.opts" --max-p 0.01 --max-eff 1.2 --min-eff 0.6 --max-phase-size 10 --first-data-index 2 -o out.tsv "$shared/data/reps3.tsv"
run "reps3.named.stdout" -o - "$shared/data/reps3.tsv"
for r in "$shared"/rdml/*.rdml "$shared"/rdml/RDES_v1_0_example_amplification.tsv; do
  s=$(basename "$r")
  run "$s.tidy" --format tidy --dump-table plate.tsv -o out.tsv "$r"
  run "$s.json" -q --format json -o out.json "$r"
  run "$s.report" --report rep.html -o out.tsv "$r"
done
run "stepone.select" --target "RNase P" --run Run001 --format tidy -o out.tsv "$shared/rdml/stepone_std.rdml"
run "batch" -j 2 --format tidy --output-dir . "$shared/data/reps.tsv" "$shared/data/reps2.tsv" "$shared/data/boggy.tsv"
run_stdin "stdin.table" "$shared/data/reps.tsv" -q -o - -
run_stdin "stdin.rdml" "$shared/rdml/stepone_std.rdml" --format tidy --dump-table plate.tsv -o out.tsv -
run "dump.table" --dump-table plate.tsv -o out.tsv "$shared/data/reps2.tsv"
run "dir.input" -o out.tsv "$shared/data"
run "dir.input.rdml" --input-format rdml -o out.tsv "$shared/data"
run "help" --help
run "version" --version
run "missing.pos" /nonexistent.tsv 0 out.tsv 0
run "missing.named" -o out.tsv /nonexistent.tsv
run "bad.option" --frobnicate x.tsv
run "bad.number" --max-p abc x.tsv
run "bad.both" -o a.tsv --output-dir . x.tsv
run "bad.format" --format xml x.tsv
run "bad.jobs" -j 0 x.tsv
run "bad.index" --first-data-index 0 -o out.tsv "$shared/data/boggy.tsv"
run "noargs"
