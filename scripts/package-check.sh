#!/usr/bin/env bash
# Checks that zentrimo installs like a Linux tool, from a finished build:
#   - `cpack` in the build folder makes a .deb holding bin/zentrimo, the
#     man page, and the licence and notices in share/doc/zentrimo;
#     unpacked into a scratch folder, the binary answers --version, `man -l`
#     formats the page, and LICENSE and NOTICES are the project's own;
#   - `cmake --install BUILD --prefix DIR` puts the same files under DIR.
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
  [ -x "$root/bin/zentrimo" ] || fail "$what: no executable bin/zentrimo"
  [ -f "$root/share/man/man1/zentrimo.1" ] || fail "$what: no share/man/man1/zentrimo.1"
  local version
  version=$("$root/bin/zentrimo" --version) || fail "$what: zentrimo --version failed"
  [[ "$version" == "zentrimo "[0-9]* ]] || fail "$what: unexpected version line '$version'"
  local page
  page=$(MANPAGER=cat MANWIDTH=80 man -l "$root/share/man/man1/zentrimo.1" 2>/dev/null) ||
    fail "$what: man -l cannot format the page"
  [ -n "$page" ] || fail "$what: the man page formats to nothing"
  grep -q "zentrimo" <<<"$page" || fail "$what: the man page does not name zentrimo"
  # The licence and the notices, as the source folder has them.
  local file
  for file in LICENSE NOTICES; do
    [ -f "$root/share/doc/zentrimo/$file" ] || fail "$what: no share/doc/zentrimo/$file"
    cmp -s "$root/share/doc/zentrimo/$file" "$file" ||
      fail "$what: share/doc/zentrimo/$file differs from the project's $file"
  done
  echo "$what: $version; man page of $(wc -l <<<"$page") lines; LICENSE and NOTICES"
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

# cmake --install with a prefix.
cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_installed "$work/prefix" "cmake --install"
