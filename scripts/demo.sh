#!/usr/bin/env bash
# The demo: builds every deliverable this machine can build, renders a small
# set of test signals through the Linux VST build at five Asym settings, draws
# one picture of what the effect does, and renders the 1 kHz sine through the
# Windows DLLs (under Wine), the LV2 bundle, both CLAP builds and the Audio
# Unit builds to compare them bit for bit. Outputs land in build/demo/, the
# picture in docs/demo.png.
#
#   scripts/demo.sh              build, then render and plot
#   scripts/demo.sh --no-build   render and plot with the existing build
set -euo pipefail

cd "$(dirname "$0")/.."
ROOT=$PWD

# The renderer: "<host> render PLUGIN", then IN OUT --asym V.
RENDER=("$ROOT/build/linux/tools/vsthost/vsthost" render "$ROOT/build/linux/vst/Tavelmorine.so")
AUHOST=("$ROOT/build/linux/tools/auhost/auhost" render "$ROOT/build/linux/au/TavelmorineAU.so")
# The macOS bundle, run by auhost through our Mach-O loader with macOS's rand.
AUMAC=("$ROOT/build/linux/tools/auhost/auhost" render "$ROOT/build/macos-x64/au/TavelmorineAU.component")
WIN64=("$ROOT/build/win64/tools/vsthost/vsthost64.exe" render "Z:$ROOT/build/win64/vst/Tavelmorine64.dll")
WIN32=("$ROOT/build/win32/tools/vsthost/vsthost32.exe" render "Z:$ROOT/build/win32/vst/Tavelmorine32.dll")
LV2=("$ROOT/build/linux/tools/lv2host/lv2host" render "$ROOT/build/linux/lv2/Tavelmorine.lv2")
CLAP=("$ROOT/build/linux/tools/claphost/claphost" render "$ROOT/build/linux/clap/Tavelmorine.clap")
CLAPWIN=("$ROOT/build/win64/tools/claphost/claphost.exe" render "Z:$ROOT/build/win64/clap/Tavelmorine.clap")
COMPARE_ASYM=0.75             # the setting rendered through every build

PRESETS=(win64 win32 macos-x64 linux)   # build presets made before the demo runs; Linux last, as its tests use the others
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
        -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "demo.sh: unknown option $arg" >&2; exit 2 ;;
    esac
done

bash scripts/deps.sh
need() { command -v "$1" >/dev/null || { echo "demo.sh: $1 is missing; run scripts/deps.sh" >&2; exit 1; }; }
need sox
need espeak-ng
need wine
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
for program in "${RENDER[0]}" "${AUHOST[0]}" "${WIN64[0]}" "${WIN32[0]}" "${AUMAC[2]}" "${LV2[0]}" "${LV2[2]}" \
               "${CLAP[0]}" "${CLAP[2]}" "${CLAPWIN[0]}" "${CLAPWIN[2]#Z:}"; do
    [ -e "$program" ] || { echo "demo.sh: $program is not built; run without --no-build" >&2; exit 1; }
done
# No Mono or Gecko: nothing here needs them, and their installers would ask.
export WINEPREFIX=$ROOT/build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== creating the Wine prefix $WINEPREFIX (once)"
    WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1 || true
    wineserver -w || true
fi

# Runs one render, its messages added to render.log; when it fails, shows
# the log and stops.
logged_render() { "$@" 2>>"$OUT/render.log" || { cat "$OUT/render.log" >&2; exit 1; }; }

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
        logged_render "${RENDER[@]}" "$OUT/input/$signal.wav" "$OUT/rendered/${signal}_asym$asym.wav" \
            --asym "$asym"
    done
done

echo "== the 1 kHz sine at Asym $COMPARE_ASYM through every build"
SINE=$OUT/input/sine_1k.wav
BUILDS=$OUT/builds
mkdir -p "$BUILDS"
cp "$OUT/rendered/sine_1k_asym$COMPARE_ASYM.wav" "$BUILDS/Tavelmorine.so.wav"
logged_render wine "${WIN64[@]}" "Z:$SINE" "Z:$BUILDS/Tavelmorine64.dll.wav" --asym "$COMPARE_ASYM"
logged_render wine "${WIN32[@]}" "Z:$SINE" "Z:$BUILDS/Tavelmorine32.dll.wav" --asym "$COMPARE_ASYM"
logged_render "${LV2[@]}" "$SINE" "$BUILDS/Tavelmorine.lv2.wav" --asym "$COMPARE_ASYM"
logged_render "${CLAP[@]}" "$SINE" "$BUILDS/Tavelmorine.clap-linux.wav" --asym "$COMPARE_ASYM"
logged_render wine "${CLAPWIN[@]}" "Z:$SINE" "Z:$BUILDS/Tavelmorine.clap-win64.wav" --asym "$COMPARE_ASYM"
logged_render "${AUHOST[@]}" "$SINE" "$BUILDS/TavelmorineAU.so.wav" --asym "$COMPARE_ASYM"
logged_render "${AUMAC[@]}" "$SINE" "$BUILDS/TavelmorineAU.component.wav" --asym "$COMPARE_ASYM"
"$PYTHON" demo/compare_builds.py \
    Tavelmorine64.dll="$BUILDS/Tavelmorine64.dll.wav" Tavelmorine32.dll="$BUILDS/Tavelmorine32.dll.wav" \
    Tavelmorine.so="$BUILDS/Tavelmorine.so.wav" TavelmorineAU.so="$BUILDS/TavelmorineAU.so.wav" \
    TavelmorineAU.component="$BUILDS/TavelmorineAU.component.wav" Tavelmorine.lv2="$BUILDS/Tavelmorine.lv2.wav" \
    Tavelmorine.clap-linux="$BUILDS/Tavelmorine.clap-linux.wav" \
    Tavelmorine.clap-win64="$BUILDS/Tavelmorine.clap-win64.wav" -- \
    Tavelmorine64.dll:Tavelmorine32.dll Tavelmorine.so:Tavelmorine64.dll Tavelmorine.lv2:Tavelmorine.so \
    Tavelmorine.clap-linux:Tavelmorine.so Tavelmorine.clap-win64:Tavelmorine64.dll TavelmorineAU.so:Tavelmorine.so \
    TavelmorineAU.component:TavelmorineAU.so |
    tee "$OUT/builds.txt"
cat <<'NOTE'
  (The VST, LV2 and CLAP builds share one stereo processor, so on one system they give the same
   bits: the LV2 bundle and the Linux CLAP those of Tavelmorine.so, the Windows CLAP those of
   Tavelmorine64.dll. The DLLs seed their noise from msvcrt's rand, the Linux builds from glibc's,
   the macOS bundle from macOS's, and the Audio Unit forms its dither in 80-bit extended
   precision: across systems, renders may differ in the noise the effect puts on digital silence
   and in the last bit of a dithered sample, nowhere else.)
NOTE

echo "== analysing"
mkdir -p "$(dirname "$PICTURE")"
"$PYTHON" demo/analyse.py "$OUT" "$PICTURE" "${ASYMS[@]}"

cat <<SUMMARY

Demo finished in $((SECONDS - started)) s.
  test signals     $OUT/input/   (${SIGNALS[*]})
  rendered audio   $OUT/rendered/<signal>_asym<value>.wav   (stereo, 32-bit float, through Tavelmorine.so)
  every build      $OUT/builds/<build>.wav   (the sine at Asym $COMPARE_ASYM; comparison in $OUT/builds.txt)
  render log       $OUT/render.log
  figures          $OUT/harmonics.txt
  picture          $PICTURE
Listen side by side, e.g.: play $OUT/rendered/speech_asym0.75.wav
Asym 0 and 1 lift loud passages above full scale (the float files keep them): turn the volume down first.
SUMMARY
