#!/usr/bin/env bash
# The demo: builds what this machine can build, renders a small set of test
# signals through the effect at five Asym settings, and draws one picture of
# what the effect does. Outputs land in build/demo/, the picture in
# docs/demo.png.
#
#   scripts/demo.sh              build, then render and plot
#   scripts/demo.sh --no-build   render and plot with the existing build
set -euo pipefail

cd "$(dirname "$0")/.."
ROOT=$PWD

# The renderer: "<command> render PLUGIN", then IN OUT --asym V. For now the
# signal core on its own; through the built plug-in it reads:
#   RENDER=("$ROOT/build/linux/tools/vsthost/vsthost" render "$ROOT/build/linux/vst/Tavelmorine.so")
RENDER=("$ROOT/build/linux/tools/render/tavelmorine_render_core" render core)

PRESETS=(linux)               # build presets made before the demo runs
ASYMS=(0 0.25 0.5 0.75 1)
SIGNALS=(sine_1k sweep pluck speech ramp silence)
SPEECH_TEXT="Tavelmorine adds warm, even harmonics to anything you feed it."
PYTHON=/usr/bin/python3       # Debian's, which has numpy and matplotlib
OUT=$ROOT/build/demo
PICTURE=$ROOT/docs/demo.png

build=1
for arg in "$@"; do
    case $arg in
        --no-build) build=0 ;;
        -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "demo.sh: unknown option $arg" >&2; exit 2 ;;
    esac
done

bash scripts/deps.sh
need() { command -v "$1" >/dev/null || { echo "demo.sh: $1 is missing; run scripts/deps.sh" >&2; exit 1; }; }
need sox
need espeak-ng
"$PYTHON" -c 'import numpy, matplotlib' 2>/dev/null ||
    { echo "demo.sh: $PYTHON lacks numpy or matplotlib; run scripts/deps.sh" >&2; exit 1; }

if [ $build -eq 1 ]; then
    for preset in "${PRESETS[@]}"; do
        if [ ! -f "build/$preset/CMakeCache.txt" ]; then
            echo "== configuring $preset"
            cmake --preset "$preset" >/dev/null
        fi
        echo "== building $preset"
        cmake --build "build/$preset" -j2
    done
fi
[ -x "${RENDER[0]}" ] || { echo "demo.sh: ${RENDER[0]} is not built; run without --no-build" >&2; exit 1; }

started=$SECONDS
rm -rf "$OUT"
mkdir -p "$OUT/input" "$OUT/rendered"

echo "== making the test signals"
"$PYTHON" demo/make_signals.py "$OUT/input"
espeak-ng -v en -s 140 -w "$OUT/input/speech_espeak.wav" "$SPEECH_TEXT"
# espeak-ng speaks at 22.05 kHz in 16 bits: bring it to the set's 48 kHz float, peaking at -6 dBFS like the other signals.
sox -q "$OUT/input/speech_espeak.wav" -e floating-point -b 32 "$OUT/input/speech.wav" rate -v 48000 gain -n -6
rm "$OUT/input/speech_espeak.wav"

echo "== rendering ${#SIGNALS[@]} signals at Asym ${ASYMS[*]}"
for signal in "${SIGNALS[@]}"; do
    for asym in "${ASYMS[@]}"; do
        "${RENDER[@]}" "$OUT/input/$signal.wav" "$OUT/rendered/${signal}_asym$asym.wav" --asym "$asym" \
            2>>"$OUT/render.log" || { cat "$OUT/render.log" >&2; exit 1; }
    done
done

echo "== analysing"
mkdir -p "$(dirname "$PICTURE")"
"$PYTHON" demo/analyse.py "$OUT" "$PICTURE" "${ASYMS[@]}"

cat <<SUMMARY

Demo finished in $((SECONDS - started)) s.
  test signals     $OUT/input/   (${SIGNALS[*]})
  rendered audio   $OUT/rendered/<signal>_asym<value>.wav   (stereo, 32-bit float)
  render log       $OUT/render.log
  figures          $OUT/harmonics.txt
  picture          $PICTURE
Listen side by side, e.g.: play $OUT/rendered/speech_asym0.75.wav
Asym 0 and 1 lift loud passages above full scale (the float files keep them): turn the volume down first.
SUMMARY
