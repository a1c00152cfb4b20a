"""Stereo 32-bit float WAV files: the test signal in, the renders out.

The hosts write different chunks around the samples (libsndfile a PEAK
chunk, ours padding), so renders are compared by their samples alone.
"""
import math
import struct

FORMAT_FLOAT = 3
FORMAT_EXTENSIBLE = 0xFFFE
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
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(f"{path}: not a WAV file")
    position, fmt, samples = 12, None, None
    while position + 8 <= len(data):
        chunk, size = data[position:position + 4], struct.unpack("<I", data[position + 4:position + 8])[0]
        body = data[position + 8:position + 8 + size]
        if chunk == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
            if fmt[0] == FORMAT_EXTENSIBLE and len(body) >= 26:
                fmt = (struct.unpack("<H", body[24:26])[0],) + fmt[1:]
        elif chunk == b"data":
            samples = body
        position += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError(f"{path}: no fmt or data chunk")
    tag, channels, rate, _, _, bits = fmt
    if (tag, channels, rate, bits) != (FORMAT_FLOAT, 2, RATE, 32):
        raise ValueError(f"{path}: format {tag}, {channels} channels, {rate} Hz, {bits} bits; "
                         f"expected stereo 32-bit float at {RATE} Hz")
    return struct.unpack(f"<{len(samples) // 4}f", samples[:len(samples) // 4 * 4])
