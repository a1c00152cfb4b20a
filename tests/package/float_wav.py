"""Stereo 32-bit float WAV files: the test signal in, the renders out.

The hosts write different chunks around the samples (libsndfile a PEAK
chunk, ours padding), so renders are compared by their samples alone.
"""
import math
import struct
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "demo"))
from wav_chunks import read_chunks  # noqa: E402

FORMAT_FLOAT = 3
RATE = 48000


def write_test_signal(path, frames=4800):
    """A -6 dBFS sine pair, 1 kHz left and 1.5 kHz right, starting on an
    exact zero on the left (which the denormal guard replaces)."""
    samples = []
    for i in range(frames):
        samples.append(0.5 * math.sin(2 * math.pi * 1000 * i / RATE))
        samples.append(0.5 * math.sin(2 * math.pi * 1500 * i / RATE + 1.0))
    data = struct.pack(f"<{len(samples)}f", *samples)
    fmt = struct.pack("<HHIIHH", FORMAT_FLOAT, 2, RATE, RATE * 8, 8, 32)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def read_samples(path):
    """The interleaved samples of a stereo float WAV, as Python floats (exact)."""
    tag, channels, rate, bits, samples = read_chunks(path)
    if (tag, channels, rate, bits) != (FORMAT_FLOAT, 2, RATE, 32):
        raise ValueError(f"{path}: format {tag}, {channels} channels, {rate} Hz, {bits} bits; "
                         f"expected stereo 32-bit float at {RATE} Hz")
    return struct.unpack(f"<{len(samples) // 4}f", samples[:len(samples) // 4 * 4])
