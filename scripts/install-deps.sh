#!/usr/bin/env bash
# Installs what building and testing Zentrimo needs on a fresh Debian machine:
# the Debian packages, then the browser test's Node.js modules (web/test).
# Safe to run again: packages already present are left as they are, and the
# modules are installed only when missing or older than their lockfile.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# libfast-float-dev and libfmt-dev: number text converts and writes through
# them, header-only. zlib1g-dev: the RDML result's archive is deflated with
# zlib as its text is written; and with chromium, the report test opens an
# HTML report in headless chromium and decodes its screenshot with zlib.
# man-db: the package check formats the installed man page with man -l;
# lintian: it checks the .deb as Debian checks its packages.
# libxml2-utils: the tests check RDML results against the RDML schema with
# xmllint. libboost-math-dev: standard curves and the tests between
# conditions take their distributions from Boost.Math, header-only.
# emscripten: the browser build (scripts/probe-web.sh) compiles the analysis
# to WebAssembly with em++, which runs on Node.js (nodejs, a dependency) and
# needs Debian's acorn module found through NODE_PATH=/usr/share/nodejs
# (node-acorn, also a dependency, named as the build relies on its place).
# npm: installs the browser test's puppeteer-core (web/test/package-lock.json).
# clang-format: the layout check of the C++ sources (scripts/check-format.sh).
# time: the benchmarks (bench/large-input.sh, bench/memory.sh) take each
# run's peak memory from /usr/bin/time.
packages=(build-essential cmake pkg-config libgtest-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev libpugixml-dev libzip-dev clang libclang-rt-14-dev clang-format
  libfast-float-dev libfmt-dev libboost-math-dev zlib1g-dev chromium man-db lintian libxml2-utils
  emscripten node-acorn npm time)

# A Node.js package from outside Debian may carry its own npm and conflict
# with Debian's (apt-get then refuses the whole install): an npm command
# that runs counts as the npm package.
present() {
  [ "$1" = npm ] && command -v npm >/dev/null 2>&1 && return 0
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for p in "${packages[@]}"; do
  present "$p" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "All build dependencies are installed."
else
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The browser test's modules, exactly as locked. npm ci writes
# node_modules/.package-lock.json last, so a lockfile newer than it (a fresh
# clone, a changed lock) or its absence (nothing or a broken install) means
# install again. --ignore-scripts: puppeteer-core uses the machine's Chromium
# and has nothing to download or build.
web_test="$root/web/test"
if [ ! -f "$web_test/node_modules/.package-lock.json" ] ||
   [ "$web_test/package-lock.json" -nt "$web_test/node_modules/.package-lock.json" ]; then
  (cd "$web_test" && npm ci --ignore-scripts --no-audit --no-fund)
else
  echo "The browser test's Node.js modules are installed."
fi
