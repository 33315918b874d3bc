#!/bin/sh
# Installs what is needed, builds, and runs every test: the normal build, then the
# AddressSanitizer+UBSan build, then a short run of every fuzz target.  Fails when any test fails.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh" "$here/build"
(cd "$here/build" && ctest --output-on-failure -j "$(nproc)")
"$here/scripts/build.sh" "$here/build-asan" -DWITH_SANITIZERS=ON -DCMAKE_BUILD_TYPE=Debug
# Leaks are reported too (fontconfig's process-wide caches aside, testing/lsan.supp).
(cd "$here/build-asan" && ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$here/testing/lsan.supp" \
    ctest --output-on-failure -j "$(nproc)")
# Every fuzz target (clang, libFuzzer) for a short fixed number of inputs.
"$here/scripts/fuzz.sh" --ci 2000
