"""Writes the demo's test signals as 48 kHz mono 32-bit float WAVs."""

import sys
from pathlib import Path

import numpy as np

import wavfile

RATE = 48000
MINUS_6_DBFS = 10.0 ** (-6.0 / 20.0)


def sine(seconds=2.0, frequency=1000.0):
    t = np.arange(int(seconds * RATE)) / RATE
    return MINUS_6_DBFS * np.sin(2.0 * np.pi * frequency * t)


def sweep(seconds=4.0, low=20.0, high=20000.0):
    """Exponential sine sweep, -6 dBFS, short fades so it starts and ends cleanly."""
    t = np.arange(int(seconds * RATE)) / RATE
    k = np.log(high / low)
    phase = 2.0 * np.pi * low * seconds / k * (np.exp(t / seconds * k) - 1.0)
    fade = np.minimum(1.0, np.minimum(t, seconds - t) / 0.01)
    return MINUS_6_DBFS * np.sin(phase) * fade


def pluck(seconds=2.0, frequency=110.0, seed=7):
    """A plucked string (Karplus-Strong) with a little body thump: a sharp
    transient that decays."""
    rng = np.random.default_rng(seed)
    period = int(round(RATE / frequency))
    frames = int(seconds * RATE)
    out = np.zeros(frames)
    out[:period] = rng.uniform(-1.0, 1.0, period)
    for start in range(period, frames, period):
        # Each period is the previous one, averaged with its neighbour and damped.
        previous = out[start - period:start]
        smoothed = 0.5 * (previous + np.roll(previous, -1))
        out[start:start + period] = 0.996 * smoothed[:frames - start]
    t = np.arange(frames) / RATE
    thump = np.sin(2.0 * np.pi * 55.0 * t) * np.exp(-t / 0.08)
    mix = out + 0.8 * thump
    return MINUS_6_DBFS * mix / np.max(np.abs(mix))


def ramp(seconds=1.0):
    """-1 to +1, slow enough that the effect's history term stays at rest:
    the output traces the static input-to-output curve."""
    return np.linspace(-1.0, 1.0, int(seconds * RATE))


def silence(seconds=1.0):
    return np.zeros(int(seconds * RATE))


def main(directory):
    out = Path(directory)
    out.mkdir(parents=True, exist_ok=True)
    for name, signal in [("sine_1k", sine()), ("sweep", sweep()), ("pluck", pluck()),
                         ("ramp", ramp()), ("silence", silence())]:
        wavfile.write_float(out / f"{name}.wav", signal, RATE)


if __name__ == "__main__":
    main(sys.argv[1])
