#!/usr/bin/env bash
# Instructions per stereo frame of the 64-bit ARM block processors, counted
# under qemu-aarch64: one guest instruction per translation block
# (-singlestep) and every block's execution logged (-d exec,nochain), the
# difference between 20 and 10 blocks of 512 frames, so start-up and set-up
# cancel out. These are counts, not timings: no ARM processor ran them.
# Usage: bench/count_instructions_emulated.sh [build-dir]   (default build/linux-arm64)
set -euo pipefail
build=${1:-build/linux-arm64}
harness=$build/bench/instruction_harness
qemu=(qemu-aarch64 -L /usr/aarch64-linux-gnu)
count() {
    # The log goes to descriptor 3, which is the pipe; the harness's own output is dropped.
    { "${qemu[@]}" -singlestep -d exec,nochain -D /dev/fd/3 "$harness" "$@" 3>&1 >/dev/null 2>&1; } | grep -c '^Trace'
}
printf '%-7s %-13s %-5s %s\n' form path asym instructions/frame
for form in float double; do
    for path in literal literal_ldexp neon; do
        for asym in 0.75 0.5; do
            [[ $form == double && $path == literal_ldexp ]] && continue
            "${qemu[@]}" "$harness" "$form" "$path" "$asym" 1 >/dev/null 2>&1 || continue
            small=$(count "$form" "$path" "$asym" 10)
            large=$(count "$form" "$path" "$asym" 20)
            printf '%-7s %-13s %-5s %.1f\n' "$form" "$path" "$asym" "$(echo "($large - $small) / (10 * 512)" | bc -l)"
        done
    done
done
