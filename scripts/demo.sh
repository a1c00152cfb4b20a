#!/usr/bin/env bash
# Builds every deliverable this machine can build, then renders a test
# programme through each build of the signal core and compares their bits.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export WINEDEBUG=-all WINEPREFIX="$PWD/build/wineprefix"
for preset in win64 win32 linux; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$(nproc)"
done
[ -f "$WINEPREFIX/system.reg" ] || { wineboot -i >/dev/null 2>&1 || true; }
mkdir -p build/demo
build/linux/tests/core/platform_bits/core_bits render build/demo/linux.raw
wine build/win64/tests/core/platform_bits/core_bits_x86_64.exe render build/demo/win64.raw
wine build/win32/tests/core/platform_bits/core_bits_i686.exe render build/demo/win32.raw
cmp build/demo/linux.raw build/demo/win64.raw && cmp build/demo/linux.raw build/demo/win32.raw
echo "Rendered the test programme on Linux, Win64 and Win32: identical bits (build/demo/*.raw)."
