#!/usr/bin/env python3
"""The cross build's output bits against the x86-64 Linux build's, for the same
input and the same seeds (both take them from glibc's rand, whose sequence is
the same on every processor).

  compare_with_x86_64.py core   X86_CORE_BITS CROSS_CORE_BITS WORKDIR EMULATOR...
  compare_with_x86_64.py plugins X86_BUILD CROSS_BUILD WORKDIR EMULATOR...

core: the fused multiply-add hashes and the raw outputs of the stereo block
processors and of the one-channel form with the extended dither (with and
without flush-to-zero). plugins: the VST effect through `vsthost process` in
both precisions at several Asym values and block sizes, and the Audio Unit
build through `auhost render`, each in a fresh process of its own. NaNs count
as one value: which NaN an invalid operation makes differs between processors.
"""
import math
import os
import random
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "package"))
import float_wav  # noqa: E402


def run(command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise SystemExit(f"{' '.join(command)} failed ({result.returncode}):\n{result.stdout}{result.stderr}")
    return result.stdout


def require(path):
    if not os.path.isfile(path):
        raise SystemExit(f"missing x86-64 build file {path}: build the linux preset first")


def canonical_words(data, width):
    """The file as words of `width` bytes, every NaN replaced by one pattern."""
    if width == 4:
        words = list(struct.unpack(f"<{len(data) // 4}I", data[:len(data) // 4 * 4]))
        return [0x7FC00000 if (w & 0x7F800000) == 0x7F800000 and (w & 0x7FFFFF) else w for w in words]
    words = list(struct.unpack(f"<{len(data) // 8}Q", data[:len(data) // 8 * 8]))
    return [0x7FF8000000000000 if (w >> 52) & 0x7FF == 0x7FF and (w & ((1 << 52) - 1)) else w for w in words]


def compare_files(what, x86_path, cross_path, width):
    with open(x86_path, "rb") as f:
        x86 = f.read()
    with open(cross_path, "rb") as f:
        cross = f.read()
    if len(x86) != len(cross):
        raise SystemExit(f"{what}: {len(x86)} bytes from x86-64, {len(cross)} from the cross build")
    a, b = canonical_words(x86, width), canonical_words(cross, width)
    differing = sum(1 for p, q in zip(a, b) if p != q)
    print(f"{what}: {len(a)} words of {width} bytes, {differing} differ")
    if differing:
        first = next(i for i, (p, q) in enumerate(zip(a, b)) if p != q)
        raise SystemExit(f"{what}: first difference at word {first}: {a[first]:#x} against {b[first]:#x}")


def compare_core(x86_bits, cross_bits, work, emulator):
    require(x86_bits)
    hashes = {}
    for name, command in (("x86-64", [x86_bits]), ("cross", [*emulator, cross_bits])):
        out = run([*command, "fma"])
        hashes[name] = [line for line in out.splitlines() if line.startswith(("software fma hash", "selected fma hash"))]
        if f"hard-case mismatches of our fma: 0 " not in out:
            raise SystemExit(f"{name}: our fma misses hard cases:\n{out}")
    print("fma hashes:", "; ".join(hashes["cross"]))
    if hashes["x86-64"] != hashes["cross"] or len(hashes["cross"]) != 2:
        raise SystemExit(f"fma hashes differ: x86-64 {hashes['x86-64']}, cross {hashes['cross']}")
    for mode, width in (("render", 4), ("channel", 4)):
        paths = {}
        for name, command in (("x86-64", [x86_bits]), ("cross", [*emulator, cross_bits])):
            paths[name] = os.path.join(work, f"{name}-{mode}.raw")
            run([*command, mode, paths[name]])
        compare_files(f"core {mode}", paths["x86-64"], paths["cross"], width)


def write_input(path, frames=6000):
    """Stereo float WAV: music-like material, digital silence, values below the
    guard, float midpoints, full-scale and louder peaks."""
    rng = random.Random(1707)
    samples = []
    for i in range(frames):
        section = (i // 500) % 6
        for channel in range(2):
            if section == 0:
                value = 0.6 * math.sin(0.013 * i * (channel + 1)) + 0.05 * rng.uniform(-1, 1)
            elif section == 1:
                value = 0.0
            elif section == 2:
                value = rng.uniform(-1, 1) * 1e-30
            elif section == 3:
                value = rng.uniform(-1.0, 1.0)
            elif section == 4:
                value = rng.uniform(-3.0, 3.0)
            else:
                value = rng.uniform(-1, 1) * 1e-20
            samples.append(struct.unpack("<f", struct.pack("<f", value))[0])
    data = struct.pack(f"<{len(samples)}f", *samples)
    fmt = struct.pack("<HHIIHH", float_wav.FORMAT_FLOAT, 2, float_wav.RATE, float_wav.RATE * 8, 8, 32)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def compare_plugins(x86_dir, cross_dir, work, emulator):
    x86_vsthost, x86_vst = f"{x86_dir}/tools/vsthost/vsthost", f"{x86_dir}/vst/Tavelmorine.so"
    x86_auhost, x86_au = f"{x86_dir}/tools/auhost/auhost", f"{x86_dir}/au/TavelmorineAU.so"
    for path in (x86_vsthost, x86_vst, x86_auhost, x86_au):
        require(path)
    hosts = {"x86-64": ([x86_vsthost], x86_vst, [x86_auhost], x86_au),
             "cross": ([*emulator, f"{cross_dir}/tools/vsthost/vsthost"], f"{cross_dir}/vst/Tavelmorine.so",
                       [*emulator, f"{cross_dir}/tools/auhost/auhost"], f"{cross_dir}/au/TavelmorineAU.so")}
    source = os.path.join(work, "input.wav")
    write_input(source)
    for precision, width in (("32", 4), ("64", 8)):
        for asym, block in (("0.5", "512"), ("0.9", "333"), ("0.1", "64"), ("1", "1024")):
            paths = {}
            for name, (vsthost, vst, _, _) in hosts.items():
                paths[name] = os.path.join(work, f"{name}-vst-{precision}-{asym}.raw")
                run([*vsthost, "process", vst, source, paths[name], "--precision", precision, "--block", block,
                     "--param", asym, "--automate", f"5:{1 - float(asym)}"])
            compare_files(f"VST {precision}-bit, Asym {asym}, blocks of {block}", paths["x86-64"], paths["cross"], width)
    for asym, block in (("0.5", "512"), ("0.8", "300"), ("0.2", "1156")):
        paths = {}
        for name, (_, _, auhost, au) in hosts.items():
            rendered = os.path.join(work, f"{name}-au-{asym}.wav")
            if os.path.exists(rendered):
                os.remove(rendered)  # render never replaces a file
            run([*auhost, "render", au, source, rendered, "--asym", asym, "--block", block])
            samples = float_wav.read_samples(rendered)
            paths[name] = os.path.join(work, f"{name}-au-{asym}.raw")
            with open(paths[name], "wb") as f:
                f.write(struct.pack(f"<{len(samples)}f", *samples))
        compare_files(f"Audio Unit, Asym {asym}, blocks of {block}", paths["x86-64"], paths["cross"], 4)


def main():
    if len(sys.argv) < 6 or sys.argv[1] not in ("core", "plugins"):
        print(__doc__, file=sys.stderr)
        return 2
    kind, x86, cross, work, emulator = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:]
    os.makedirs(work, exist_ok=True)
    (compare_core if kind == "core" else compare_plugins)(x86, cross, work, emulator)
    print("identical output bits")
    return 0


if __name__ == "__main__":
    sys.exit(main())
