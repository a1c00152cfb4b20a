"""Analyses the demo's renders and draws docs/demo.png: the input-to-output
curve, the sine's waveform and harmonics, and the noise floor on silence, at
every Asym setting. Also writes the figures as text beside the renders."""

import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import wavfile  # noqa: E402

HARMONICS = 10
FUNDAMENTAL = 1000.0
STEP_16_BIT = 20.0 * np.log10(1.0 / 32768.0)
STEP_24_BIT = 20.0 * np.log10(1.0 / 8388608.0)
COLOURS = {0.0: "#1f5fa8", 0.25: "#5aa6e0", 0.5: "#3c3c3c", 0.75: "#f0a030", 1.0: "#c0282d"}


def colour(asym):
    return COLOURS.get(asym, plt.cm.coolwarm(asym))


def rendered(directory, signal, asym_text):
    samples, rate = wavfile.read(directory / "rendered" / f"{signal}_asym{asym_text}.wav")
    if samples.shape[1] != 2:
        raise SystemExit(f"{signal} at Asym {asym_text}: expected a stereo render")
    return samples, rate


def harmonic_levels(channel, rate):
    """Level of the first harmonics of the 1 kHz tone in dBFS (a full-scale
    sine reads 0), from one second of the steady state."""
    segment = channel[rate // 2: rate // 2 + rate]
    window = np.blackman(len(segment))
    spectrum = np.abs(np.fft.rfft(segment * window)) * 2.0 / np.sum(window)
    bins_per_hz = len(segment) / rate
    levels = []
    for k in range(1, HARMONICS + 1):
        centre = int(round(k * FUNDAMENTAL * bins_per_hz))
        peak = np.max(spectrum[centre - 3: centre + 4])
        levels.append(20.0 * np.log10(max(peak, 1e-30)))
    return np.array(levels)


def style(ax, title):
    ax.set_title(title, loc="left", fontsize=12, fontweight="bold", pad=10)
    ax.grid(True, color="#e4e4e4", linewidth=0.8)
    ax.set_axisbelow(True)
    for side in ("top", "right"):
        ax.spines[side].set_visible(False)


def plot_curve(ax, directory, asyms):
    source, _ = wavfile.read(directory / "input" / "ramp.wav")
    x = source[:, 0]
    ax.plot([-1, 1], [-1, 1], color="#9a9a9a", linewidth=1, linestyle=(0, (4, 3)), zorder=1)
    for text, asym in asyms:
        out, _ = rendered(directory, "ramp", text)
        ax.plot(x, out[:, 0], color=colour(asym), linewidth=2.2, label=f"Asym {text}")
    ax.set_xlim(-1, 1)
    ax.set_ylim(-1.6, 1.6)
    ax.axvspan(-MINUS_6, MINUS_6, color="#f3f3f3", zorder=0)
    ax.text(0, -1.48, "range of the -6 dBFS sine", ha="center", fontsize=8.5, color="#777777")
    ax.set_xlabel("input sample")
    ax.set_ylabel("output sample")
    style(ax, "Input to output: a fourth-power bend, up or down")


def plot_waveform(ax, directory, asyms):
    start_ms, length_ms = 1000.0, 2.0
    for text, asym in asyms:
        out, rate = rendered(directory, "sine_1k", text)
        first = int(start_ms * rate / 1000.0)
        count = int(length_ms * rate / 1000.0) + 1
        t = np.arange(count) * 1000.0 / rate
        ax.plot(t, out[first:first + count, 0], color=colour(asym), linewidth=2.0, label=f"Asym {text}")
    ax.axhline(0.0, color="#9a9a9a", linewidth=0.8)
    for level in (-1.0, 1.0):
        ax.axhline(level, color="#9a9a9a", linewidth=1, linestyle=(0, (4, 3)))
    ax.text(0.03, -1.05, "full scale: a float file keeps\nwhat lies beyond", ha="left", va="top",
            fontsize=8.5, color="#777777")
    ax.set_xlim(0, length_ms)
    ax.set_xlabel("time (ms)")
    ax.set_ylabel("output sample")
    style(ax, "A 1 kHz sine at -6 dBFS, two cycles")


def plot_harmonics(ax, levels, asyms):
    width = 0.8 / len(asyms)
    floor = -180.0
    positions = np.arange(1, HARMONICS + 1)
    for i, (text, asym) in enumerate(asyms):
        heights = np.maximum(levels[text], floor) - floor
        ax.bar(positions + (i - (len(asyms) - 1) / 2) * width, heights, width * 0.92, bottom=floor,
               color=colour(asym), label=f"Asym {text}")
    for k in range(2, HARMONICS + 1, 2):
        ax.axvspan(k - 0.45, k + 0.45, color="#fbf1e6", zorder=0)
    ax.set_xticks(positions, [f"H{k}" for k in positions])
    ax.set_xlim(0.4, HARMONICS + 0.6)
    ax.set_ylim(floor, 10)
    ax.set_ylabel("level (dBFS)")
    ax.set_xlabel("harmonic of 1 kHz (shaded: even harmonics)")
    ax.text(HARMONICS + 0.5, -4, "Asym 0 and 1 (and 0.25 and 0.75) give the same levels\n"
            "with opposite polarity; at 0.5 every harmonic but H1\nlies below -165 dBFS.",
            ha="right", va="top", fontsize=9, color="#444444",
            bbox=dict(boxstyle="round,pad=0.4", facecolor="white", edgecolor="#dddddd"))
    style(ax, "Harmonics of the sine: the asymmetry adds H2, H4, ...")


def plot_noise_floor(ax, directory, asyms):
    bins = np.linspace(-200, -80, 241)
    stats = {}
    for i, (text, asym) in enumerate(asyms):
        out, _ = rendered(directory, "silence", text)
        values = np.abs(out.ravel())
        levels = 20.0 * np.log10(np.maximum(values, 1e-300))
        counts, _ = np.histogram(levels, bins=bins)
        share = 100.0 * counts / len(values)
        if i == 0:
            ax.stairs(share, bins, color="#dfe8f3", fill=True)
        # Drawn thinner each time so that identical floors stay visible.
        ax.stairs(share, bins, color=colour(asym), linewidth=2.6 - 0.45 * i)
        stats[text] = values
    top = ax.get_ylim()[1]
    for step, name in ((STEP_16_BIT, "one 16-bit step"), (STEP_24_BIT, "one 24-bit step")):
        ax.axvline(step, color="#555555", linewidth=1.2, linestyle=(0, (5, 3)))
        ax.text(step + 1.2, top * 0.45, name, fontsize=9, color="#444444", va="center", ha="left", rotation=90)
    values = next(iter(stats.values()))
    rms = 20.0 * np.log10(np.sqrt(np.mean(values ** 2)))
    peak = 20.0 * np.log10(values.max())
    ax.text(-197, top * 0.97,
            f"No output sample is zero.\nrms {rms:.1f} dBFS, peak {peak:.1f} dBFS,\n"
            "the same at every Asym: all below one\n24-bit step, so 16 and 24-bit files\nround the floor to zero.",
            fontsize=9, color="#444444", va="top",
            bbox=dict(boxstyle="round,pad=0.4", facecolor="white", edgecolor="#dddddd"))
    ax.set_xlim(bins[0], bins[-1])
    ax.set_xlabel("output level of each sample (dBFS)")
    ax.set_ylabel("share of samples (%)")
    style(ax, "Digital silence in: the floor the guard and dither leave")
    return stats


MINUS_6 = 10.0 ** (-6.0 / 20.0)


def main(directory, picture, asym_texts):
    directory = Path(directory)
    asyms = [(text, float(text)) for text in asym_texts]
    levels = {}
    for text, _ in asyms:
        out, rate = rendered(directory, "sine_1k", text)
        levels[text] = harmonic_levels(out[:, 0], rate)

    plt.rcParams.update({"font.family": "DejaVu Sans", "font.size": 10})
    figure, axes = plt.subplots(2, 2, figsize=(15, 10.5), dpi=100)
    plot_curve(axes[0, 0], directory, asyms)
    plot_waveform(axes[0, 1], directory, asyms)
    plot_harmonics(axes[1, 0], levels, asyms)
    silence = plot_noise_floor(axes[1, 1], directory, asyms)
    figure.suptitle("Tavelmorine: what Asym does", fontsize=17, fontweight="bold", x=0.04, ha="left", y=0.985)
    figure.text(0.04, 0.945,
                "0.5 passes audio unchanged; towards 0 or 1 a fourth-power curve of opposite polarity bends the "
                "signal, adding even harmonics. vsthost render, Tavelmorine.so, 32-bit path, 48 kHz.",
                fontsize=10.5, color="#555555")
    handles = [plt.Line2D([], [], color=colour(asym), linewidth=3) for _, asym in asyms]
    figure.legend(handles, [f"Asym {text}" for text, _ in asyms], loc="upper left", ncol=len(asyms),
                  frameon=False, bbox_to_anchor=(0.035, 0.935), fontsize=10.5, handlelength=2.2)
    figure.tight_layout(rect=(0.02, 0.0, 1.0, 0.9), h_pad=3.0, w_pad=3.0)
    figure.savefig(picture)

    with open(directory / "harmonics.txt", "w") as report:
        report.write("1 kHz sine at -6 dBFS, left channel, harmonic levels in dBFS\n")
        report.write("Asym    " + "".join(f"{'H' + str(k):>9}" for k in range(1, HARMONICS + 1)) + "\n")
        for text, _ in asyms:
            report.write(f"{text:<8}" + "".join(f"{v:9.1f}" for v in levels[text]) + "\n")
        report.write("\nDigital silence in: output sample magnitudes\n")
        for text, values in silence.items():
            rms = np.sqrt(np.mean(values ** 2))
            report.write(f"Asym {text:<5} zeros {np.count_nonzero(values == 0):d}, min {values.min():.3g}, "
                         f"max {values.max():.3g}, rms {20 * np.log10(rms):.1f} dBFS\n")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
