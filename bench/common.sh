# What the whole-run benchmarks share, sourced by each: the checkout's top
# folder, the program of the build folder named first (default: build), a
# scratch folder removed at the end, and the median of numbers on standard
# input.
top=$(cd "$(dirname "$0")/.." && pwd)
build="${1:-$top/build}"
bin="$build/zentrimo"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
