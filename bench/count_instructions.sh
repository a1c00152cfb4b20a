#!/usr/bin/env bash
# Instructions per stereo frame of every block processor, counted by callgrind:
# the difference between 40 and 20 blocks of 512 frames, so start-up and
# set-up cancel out. Usage: bench/count_instructions.sh [build-dir]
set -euo pipefail
build=${1:-build/linux}
harness=$build/bench/instruction_harness
count() {
    local out
    out=$(mktemp)
    valgrind --tool=callgrind --callgrind-out-file="$out" "$harness" "$@" >/dev/null 2>&1
    callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}'
    rm -f "$out"
}
printf '%-7s %-13s %-5s %s\n' form path asym instructions/frame
for form in float double; do
    for path in literal literal_ldexp sse2 avx2; do
        for asym in 0.75 0.5; do
            [[ $form == double && $path == literal_ldexp ]] && continue
            "$harness" "$form" "$path" "$asym" 1 >/dev/null 2>&1 || continue
            small=$(count "$form" "$path" "$asym" 20)
            large=$(count "$form" "$path" "$asym" 40)
            printf '%-7s %-13s %-5s %.1f\n' "$form" "$path" "$asym" "$(echo "($large - $small) / (20 * 512)" | bc -l)"
        done
    done
done
