#!/usr/bin/env bash
# Builds the offline page web/dist/zentrimo.html: the program compiled to
# WebAssembly with Debian's em++ (in build-wasm/), with pugixml, zlib and
# libzip built for it from their Debian sources (scripts/web-libraries.sh),
# then put into one HTML file with the page's style and scripts, and the
# project's LICENSE and NOTICES for its About dialog (web/assemble.mjs). The same as the CMake target zentrimo_page of a build
# folder configured with emcmake.
#
#   scripts/build-web.sh [BUILD_DIR]     (default build-wasm)
#
# Debian's em++ runs on the machine's Node.js only when Node finds Debian's
# own modules (acorn), hence NODE_PATH.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-wasm}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

"$top/scripts/web-libraries.sh" "$build"
emcmake cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZENTRIMO_BUILD_TESTS=OFF -DZENTRIMO_BUILD_APP=ON \
  -DZENTRIMO_WEB_LIBRARIES="$build/third-party/prefix" >/dev/null
cmake --build "$build" -j2 --target zentrimo_page
