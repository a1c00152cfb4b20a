#!/usr/bin/env bash
# jalv, Debian's LV2 host for JACK, runs the bundle headless against a JACK
# server of this test's own on the dummy driver (no sound card, no display,
# no real-time rights): a click track goes through the plug-in, and both are
# recorded in the same cycles. At Asym 0.5 the output is the input within
# the effect's noise; at Asym 1 it is clearly saturated. Each step waits a
# bounded time, and jalv and the server must both exit cleanly.
#
#   jalv_dummy_test.sh LV2_PATH PLUGIN_URI WORK_DIR
set -euo pipefail
lv2_path=$1
uri=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
cd "$work"

# A server name of its own, so that no other JACK server on the machine is met.
server=tavelmorine-test-$$
export JACK_DEFAULT_SERVER=$server JACK_NO_AUDIO_RESERVATION=1 LV2_PATH=$lv2_path
jackd -n "$server" --no-realtime -d dummy -r 48000 -p 256 >jackd.log 2>&1 &
jackd_pid=$!
pids=()
finish() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    kill "$jackd_pid" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap finish EXIT
fail() {
    echo "FAIL: $*" >&2
    for log in *.log; do echo "--- $log" >&2; cat "$log" >&2; done
    exit 1
}
jack_wait -w -t 10 >/dev/null 2>&1 || fail "the JACK server did not start within 10 s"

# Waits up to 5 s for a port to appear.
await_port() {
    for _ in $(seq 50); do
        jack_lsp 2>/dev/null | grep -qx "$1" && return 0
        sleep 0.1
    done
    fail "no port $1 within 5 s"
}

jack_metro -n clicks -b 240 -f 1000 -A 0.5 -D 50 >metro.log 2>&1 &
pids+=($!)
await_port clicks:240_bpm

run_at() {
    local asym=$1 name=tavelmorine_$2
    # jalv runs until its standard input ends: here once the recording is
    # done, however long a loaded machine takes to start it.
    rm -f "recorded_$2"
    ( (for _ in $(seq 300); do [ -e "recorded_$2" ] && break; sleep 0.1; done) |
        timeout 30 jalv -x -n "$name" -c "asym=$asym" "$uri" >"jalv_$2.log" 2>&1
     echo $? >"jalv_$2.status") &
    pids+=($!)
    await_port "$name:out_right"
    jack_connect clicks:240_bpm "$name:in_left"
    jack_connect clicks:240_bpm "$name:in_right"
    timeout 20 jack_rec -f "$2.wav" -d 1 -b 32 clicks:240_bpm "$name:out_left" "$name:out_right" >"rec_$2.log" 2>&1 ||
        fail "jack_rec did not record 1 s"
    touch "recorded_$2"
    for _ in $(seq 100); do
        [ -s "jalv_$2.status" ] && break
        sleep 0.1
    done
    [ -s "jalv_$2.status" ] || fail "jalv (Asym $asym) did not exit within 10 s of its input ending"
    [ "$(cat "jalv_$2.status")" = 0 ] || fail "jalv (Asym $asym) exited with status $(cat "jalv_$2.status")"
    grep -q "^Plugin: *$uri" "jalv_$2.log" || fail "jalv (Asym $asym) did not load $uri"
    if grep -qi "error\|warning" "jalv_$2.log"; then fail "jalv (Asym $asym) reported a problem"; fi
}
run_at 0.5 centre
run_at 1.0 full

python3 - centre.wav full.wav <<'PY' || fail "the recordings do not show the effect"
import array, math, sys, wave

def channels(path):
    with wave.open(path) as f:
        assert f.getsampwidth() == 4 and f.getnchannels() == 3, (f.getsampwidth(), f.getnchannels())
        data = array.array("i", f.readframes(f.getnframes()))
    if sys.byteorder != "little":
        data.byteswap()
    values = [v / 2147483648.0 for v in data]
    return values[0::3], values[1::3], values[2::3]

for path, saturated in (sys.argv[1], False), (sys.argv[2], True):
    clicks, left, right = channels(path)
    peak = max(abs(v) for v in clicks)
    gap = max(max(abs(o - i) for o, i in zip(out, clicks)) for out in (left, right))
    print(f"{path}: {len(clicks)} frames, click peak {peak:.3f}, largest |out - in| {gap:.3g}")
    assert peak > 0.4, "no clicks reached the recording"
    assert all(math.isfinite(v) for v in left + right)
    # Asym 0.5 adds only the noise scaled to each sample's exponent (below
    # 1e-6 at these levels); Asym 1 saturates audibly.
    assert (gap > 1e-2) if saturated else (gap < 1e-6), gap
PY

kill "${pids[@]}" 2>/dev/null || true  # the jalv runs have ended already
wait "${pids[@]}" 2>/dev/null || true
pids=()
kill "$jackd_pid"
wait "$jackd_pid" || fail "the JACK server did not exit cleanly"
trap - EXIT
echo "jalv ran the plug-in at Asym 0.5 and 1 against JACK's dummy driver"
