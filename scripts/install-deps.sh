#!/usr/bin/env bash
# Installs what building and testing Zentrimo needs on a fresh Debian machine.
# Safe to run again: packages already present are left as they are.
set -euo pipefail

# libfast-float-dev and libfmt-dev: number text converts and writes through
# them, header-only. zlib1g-dev and chromium: the report test opens an HTML
# report in headless chromium and decodes its screenshot with zlib. man-db:
# the package check formats the installed man page with man -l.
# libxml2-utils: the tests check RDML results against the RDML schema with
# xmllint. libboost-math-dev: standard curves and the tests between
# conditions take their distributions from Boost.Math, header-only.
# emscripten: the browser build (scripts/probe-web.sh) compiles the analysis
# to WebAssembly with em++, which runs on Node.js (nodejs, a dependency) and
# needs Debian's acorn module found through NODE_PATH=/usr/share/nodejs
# (node-acorn, also a dependency, named as the build relies on its place).
packages=(build-essential cmake pkg-config libgtest-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev libpugixml-dev libzip-dev clang libclang-rt-14-dev
  libfast-float-dev libfmt-dev libboost-math-dev zlib1g-dev chromium man-db libxml2-utils
  emscripten node-acorn)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "All build dependencies are installed."
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
