#!/bin/sh
# Configures and builds one build tree.  Usage: build.sh <build-dir> [extra cmake args...]
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
gen=""
if command -v ninja >/dev/null 2>&1; then gen="-G Ninja"; fi
if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$dir" $gen "$@" >/dev/null
fi
cmake --build "$dir" -j "$(nproc)"
