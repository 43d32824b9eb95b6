#!/usr/bin/env bash
# The install's proof: installs the build into a fresh prefix, then builds and runs the
# consumers outside the tree, once through find_package and once through pkg-config.
# Usage: run.sh <build folder> [extra compile and link flags, e.g. the sanitizers']
set -euo pipefail
build=$(cd "$1" && pwd)
flags=${2:-}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/consumer-test-XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log"
cp -r "$here" "$work/src"

# A fresh home: the libraries' default folders (~/Documents, ~/.local/share/<app id>) live there.
export HOME=$work/home
unset XDG_DATA_HOME XDG_CACHE_HOME
mkdir -p "$HOME"

expected="dorrik md5: 900150983cd24fb0d6963f7d28e17f72
nuvarin query: b enhance
halcet first fetch: version 0
vantrel add: success on track 0 at 2 s
brisquel base: https://cdn.example.com/olvex"

check() {  # <name> <program>
    local out
    out=$("$2" 2>"$work/$1.err" | grep -E '^(dorrik|nuvarin|halcet|vantrel|brisquel)[ :]' || true)
    if [ "$out" != "$expected" ]; then
        echo "$1 printed:"; echo "$out"; echo "expected:"; echo "$expected"
        echo "its standard error:"; cat "$work/$1.err"
        exit 1
    fi
    echo "$1: ok"
}

# 1. find_package.
cmake -S "$work/src" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$flags" >"$work/configure.log"
cmake --build "$work/cmake-build" >"$work/build.log"
check find_package "$work/cmake-build/host"
"$work/cmake-build/store_only"
"$work/cmake-build/coredata_only"

# 2. pkg-config, with a second fresh home, after moving the prefix: nothing in it names
# the place it was installed to.
moved=$work/moved-prefix
mv "$prefix" "$moved"
export HOME=$work/home2
mkdir -p "$HOME"
export PKG_CONFIG_PATH=$moved/lib/pkgconfig
# shellcheck disable=SC2046,SC2086
g++ $flags -o "$work/pkg-host" "$work/src/host.cpp" $(pkg-config --cflags --libs vantrel brisquel halcet nuvarin dorrik)
check pkg-config "$work/pkg-host"
