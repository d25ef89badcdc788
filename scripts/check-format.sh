#!/usr/bin/env bash
# The C++ sources against .clang-format: names every file whose layout
# differs and exits non-zero. scripts/check-format.sh --fix rewrites them.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  echo "all ${#files[@]} C++ files are formatted"
  exit 0
fi
grep -o '^[^:]*:[0-9]*:[0-9]*: error' <<<"$report" | cut -d: -f1 | sort -u | sed 's/^/not formatted: /' >&2
echo "scripts/check-format.sh --fix formats them" >&2
exit 1
