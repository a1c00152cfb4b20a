#!/usr/bin/env python3
"""Expected bit patterns for the signal-core and Audio Unit tests, from exact
rational arithmetic.

Every IEEE-754 double operation is evaluated exactly with Fraction and then
rounded once to nearest-even; float and 80-bit extended roundings are modelled
the same way, and so is the SSE unit's flush-to-zero. The figures therefore do
not depend on any compiler, C library or FPU. Covered: the saturator, the
fused multiply-add, the noise generator and decorrelation, both dither forms,
stereo blocks (float and double) and the one-channel form with the extended
dither, with and without flush-to-zero. Writes reference_values.inc beside
this script.
"""
import math
import random
import struct
from fractions import Fraction
from pathlib import Path

DBL_MAX = Fraction(2 ** 1024 - 2 ** 971)
OVERFLOW_EDGE = Fraction(2 ** 1024 - 2 ** 970)  # halfway between DBL_MAX and 2^1024


def round_binary(q: Fraction, precision: int, lowest_lsb) -> Fraction:
    """q rounded to nearest-even with a precision-bit significand; lowest_lsb is
    the exponent of the smallest subnormal, or None for an unbounded exponent."""
    if q == 0:
        return Fraction(0)
    negative = q < 0
    q = abs(q)
    e = q.numerator.bit_length() - q.denominator.bit_length()
    if Fraction(2) ** e > q:
        e -= 1
    lsb = e - (precision - 1)
    if lowest_lsb is not None:
        lsb = max(lsb, lowest_lsb)
    scaled = q / Fraction(2) ** lsb
    n = scaled.numerator // scaled.denominator
    rest = scaled - n
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and n % 2 == 1):
        n += 1
    value = n * Fraction(2) ** lsb
    return -value if negative else value


# Set while a computation runs that the flush-to-zero model covers only at its
# float roundings: any subnormal double result would make the model incomplete.
doubles_must_stay_normal = False


def round_to_double(q: Fraction) -> float:
    if q == 0:
        return 0.0
    if abs(q) >= OVERFLOW_EDGE:
        return -math.inf if q < 0 else math.inf
    r = round_binary(q, 53, -1074)
    if doubles_must_stay_normal and r != 0 and abs(r) < Fraction(2) ** -1022:
        raise AssertionError(f"subnormal double result {float(r)!r}")
    value = float(r)
    return -0.0 if value == 0 and q < 0 else value


FLT_OVERFLOW_EDGE = Fraction(2 ** 128 - 2 ** 103)  # halfway between FLT_MAX and 2^128
FLT_MIN = Fraction(2) ** -126


def round_to_float(x, flush=False) -> float:
    """x (a float or a Fraction) rounded to a 32-bit float, returned as a
    Python float. With flush, the SSE unit's flush-to-zero: a result that is
    tiny after rounding with unbounded exponent becomes a zero of its sign."""
    if isinstance(x, float) and not math.isfinite(x):
        return x
    q = Fraction(x)
    negative = q < 0 or (isinstance(x, float) and math.copysign(1.0, x) < 0)
    zero = -0.0 if negative else 0.0
    if abs(q) >= FLT_OVERFLOW_EDGE:
        return -math.inf if negative else math.inf
    if flush:
        unbounded = round_binary(q, 24, None)
        if unbounded != 0 and abs(unbounded) < FLT_MIN:
            return zero
    r = round_binary(q, 24, -149)
    return zero if r == 0 else float(r)


def round_extended(q: Fraction) -> Fraction:
    """The 80-bit x87 format: 64-bit significand (no value here comes near its
    exponent limits)."""
    return round_binary(q, 64, -16445)


def is_float_subnormal(x: float) -> bool:
    return x != 0 and abs(Fraction(x)) < FLT_MIN


def bits(x: float) -> int:
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def float_bits(x: float) -> int:
    assert math.isnan(x) or math.isinf(x) or round_to_float(x) == x, x
    return struct.unpack("<I", struct.pack("<f", x))[0]


def from_float_bits(b: int) -> float:
    return struct.unpack("<f", struct.pack("<I", b))[0]


def F(x: float) -> Fraction:
    return Fraction(x)


def mul(a, b): return round_to_double(F(a) * F(b))
def add(a, b): return round_to_double(F(a) + F(b))
def sub(a, b): return round_to_double(F(a) - F(b))
def div(a, b): return round_to_double(F(a) / F(b))
def fma(a, b, c):
    exact = F(a) * F(b) + F(c)
    if exact == 0 and a * b == 0 and c == 0:
        # Zeros keep their sign only when both terms agree on it.
        product_negative = math.copysign(1, a) * math.copysign(1, b) < 0
        if product_negative == (math.copysign(1, c) < 0):
            return c
    return round_to_double(exact)


K = -0.166666666666666


def saturate(history, s, d):
    if d == 0:
        return s, list(history)
    x = mul(s, d)
    b = mul(x, x)
    a = mul(b, K)
    y = fma(a, b, x)
    q = div(y, d)
    h0 = sub(s, q)
    h1 = sub(history[0], h0)
    h2 = sub(history[1], h1)
    h3 = sub(history[2], h2)
    h4 = sub(history[3], h3)
    g = add(sub(add(mul(abs(h2), 0.0618), 1.0), mul(abs(h3), 0.05982)), mul(abs(h4), 0.0206))
    return mul(q, g), [h0, h1, h2, h3]


def fma_cases():
    rng = random.Random(20261222)
    ulp = 2.0 ** -52
    cases = [
        (1 + ulp, 1 + ulp, -1.0),                 # only the product's low bits survive
        (1 + ulp, 1 - ulp, -1.0),
        (1 + 2 * ulp, 1 + 2 ** -51, -(1 + 2 ** -50)),
        (1 + ulp, 1 + ulp, 2.0 ** -100),          # tail decides a near-halfway rounding
        (1 + ulp, 1 + ulp, -(2.0 ** -104)),
        (1.5, 1 + ulp, 2.0 ** -53),               # exact halfway, ties to even
        (1.5, 1 + 3 * ulp, 2.0 ** -53),
        (3.0, 1 / 3.0, -1.0),                     # cancellation of opposite signs
        (0.1, 10.0, -1.0),
        (2.0 ** 1000, 2.0 ** 23, -(2.0 ** 1023)),  # product overflows a double, result does not
        (1.7976931348623157e308, 2.0, -1.7976931348623157e308),
        (1.7976931348623157e308, 1 + ulp, 0.0 + 2.0 ** 970),  # rounds to infinity
        (1.7976931348623157e308, 1.0, 2.0 ** 970),             # exactly at the overflow tie
        (1.7976931348623157e308, 1.0, 2.0 ** 969),
        (2.0 ** -600, 2.0 ** -500, 2.0 ** -1074),  # product far below the smallest subnormal
        (2.0 ** -600, 2.0 ** -500, -(2.0 ** -1074)),
        (2.0 ** -537, 2.0 ** -538, 0.0 + 2.0 ** -1074),  # product exactly half the smallest subnormal
        (2.0 ** -537, 2.0 ** -538, -(2.0 ** -1073)),
        (2.0 ** -537, 3 * 2.0 ** -538, 0.0),
        (5e-324, 0.5, 5e-324),                    # subnormal operands
        (5e-324, 1.5, -5e-324),
        (2.2250738585072014e-308, 1 - ulp / 2, -1e-310),
        (2.2250738585072014e-308, -0.5, 2.2250738585072014e-308),
        (1e-160, 1e-160, -1e-320),
        (1e300, 1e-300, -1.0),
        (-0.0, 1.0, 0.0), (0.0, -1.0, -0.0), (-0.0, 1.0, -0.0),
        (1e-200, 1e-200, -0.0), (-1e-200, 1e-200, 0.0),  # underflow to a signed zero
        (1.0, 1.0, -1.0),                         # exact zero is +0
        (-1.0, 1.0, 1.0),
    ]
    for _ in range(400):
        a = rng.uniform(-4, 4) * 2.0 ** rng.randint(-40, 40)
        b = rng.uniform(-4, 4) * 2.0 ** rng.randint(-40, 40)
        product = mul(a, b)
        kind = rng.randint(0, 3)
        if kind == 0:
            c = -product
        elif kind == 1:
            c = -product * (1 + rng.randint(-8, 8) * ulp)
        elif kind == 2:
            c = product * 2.0 ** rng.randint(-60, -50)
        else:
            c = rng.uniform(-1, 1) * 2.0 ** rng.randint(-1074, 1023) if rng.random() < 0.5 else -product / 3
        cases.append((a, b, c))
    for _ in range(200):  # the curve's own shape: fma(b * k, b, x) with b = x * x
        x = rng.uniform(-8, 8)
        b = mul(x, x)
        cases.append((mul(b, K), b, x))
    return [(a, b, c, fma(a, b, c)) for a, b, c in cases]


MASK = 2 ** 32 - 1
CENTRE = 2147483647.0
DITHER_SCALE = 3.553e-44
# The extended value nearest to the decimal, not the double constant widened.
EXTENDED_DITHER_SCALE = round_extended(Fraction("3.553e-44"))


def advance(n):
    n ^= (n << 13) & MASK
    n ^= n >> 17
    n ^= (n << 5) & MASK
    return n


def decorrelate(left, right):
    if (left - right) & MASK < 2 ** 30 or (right - left) & MASK < 2 ** 30:
        return advance(right)
    return right


def guard(s, n):
    return mul(float(n), 1.18e-17) if abs(s) < 1.18e-23 else s


def float_exponent(f):
    return math.frexp(f)[1] if f != 0 and math.isfinite(f) else 0


def dither(out, n):
    """The double form: the term and the sum in double, rounded once to float."""
    e = float_exponent(round_to_float(out))
    t = mul(sub(float(n), CENTRE), DITHER_SCALE)
    return round_to_float(add(out, mul(math.ldexp(1.0, e + 62), t)))


def extended_sum(out, n, flush=False):
    e = float_exponent(round_to_float(out, flush))
    difference = sub(float(n), CENTRE)
    term = round_extended(Fraction(difference) * EXTENDED_DITHER_SCALE)
    scaled = round_extended(term * Fraction(2) ** (e + 62))
    return round_extended(Fraction(out) + scaled)


def dither_extended(out, n, flush=False):
    """The extended form: term, product and sum in the 80-bit format, the sum
    rounded to double and then to float."""
    return round_to_float(round_to_double(extended_sum(out, n, flush)), flush)


def drive_of(asym):
    return mul(sub(asym, 0.5), 8.0)


class Channel:
    def __init__(self, noise, history=None):
        self.noise = noise
        self.history = list(history or [0.0, 0.0, 0.0, 0.0])

    def copy(self):
        return Channel(self.noise, self.history)

    def same(self, other):
        return self.noise == other.noise and [bits(h) for h in self.history] == [bits(h) for h in other.history]


def stereo_block(asym, lefts, rights, left, right):
    """Per frame: the float form's two outputs, then the double form's two
    results (the same steps without the dither, which leaves the states alone)."""
    d = drive_of(asym)
    outputs = []
    for sl, sr in zip(lefts, rights):
        sl, sr = guard(sl, left.noise), guard(sr, right.noise)
        rl, left.history = saturate(left.history, sl, d)
        rr, right.history = saturate(right.history, sr, d)
        left.noise = advance(left.noise)
        ol = dither(rl, left.noise)
        right.noise = decorrelate(left.noise, advance(right.noise))
        outputs.append((ol, dither(rr, right.noise), rl, rr))
    return outputs


def channel_extended(asym, inputs, channel, flush, form=dither_extended):
    """One channel with the extended dither; with flush, under flush-to-zero and
    denormals-are-zero. Those modes act on double operations too, but behind
    the guard no double operand or result is ever subnormal (checked here), so
    they show only in the two roundings to float and on subnormal inputs."""
    global doubles_must_stay_normal
    d = drive_of(asym)
    outputs = []
    doubles_must_stay_normal = True
    try:
        for s in inputs:
            if flush and is_float_subnormal(s):
                s = math.copysign(0.0, s)
            s = guard(s, channel.noise)
            r, channel.history = saturate(channel.history, s, d)
            channel.noise = advance(channel.noise)
            outputs.append(form(r, channel.noise, flush))
    finally:
        doubles_must_stay_normal = False
    return outputs


def music(rng, count, scale=1.0):
    return [round_to_float(rng.uniform(-scale, scale)) for _ in range(count)]


def dither_cases():
    """out, noise, what the case shows, and both dither forms: cases that tell
    the forms and their likely faults apart, searched from a fixed seed."""
    rng = random.Random(20250314)
    cases = [(0.7, 2147483647, "centre noise: plain rounding")]
    cases += [(0.0, n, "zero: the scaled term alone") for n in (1, 1000, 2147483646, 2147483648, MASK)]
    wanted = {"near a midpoint: the extended sum lands on the other side": 3,
              "on a midpoint: the sum rounded to double first ties to even": 2,
              "near a midpoint: both forms move it": 2}
    found = dict.fromkeys(wanted, 0)
    while any(found[k] < wanted[k] for k in wanted):
        f = round_to_float(rng.uniform(0.5, 1.0) * 2.0 ** rng.randint(-30, 30))
        if rng.random() < 0.5:
            f = -f
        float_ulp = math.ldexp(1.0, math.frexp(f)[1] - 24)
        midpoint = f + math.copysign(float_ulp / 2, f)
        out = midpoint + rng.randint(-3, 3) * math.ulp(midpoint)
        n = rng.randint(1, MASK)
        plain, extended = dither(out, n), dither_extended(out, n)
        direct = round_to_float(extended_sum(out, n))
        kinds = list(wanted)
        kind = (kinds[0] if plain != extended else
                kinds[1] if direct != extended else
                kinds[2] if plain != round_to_float(out) else None)
        if kind and found[kind] < wanted[kind]:
            found[kind] += 1
            cases.append((out, n, kind))
    # Midpoints between subnormal floats and between the largest floats: the
    # exponent at both ends of its range decides which way they go.
    largest_midpoint = float((Fraction(2 ** 128 - 2 ** 104) + Fraction(2 ** 128 - 2 ** 105)) / 2)
    for out, what in ((2.5 * 2.0 ** -149, "subnormal midpoint"), (-7.5 * 2.0 ** -149, "subnormal midpoint"),
                      (largest_midpoint, "midpoint below the largest float")):
        for n in (5, MASK - 5):
            cases.append((out, n, what))
    return [(out, n, what, dither(out, n), dither_extended(out, n)) for out, n, what in cases]


# Generator states whose first guard value lies on a float midpoint that the
# dither with the advanced state moves (found by a search over all states).
# With the right one the move needs the decorrelation step of the first frame.
MIDPOINT_SEED_LEFT = 0x72B7B802
MIDPOINT_SEED_RIGHT = 0x461AF073
KERNEL_SEED = MASK + 1 - 4242  # rand() returning 4242


def stereo_blocks():
    """Two blocks in a row from fresh states: silence at the first frame (the
    midpoint seeds), then mixed material, the second block at another asym."""
    rng = random.Random(7001)
    first_left = [0.0] + music(rng, 23)
    first_right = [0.0] + music(rng, 23)
    specials = {3: (0.0, -0.0), 6: (1e-30, 2.0 ** -149), 9: (2.5, -1.75), 12: (1.0, -1.0), 15: (0.0, 0.0),
                18: (round_to_float(1.18e-23), -round_to_float(1.2e-23))}
    for i, (l, r) in specials.items():
        first_left[i], first_right[i] = round_to_float(l), round_to_float(r)
    second_left, second_right = music(rng, 21, 1.5), music(rng, 21, 1.5)
    second_left[4] = second_right[11] = 0.0
    blocks = [(1.0, first_left, first_right), (0.25, second_left, second_right)]

    left, right = Channel(MIDPOINT_SEED_LEFT), Channel(MIDPOINT_SEED_RIGHT)
    result = []
    for asym, lefts, rights in blocks:
        outputs = stereo_block(asym, lefts, rights, left, right)
        result.append((asym, lefts, rights, outputs, left.copy(), right.copy()))

    # The first frame shows the dither order: left with its advanced state,
    # right with its advanced and decorrelated one.
    v_left, v_right = guard(0.0, MIDPOINT_SEED_LEFT), guard(0.0, MIDPOINT_SEED_RIGHT)
    out_left, out_right = result[0][3][0][:2]
    assert out_left != round_to_float(v_left) and out_left != dither(v_left, MIDPOINT_SEED_LEFT)
    advanced_right = advance(MIDPOINT_SEED_RIGHT)
    assert decorrelate(advance(MIDPOINT_SEED_LEFT), advanced_right) != advanced_right
    assert out_right != dither(v_right, advanced_right) and out_right != round_to_float(v_right)
    return result


# A channel whose fifth sample comes out below the smallest normal float. The
# first two samples leave a history in which the gain of the fifth nearly
# cancels: two silent samples keep the second difference small, and the
# fourth nearly balances the third (found by a search over asym and the two
# samples).
FLUSH_ASYM = float.fromhex("0x1.e0ee16p-31")
FLUSH_INPUTS = [float.fromhex("0x1.95144ap+0"), float.fromhex("0x1.1e6ee8p+0"), 0.0, 0.0,
                round_to_float(1.19e-23), 0.5, -0.25, 0.0]


# A first sample whose result lies a unit in the last place of the double
# below a float midpoint, with a seed (rand() returning 2147482329) for which
# only the extended sum crosses that midpoint (found by a search).
EXTENDED_SUM_ASYM = round_to_float(0.9)
EXTENDED_SUM_SEED = 0x80000527
EXTENDED_SUM_FIRST = float.fromhex("0x1.33cb8ep-4")


def channel_runs():
    rng = random.Random(7002)
    mixed = music(rng, 40, 0.95)
    for i, v in ((2, 0.0), (7, 1e-30), (11, 1.0), (13, -1.0), (17, 2.0 ** -140), (23, -0.0), (29, 3.0)):
        mixed[i] = round_to_float(v)
    midpoint = [0.0] + music(rng, 7)
    extended_sum = [EXTENDED_SUM_FIRST] + music(rng, 7)
    runs = [("kChannelMixed", round_to_float(0.9), KERNEL_SEED, mixed),
            ("kChannelMidpoint", 1.0, MIDPOINT_SEED_LEFT, midpoint),
            ("kChannelFlush", FLUSH_ASYM, KERNEL_SEED, FLUSH_INPUTS),
            ("kChannelExtendedSum", EXTENDED_SUM_ASYM, EXTENDED_SUM_SEED, extended_sum)]
    result = []
    for name, asym, seed, inputs in runs:
        flushed_channel, plain_channel = Channel(seed), Channel(seed)
        flushed = channel_extended(asym, inputs, flushed_channel, True)
        unflushed = channel_extended(asym, inputs, plain_channel, False)
        assert flushed_channel.same(plain_channel)
        result.append((name, asym, seed, inputs, flushed, unflushed, flushed_channel))
    flush_run = result[2]
    assert is_float_subnormal(flush_run[5][4]) and flush_run[4][4] != flush_run[5][4], "the fixture lost its point"
    assert all(a == b for a, b in zip(result[0][4], result[0][5]))
    assert result[1][4][0] != round_to_float(guard(0.0, MIDPOINT_SEED_LEFT))
    double_form = channel_extended(EXTENDED_SUM_ASYM, extended_sum, Channel(EXTENDED_SUM_SEED), True,
                                   lambda out, n, flush: dither(out, n))
    assert double_form[0] != result[3][4][0], "the fixture lost its point"
    return result


def main():
    out = []
    out.append("// Generated by exact_reference.py from exact rational arithmetic. Do not edit.")
    out.append(f"constexpr std::uint64_t kCurveCoefficientBits = 0x{bits(K):016X}u;")

    def example(name, asym, samples):
        d = mul(sub(asym, 0.5), 8.0)
        h = [0.0, 0.0, 0.0, 0.0]
        rows = []
        for s in samples:
            r, h = saturate(h, s, d)
            rows.append(f"    {{0x{bits(s):016X}u, 0x{bits(r):016X}u, "
                        f"{{0x{bits(h[0]):016X}u, 0x{bits(h[1]):016X}u, 0x{bits(h[2]):016X}u, 0x{bits(h[3]):016X}u}}}},")
        out.append(f"// asym {asym}: sample, result, history after it")
        out.append(f"constexpr WorkedStep {name}[] = {{")
        out.extend(rows)
        out.append("};")

    example("kAsymOneHalfTwice", 1.0, [0.5, 0.5])
    example("kAsymOneUnit", 1.0, [1.0])
    example("kAsymZeroHalf", 0.0, [0.5])
    example("kAsymOneMixed", 1.0, [0.25, -0.75, 0.125, 1.5, -0.0625, 0.9, 2.5, -1.25])

    out.append("// a, b, c, correctly rounded a * b + c")
    out.append("constexpr FmaCase kFmaCases[] = {")
    for a, b, c, r in fma_cases():
        out.append(f"    {{0x{bits(a):016X}u, 0x{bits(b):016X}u, 0x{bits(c):016X}u, 0x{bits(r):016X}u}},")
    out.append("};")

    out.append("// start, then the states after one, two, three and four generator steps")
    out.append("constexpr NoiseRun kNoiseRuns[] = {")
    for start in (1, MASK, 0x80000000, 0xFFFF8001, 0x12345678):
        steps, n = [], start
        for _ in range(4):
            n = advance(n)
            steps.append(n)
        out.append(f"    {{0x{start:08X}u, {{{', '.join(f'0x{s:08X}u' for s in steps)}}}}},")
    out.append("};")

    out.append("// left, right, and right after the decorrelation step")
    out.append("constexpr DecorrelationCase kDecorrelationCases[] = {")
    # Right is never 0 here: a step from 0 stays 0 and would not show.
    for left, right in ((12345, 12345), (0, 0x3FFFFFFF), (0x40000006, 7), (0, 0xC0000001), (0xC0000008, 7),
                        (0, 0x40000000), (0x40000007, 7), (0, 0xC0000000), (0x80000007, 7),
                        (0xFFFFFFFF, 0x3FFFFFFE), (0xFFFFFFFF, 0x3FFFFFFF), (5, 0xC0000006), (6, 0xC0000006)):
        assert right != 0
        out.append(f"    {{0x{left:08X}u, 0x{right:08X}u, 0x{decorrelate(left, right):08X}u}},")
    out.append("};")

    out.append("// seeds, and both states after one stereo frame")
    out.append("constexpr OneFrameNoise kOneFrameNoise[] = {")
    for left_seed, right_seed in ((0xFFFFFFD7, 0xFFFFB7DD), (0xFFFFFFD7, 0x12345678), (0xFFFFFFD7, 0x9ABCDEF0)):
        left, right = Channel(left_seed), Channel(right_seed)
        stereo_block(0.75, [0.3], [-0.3], left, right)
        extra = right.noise != advance(right_seed)
        out.append(f"    {{0x{left_seed:08X}u, 0x{right_seed:08X}u, 0x{left.noise:08X}u, 0x{right.noise:08X}u}},"
                   f"  // right {'two steps' if extra else 'one step'}")
    out.append("};")

    out.append("// out, noise, the double form, the extended form")
    out.append("constexpr DitherCase kDitherCases[] = {")
    for value, n, what, plain, extended in dither_cases():
        out.append(f"    {{0x{bits(value):016X}u, 0x{n:08X}u, 0x{float_bits(plain):08X}u, "
                   f"0x{float_bits(extended):08X}u}},  // {what}")
    out.append("};")

    def channel_end(channel):
        history = ", ".join(f"0x{bits(h):016X}u" for h in channel.history)
        return f"{{{{{history}}}, 0x{channel.noise:08X}u}}"

    out.append(f"constexpr std::uint32_t kStereoSeeds[2] = {{0x{MIDPOINT_SEED_LEFT:08X}u, 0x{MIDPOINT_SEED_RIGHT:08X}u}};")
    block_rows = []
    for index, (asym, lefts, rights, outputs, left, right) in enumerate(stereo_blocks()):
        name = f"kStereoFrames{index}"
        out.append(f"// asym {asym}: inputs, float outputs, double outputs")
        out.append(f"constexpr StereoFrame {name}[] = {{")
        for l, r, (fl, fr, dl, dr) in zip(lefts, rights, outputs):
            out.append(f"    {{0x{float_bits(l):08X}u, 0x{float_bits(r):08X}u, 0x{float_bits(fl):08X}u, "
                       f"0x{float_bits(fr):08X}u, 0x{bits(dl):016X}u, 0x{bits(dr):016X}u}},")
        out.append("};")
        block_rows.append(f"    {{0x{float_bits(asym):08X}u, {name}, std::size({name}), {channel_end(left)}, "
                          f"{channel_end(right)}}},")
    out.append("// consecutive blocks from kStereoSeeds and zero history, with the states after each")
    out.append("constexpr StereoBlock kStereoBlocks[] = {")
    out.extend(block_rows)
    out.append("};")

    for name, asym, seed, inputs, flushed, unflushed, end in channel_runs():
        frames = f"{name}Frames"
        out.append(f"// asym {asym.hex()}, noise 0x{seed:08X}: input, output with and without flush-to-zero")
        out.append(f"constexpr ChannelFrame {frames}[] = {{")
        for s, a, b in zip(inputs, flushed, unflushed):
            out.append(f"    {{0x{float_bits(s):08X}u, 0x{float_bits(a):08X}u, 0x{float_bits(b):08X}u}},")
        out.append("};")
        out.append(f"constexpr ChannelRun {name}{{0x{float_bits(asym):08X}u, 0x{seed:08X}u, {frames}, "
                   f"std::size({frames}), {channel_end(end)}}};")
    Path(__file__).with_name("reference_values.inc").write_text("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
