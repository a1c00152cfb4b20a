"""Compares renders of one signal through different builds of the effect, bit
for bit: how many samples differ and by how many units in the last place.

    compare_builds.py LABEL=render.wav LABEL=render.wav ... -- A:B A:B ...
"""

import sys

import numpy as np

import wavfile


def ordered(bits):
    """Float bit patterns as integers that count ulps: adjacent floats differ
    by one, and both zeros are 0."""
    bits = bits.astype(np.int64)
    return np.where(bits < 0, -(bits & 0x7FFFFFFF), bits)


def compare(a, b):
    if a.shape != b.shape:
        return f"different shapes {a.shape} and {b.shape}"
    differ = a != b
    count = int(np.count_nonzero(differ))
    if count == 0:
        return f"identical, bit for bit ({a.size} samples)"
    ulps = np.abs(ordered(a) - ordered(b))[differ]
    gap = np.abs(a.view("<f4").astype(np.float64) - b.view("<f4").astype(np.float64))[differ]
    return (f"{count} of {a.size} samples differ ({100.0 * count / a.size:.1f} %), "
            f"by at most {int(ulps.max())} ulp (median {int(np.median(ulps))}); "
            f"largest difference {20.0 * np.log10(gap.max()):.0f} dBFS")


def main(arguments):
    split = arguments.index("--")
    renders = {}
    for item in arguments[:split]:
        label, path = item.split("=", 1)
        renders[label], _ = wavfile.read_float32_bits(path)
    width = max(len(pair.replace(":", " vs ")) for pair in arguments[split + 1:])
    for pair in arguments[split + 1:]:
        first, second = pair.split(":")
        print(f"  {first + ' vs ' + second:<{width}}  {compare(renders[first], renders[second])}")


if __name__ == "__main__":
    main(sys.argv[1:])
