#!/usr/bin/env bash
# The whole test suite: builds every deliverable (Linux, 64-bit and 32-bit
# Windows, the universal macOS bundles, Linux on 64-bit ARM), runs the Linux
# suite (which runs the Windows builds under Wine and checks the bundles'
# files) and the ARM suite under qemu-aarch64 (about a minute and a half on
# two cores, its build about three minutes from clean), makes and checks the
# release archives in dist/, runs the Linux suite built with clang, then the
# sanitizer builds. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

jobs=$(nproc)
# No Mono or Gecko: nothing here needs them, and their installers would ask.
export WINEDEBUG=-all WINEPREFIX="$PWD/build/wineprefix" WINEDLLOVERRIDES="mscoree,mshtml="

build() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j "$jobs"
}

# The Linux suite tests the Windows builds and the macOS bundles, so they
# come first.
build win64
build win32
build macos-x64
build linux

# One prefix per run: its first start takes a while.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix in $WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
fi

ctest --preset linux -j "$jobs"

# Linux on 64-bit ARM, cross-built and tested under qemu-aarch64; its tests
# compare its output bits with the x86-64 build's, so it comes after linux.
build linux-arm64
ctest --preset linux-arm64 -j "$jobs"

# The release archives, made as a release makes them and checked as a user
# gets them; then the check itself, on archives damaged one fault at a time.
bash scripts/package.sh
python3 tests/package/check_archives.py dist
python3 tests/package/damaged_archives_test.py dist

# The same sources and tests with clang, the compiler of a Mac build. The
# Wine runs and the fuzzer test the Windows builds and clang already.
build linux-clang
ctest --preset linux-clang -j "$jobs" -LE 'wine|fuzz'

# Sanitizers: AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer
# over the native tests; ThreadSanitizer over the tests that race threads.
build linux-asan
ctest --preset linux-asan -j "$jobs" -LE 'wine|long'
if ctest --test-dir build/linux -N -L threads | grep -q 'Total Tests: [1-9]'; then
    build linux-tsan
    ctest --preset linux-tsan -j "$jobs" -L threads
fi
