#!/usr/bin/env python3
"""Runs core_bench once and prints each case's fastest repetition as tables,
one per block size, with each path's ratio to the literal form measured in
the same run. The fastest is the figure least disturbed by the rest of a
shared machine; it is taken alike for every column.

Usage: bench/ratio_table.py [core_bench] [repetitions] [blocks, e.g. 512,64,32]

The benchmarks run interleaved in random order, so that a machine getting
slower or faster during the run hits every column alike. With
GLIBC_TUNABLES=glibc.cpu.hwcaps=-FMA,-AVX2 in the environment the baseline is
the literal form on the C library's software fma ("literal_libm") instead.
The "effect" column is the stereo processors as the VST effect runs them:
the selected path, with the noise orbits carried from block to block. The
"channel" rows are the Audio Unit's one-channel kernel (two calls per stereo
frame); their "component" column is the built Audio Unit through its entry
point, against the same literal kernel. Every case runs one stream of blocks,
its states carried from block to block.
"""
import json
import os
import subprocess
import sys

binary = sys.argv[1] if len(sys.argv) > 1 else "build/linux/bench/core_bench"
repetitions = sys.argv[2] if len(sys.argv) > 2 else "9"
blocks = sys.argv[3].split(",") if len(sys.argv) > 3 else ["512", "64", "32"]
software_fma = "-FMA" in os.environ.get("GLIBC_TUNABLES", "")
baseline = "literal_libm" if software_fma else "literal"
# A CPU without an FMA unit runs the SSE2 path, so only that one is compared.
columns = [baseline, "sse2"] if software_fma else [baseline, "literal_ldexp", "sse2", "avx2", "effect", "component"]

run = subprocess.run(
    [binary, "--benchmark_filter=^(float|double|channel|au_render)/(" + "|".join(columns) + ")/.*/block:("
     + "|".join(blocks) + ")$",
     "--benchmark_repetitions=" + repetitions, "--benchmark_enable_random_interleaving=true",
     "--benchmark_format=json"],
    check=True, capture_output=True, text=True)

fastest = {}
for entry in json.loads(run.stdout)["benchmarks"]:
    if entry.get("run_type") == "iteration":
        form, path, asym, block = entry["run_name"].split("/")
        if form == "au_render":
            form = "channel"
        key = (form, path, asym.split(":")[1], block.split(":")[1])
        fastest[key] = min(fastest.get(key, float("inf")), entry["ns_per_frame"] * 1e9)

present = [c for c in columns if any(key[1] == c for key in fastest)]
for block in blocks:
    print("\nblock %s:\n" % block)
    print("| form | asym | " + " | ".join(present[:1] + [c + " | ratio" for c in present[1:]]) + " |")
    print("|---|---|" + "---:|" * (2 * len(present) - 1))
    for form in ("float", "double", "channel"):
        for asym in ("0.75", "0.5"):
            base = fastest.get((form, baseline, asym, block))
            if base is None:
                continue
            cells = ["%.2f" % base]
            for column in present[1:]:
                value = fastest.get((form, column, asym, block))
                cells += ["", ""] if value is None else ["%.2f" % value, "%.2fx" % (base / value)]
            print("| %s | %s | %s |" % (form, asym, " | ".join(cells)))
print("\nns per stereo frame, fastest of %s repetitions; ratio = %s / column" % (repetitions, baseline))
