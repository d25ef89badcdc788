#!/usr/bin/env bash
# Builds the C and C++ libraries the browser build's readers and writers link
# and em++'s sysroot lacks, for WebAssembly, as static libraries:
#   scripts/web-libraries.sh [BUILD_DIR]     (default: build-wasm in the project)
# zlib, pugixml and libzip, each the version the native build takes from
# Debian (zlib1g-dev 1:1.2.13.dfsg-1, libpugixml-dev 1.13-0.2, libzip-dev
# 1.7.3-1), from Debian's own source tarball, so that both builds read and
# write with the same code. Each tarball is checked against the SHA-256 pinned
# below (the one in its Debian .dsc) before it is unpacked: downloaded code is
# never built unchecked. The libraries go to BUILD_DIR/third-party/prefix,
# where the browser build's CMakeLists.txt looks for them; sources, build
# folders, downloads and logs stay under BUILD_DIR/third-party.
#
# A library already built (its stamp file names the tarball it was built
# from) is skipped, so a second run does nothing and a build script can call
# this every time. Remove BUILD_DIR/third-party to start over.
#
# libzip: zlib only (no bzip2, lzma or encryption libraries), no tools, tests,
# examples or documentation. Debian's zlib tarball leaves out some of contrib/;
# the library needs none of it.
#
# Debian's em++ runs on the machine's Node.js only when Node finds Debian's
# own modules (acorn), hence NODE_PATH. JOBS sets the build's parallelism
# (default 2).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build-wasm}
mkdir -p "$build"
build=$(cd "$build" && pwd)
third="$build/third-party"
prefix="$third/prefix"
jobs=${JOBS:-2}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
me=$(basename "$0")

pool=http://deb.debian.org/debian/pool/main
# Each library's Debian .orig tarball and its SHA-256, as its .dsc gives them.
zlibTarball=zlib_1.2.13.dfsg.orig.tar.bz2
zlibSha=71feb7947e3c00ef125f83b79a4e529bde31171e5babe48b391f06758d1ab0a1
pugixmlTarball=pugixml_1.13.orig.tar.gz
pugixmlSha=5c5ad5d7caeb791420408042a7d88c2c6180781bf218feca259fd9d840a888e1
libzipTarball=libzip_1.7.3.orig.tar.xz
libzipSha=a60473ffdb7b4260c08bfa19c2ccea0438edac11193c3afbbb1f17fbcf6c6132

fail() {
  echo "$me: $*" >&2
  exit 1
}

for tool in curl sha256sum tar emcc emcmake emconfigure emmake cmake make; do
  command -v "$tool" >/dev/null || fail "$tool not found (em++ comes with Debian's emscripten package)"
done

# built NAME SHA: whether NAME was built from the tarball with that SHA-256.
built() {
  [ -f "$third/$1.stamp" ] && [ "$(cat "$third/$1.stamp")" = "$2" ]
}

# fetch URL FILE SHA: FILE in the download folder, with that SHA-256. A file
# kept from an earlier run is checked again; a download that does not match
# is removed and the script stops.
fetch() {
  local url=$1 file="$third/download/$2" sha=$3 actual
  mkdir -p "$third/download"
  if [ ! -f "$file" ]; then
    echo "  downloading $url"
    curl -fsSL --retry 3 --retry-delay 2 --connect-timeout 20 --max-time 600 \
      -o "$file.part" "$url" || { rm -f "$file.part"; fail "download of $url failed"; }
    mv "$file.part" "$file"
  fi
  actual=$(sha256sum "$file" | cut -d' ' -f1)
  if [ "$actual" != "$sha" ]; then
    rm -f "$file"
    fail "$2 has SHA-256 $actual, not the pinned $sha: refused, not built"
  fi
}

# unpack FILE FOLDER: the tarball's top folder, fresh, as src/FOLDER.
unpack() {
  mkdir -p "$third/src"
  rm -rf "${third:?}/src/$2"
  tar -xf "$third/download/$1" -C "$third/src" || fail "cannot unpack $1"
  [ -d "$third/src/$2" ] || fail "$1 holds no folder $2"
}

# step NAME COMMAND...: runs the command with its output in NAME's log; on
# failure, says where the log is and shows its end.
step() {
  local name=$1 log="$third/logs/$1.log"
  shift
  mkdir -p "$third/logs"
  if ! "$@" >>"$log" 2>&1; then
    tail -n 15 "$log" >&2
    fail "building $name failed (${*:1:2} ...); whole output in $log"
  fi
}

# The flags of every library: optimised as the project is, no fused
# multiply-add contraction.
cFlags="-O2 -ffp-contract=off"
cmakeCommon=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=$cFlags"
  "-DCMAKE_CXX_FLAGS_RELEASE=$cFlags" -DBUILD_SHARED_LIBS=OFF
  "-DCMAKE_INSTALL_PREFIX=$prefix" -DCMAKE_INSTALL_LIBDIR=lib
  "-DCMAKE_PREFIX_PATH=$prefix" "-DCMAKE_FIND_ROOT_PATH=$prefix")

# zlib through its own configure script: its CMake build makes a shared and a
# static library of the same name and its test programs as well.
buildZlib() {
  local src="$third/src/zlib-1.2.13.dfsg"
  unpack "$zlibTarball" zlib-1.2.13.dfsg
  cd "$src"
  CFLAGS="$cFlags" step zlib emconfigure ./configure --static "--prefix=$prefix"
  step zlib emmake make -j"$jobs" libz.a
  step zlib emmake make install
  cd "$top"
}

# pugixml with exceptions switched on, as the program's code is (em++'s
# default turns a throw into an abort).
buildPugixml() {
  local src="$third/src/pugixml-1.13" out="$third/build/pugixml"
  unpack "$pugixmlTarball" pugixml-1.13
  rm -rf "$out"
  step pugixml emcmake cmake -S "$src" -B "$out" "${cmakeCommon[@]}" \
    -DCMAKE_CXX_FLAGS=-fexceptions -DPUGIXML_BUILD_TESTS=OFF
  step pugixml cmake --build "$out" -j"$jobs"
  step pugixml cmake --install "$out"
}

# libzip learns the sizes of its integer types, off_t and size_t by running
# test programs under Node.js. em++'s toolchain would run them with an option
# today's Node refuses (--experimental-wasm-threads), and Node's fetch() cannot
# load the .wasm beside the .js; without fetch the loader reads the file. Run
# otherwise, every size comes out as Node's exit status and the build stops
# at off_t.
buildLibzip() {
  local src="$third/src/libzip-1.7.3" out="$third/build/libzip" node
  node=$(command -v node) || fail "node not found (libzip's configuration runs test programs with it)"
  unpack "$libzipTarball" libzip-1.7.3
  rm -rf "$out"
  step libzip emcmake cmake -S "$src" -B "$out" "${cmakeCommon[@]}" \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=$node;--no-experimental-fetch" \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF \
    -DENABLE_LZMA=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  step libzip cmake --build "$out" -j"$jobs"
  step libzip cmake --install "$out"
}

# library NAME FILE SHA FOLDER-IN-POOL BUILDER: fetches, checks and builds
# one library unless its stamp says it is there.
library() {
  local name=$1 file=$2 sha=$3 pooled=$4 builder=$5
  if built "$name" "$sha"; then
    return 0
  fi
  echo "$name: $file"
  fetch "$pool/$pooled/$file" "$file" "$sha"
  rm -f "$third/$name.stamp" "$third/logs/$name.log"
  "$builder"
  echo "$sha" >"$third/$name.stamp"
  echo "  installed in $prefix"
}

# zlib first: libzip is built against it.
library zlib "$zlibTarball" "$zlibSha" z/zlib buildZlib
library pugixml "$pugixmlTarball" "$pugixmlSha" p/pugixml buildPugixml
library libzip "$libzipTarball" "$libzipSha" libz/libzip buildLibzip
