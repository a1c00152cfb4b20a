"""Minimal WAV reading and writing for the demo: 32-bit float out, float or
16/24/32-bit integer in. numpy only, so it runs on Debian's python3."""

import struct

import numpy as np

from wav_chunks import read_chunks

_FLOAT = 3
_PCM = 1


def write_float(path, samples, rate):
    """Writes a mono (1-D) or multichannel (frames x channels) float32 WAV."""
    data = np.asarray(samples, dtype="<f4")
    if data.ndim == 1:
        data = data[:, None]
    frames, channels = data.shape
    payload = data.tobytes()
    fmt = struct.pack("<HHIIHHH", _FLOAT, channels, rate, rate * channels * 4, channels * 4, 32, 0)
    fact = struct.pack("<I", frames)
    riff_size = 4 + (8 + len(fmt)) + (8 + len(fact)) + (8 + len(payload))
    with open(path, "wb") as out:
        out.write(b"RIFF" + struct.pack("<I", riff_size) + b"WAVE")
        out.write(b"fmt " + struct.pack("<I", len(fmt)) + fmt)
        out.write(b"fact" + struct.pack("<I", len(fact)) + fact)
        out.write(b"data" + struct.pack("<I", len(payload)) + payload)


def read(path):
    """Returns (samples as float64, frames x channels; sample rate)."""
    tag, channels, rate, bits, data = read_chunks(path)
    if tag == _FLOAT and bits == 32:
        samples = np.frombuffer(data, dtype="<f4").astype(np.float64)
    elif tag == _FLOAT and bits == 64:
        samples = np.frombuffer(data, dtype="<f8")
    elif tag == _PCM and bits == 16:
        samples = np.frombuffer(data, dtype="<i2") / 32768.0
    elif tag == _PCM and bits == 24:
        raw = np.frombuffer(data, dtype=np.uint8).reshape(-1, 3).astype(np.int32)
        value = raw[:, 0] | (raw[:, 1] << 8) | (raw[:, 2] << 16)
        samples = np.where(value >= 1 << 23, value - (1 << 24), value) / 8388608.0
    elif tag == _PCM and bits == 32:
        samples = np.frombuffer(data, dtype="<i4") / 2147483648.0
    else:
        raise ValueError(f"{path}: unsupported WAV encoding (format {tag}, {bits} bits)")
    return samples.reshape(-1, channels), rate


def read_float32_bits(path):
    """The bit patterns of a 32-bit float WAV, frames x channels, as int32."""
    tag, channels, rate, bits, data = read_chunks(path)
    if tag != _FLOAT or bits != 32:
        raise ValueError(f"{path}: not a 32-bit float WAV")
    return np.frombuffer(data, dtype="<i4").reshape(-1, channels), rate
