#!/usr/bin/env bash
# Instructions per stereo frame of every block processor, counted by callgrind:
# the difference between 40 and 20 blocks, so start-up and set-up cancel out.
# Usage: bench/count_instructions.sh [build-dir] [frames per block, 512 by default]
set -euo pipefail
build=${1:-build/linux}
frames=${2:-512}
harness=$build/bench/instruction_harness
count() {
    local out
    out=$(mktemp)
    valgrind --tool=callgrind --callgrind-out-file="$out" "$harness" "$@" >/dev/null 2>&1
    callgrind_annotate "$out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}'
    rm -f "$out"
}
printf '%-9s %-13s %-5s %-6s %s\n' form path asym block instructions/frame
for form in float double channel au_render; do
    paths="literal literal_ldexp sse2 avx2"
    [[ $form == float || $form == double ]] && paths="$paths effect"
    [[ $form == au_render ]] && paths=component
    for path in $paths; do
        for asym in 0.75 0.5; do
            [[ $form == double && $path == literal_ldexp ]] && continue
            "$harness" "$form" "$path" "$asym" 1 "$frames" >/dev/null 2>&1 || continue
            small=$(count "$form" "$path" "$asym" 20 "$frames")
            large=$(count "$form" "$path" "$asym" 40 "$frames")
            printf '%-9s %-13s %-5s %-6s %.1f\n' "$form" "$path" "$asym" "$frames" \
                "$(echo "($large - $small) / (20 * $frames)" | bc -l)"
        done
    done
done
