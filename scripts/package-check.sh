#!/usr/bin/env bash
# Checks that zentrimo installs like a Linux tool, from a finished build:
#   - `cpack` in the build folder makes a .deb holding bin/zentrimo, the
#     man page compressed (man1/zentrimo.1.gz, gzip -9n), and in
#     share/doc/zentrimo the copyright file (Debian's machine-readable
#     format, naming every project NOTICES lists as in the program), the
#     changelog of this version and the notices; unpacked into a scratch
#     folder, the binary answers --version, `man -l` formats the page, and
#     NOTICES is the project's own; where lintian is installed, it finds
#     nothing but what the package's overrides explain;
#   - `cmake --install BUILD --prefix DIR` puts the same files under DIR,
#     and LICENSE beside them (in the .deb the copyright file holds it).
# Nothing is installed on the machine itself.
#
#   scripts/package-check.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() { echo "package-check: $*" >&2; exit 1; }

# The installed binary names its version; the installed page names the tool;
# the licence and the notices are there.
check_installed() {
  local root=$1 what=$2
  local doc=$root/share/doc/zentrimo
  [ -x "$root/bin/zentrimo" ] || fail "$what: no executable bin/zentrimo"
  local man=$root/share/man/man1/zentrimo.1.gz
  [ -f "$man" ] || fail "$what: no share/man/man1/zentrimo.1.gz"
  [ ! -e "$root/share/man/man1/zentrimo.1" ] || fail "$what: an uncompressed share/man/man1/zentrimo.1 besides"
  local version
  version=$("$root/bin/zentrimo" --version) || fail "$what: zentrimo --version failed"
  [[ "$version" == "zentrimo "[0-9]* ]] || fail "$what: unexpected version line '$version'"
  # The page compressed at the highest level without name or time inside:
  # its bytes are those of gzip -9n on the project's page.
  cmp -s "$man" <(gzip -9n -c docs/zentrimo.1) || fail "$what: zentrimo.1.gz is not gzip -9n of docs/zentrimo.1"
  local page
  page=$(MANPAGER=cat MANWIDTH=80 man -l "$man" 2>/dev/null) || fail "$what: man -l cannot format the page"
  [ -n "$page" ] || fail "$what: the man page formats to nothing"
  grep -q "zentrimo" <<<"$page" || fail "$what: the man page does not name zentrimo"
  check_copyright "$doc/copyright" "$what"
  # The changelog, compressed like the page, with this version on top.
  [ -f "$doc/changelog.gz" ] || fail "$what: no share/doc/zentrimo/changelog.gz"
  local top
  top=$(gzip -dc "$doc/changelog.gz" | head -n 1)
  [[ "$top" == "zentrimo (${version#zentrimo }) "* ]] ||
    fail "$what: the changelog's first entry '$top' is not version ${version#zentrimo }"
  # The notices, as the source folder has them.
  [ -f "$doc/NOTICES" ] || fail "$what: no share/doc/zentrimo/NOTICES"
  cmp -s "$doc/NOTICES" NOTICES || fail "$what: share/doc/zentrimo/NOTICES differs from the project's NOTICES"
  echo "$what: $version; man page of $(wc -l <<<"$page") lines; copyright, changelog and NOTICES"
}

# The copyright file in Debian's machine-readable format: its header, a
# paragraph for the program's own files under the project's licence, one for
# each project NOTICES lists as in the program, and the text of every licence
# those paragraphs name.
check_copyright() {
  local file=$1 what=$2
  [ -f "$file" ] || fail "$what: no share/doc/zentrimo/copyright"
  head -n 1 "$file" | grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    fail "$what: copyright does not begin with the Format line of Debian's machine-readable format"
  grep -qx "Files: \*" "$file" || fail "$what: copyright has no paragraph for the program's own files"
  # The project's licence: every line of LICENSE's terms, as a licence text.
  local terms
  terms=$(sed -n '/^Permission is hereby granted/,$p' LICENSE | sed 's/^$/./; s/^/ /')
  [[ "$(cat "$file")" == *"$terms"* ]] ||
    fail "$what: copyright does not hold the terms of the project's LICENSE"
  # Each project of NOTICES's table that is in the program.
  local project
  while read -r project; do
    grep -qiF -- "$project" "$file" || fail "$what: copyright does not name $project, which NOTICES lists in the program"
  done < <(awk '/^  Project /{table=1; next} table && /^$/{exit} table && /program/ {print $1}' NOTICES)
  # Every licence a Files paragraph names has a paragraph of its own, and
  # every such paragraph is named.
  local named texts
  named=$(awk 'BEGIN { RS = ""; FS = "\n" } $1 ~ /^Files:/ { for (i = 2; i <= NF; i++) if ($i ~ /^License: /) print substr($i, 10) }' "$file" |
    sed 's/ and /\n/g; s/ or /\n/g' | sort -u)
  texts=$(awk 'BEGIN { RS = ""; FS = "\n" } $1 ~ /^License: / { print substr($1, 10) }' "$file" | sort -u)
  if [ -z "$named" ] || [ "$named" != "$texts" ]; then
    fail "$what: copyright's licences named (${named//$'\n'/, }) and given with their text (${texts//$'\n'/, }) differ"
  fi
}

# The .deb, unpacked with dpkg -x.
rm -f "$build"/zentrimo_*.deb
(cd "$build" && cpack >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$build"/zentrimo_*.deb)
[ -f "${debs[0]}" ] || fail "cpack made no zentrimo_*.deb"
deb=${debs[0]}
[ "$(dpkg-deb -f "$deb" Package)" = zentrimo ] || fail "package name is not zentrimo"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libstdc++6 libpugixml1v5 libzip4; do
  grep -q "\b$package\b" <<<"$depends" || fail "Depends lacks $package: $depends"
done
dpkg -x "$deb" "$work/deb"
check_installed "$work/deb/usr" "$(basename "$deb")"
[ ! -e "$work/deb/usr/share/doc/zentrimo/LICENSE" ] ||
  fail "the .deb holds share/doc/zentrimo/LICENSE besides copyright"
if command -v lintian >/dev/null; then
  # Errors and warnings fail the check; the overrides say why each one left
  # stands.
  lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log" >&2; fail "lintian"; }
  echo "lintian: no error or warning"
fi

# cmake --install with a prefix.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_installed "$work/prefix" "cmake --install"
cmp -s "$work/prefix/share/doc/zentrimo/LICENSE" LICENSE ||
  fail "cmake --install: share/doc/zentrimo/LICENSE differs from the project's LICENSE"
