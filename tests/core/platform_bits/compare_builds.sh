#!/usr/bin/env bash
# compare_builds.sh LINUX_PROGRAM WINDOWS_PROGRAM WORKDIR
# The Windows build of the core must give the Linux build's bits exactly.
set -euo pipefail
linux=$1 windows=$2 work=$3
[ -f "$windows" ] || { echo "missing Windows build: $windows (build the win64 and win32 presets first)"; exit 1; }
mkdir -p "$work"
wine=${TAVELMORINE_WINE:-wine}

"$linux" fma | tee "$work/linux-fma.txt"
"$wine" "$windows" fma | tr -d '\r' | tee "$work/windows-fma.txt"
grep -q '^hard-case mismatches of our fma: 0 ' "$work/windows-fma.txt"
# Our fma must hash the same everywhere, whichever path each machine selects.
for line in "software fma hash" "selected fma hash"; do
    a=$(grep "^$line" "$work/linux-fma.txt"); b=$(grep "^$line" "$work/windows-fma.txt")
    [ "$a" = "$b" ] || { echo "$line differs: linux '$a' windows '$b'"; exit 1; }
done

s=$(grep "^software fma hash" "$work/windows-fma.txt" | cut -d: -f2); h=$(grep "^selected fma hash" "$work/windows-fma.txt" | cut -d: -f2)
[ "$s" = "$h" ] || { echo "software and selected fma disagree on Windows"; exit 1; }

"$linux" render "$work/linux.raw"
"$wine" "$windows" render "$(winepath -w "$work/windows.raw" 2>/dev/null || echo "$work/windows.raw")"
if cmp "$work/linux.raw" "$work/windows.raw"; then
    echo "identical output bits: $(stat -c %s "$work/linux.raw") bytes"
else
    echo "output bits differ between Linux and $(basename "$windows")"; exit 1
fi
