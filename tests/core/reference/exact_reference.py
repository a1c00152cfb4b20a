#!/usr/bin/env python3
"""Expected bit patterns for the signal-core tests, from exact rational arithmetic.

Every IEEE-754 double operation is evaluated exactly with Fraction and then
rounded once to nearest-even, so the figures do not depend on any compiler,
C library or FPU. Writes reference_values.inc beside this script.
"""
import math
import random
import struct
from fractions import Fraction
from pathlib import Path

DBL_MAX = Fraction(2 ** 1024 - 2 ** 971)
OVERFLOW_EDGE = Fraction(2 ** 1024 - 2 ** 970)  # halfway between DBL_MAX and 2^1024


def round_to_double(q: Fraction) -> float:
    if q == 0:
        return 0.0
    negative = q < 0
    q = abs(q)
    if q >= OVERFLOW_EDGE:
        return -math.inf if negative else math.inf
    e = q.numerator.bit_length() - q.denominator.bit_length()
    if Fraction(2) ** e > q:
        e -= 1
    lsb = max(e - 52, -1074)
    scaled = q / Fraction(2) ** lsb
    n = scaled.numerator // scaled.denominator
    rest = scaled - n
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and n % 2 == 1):
        n += 1
    value = math.ldexp(n, lsb)
    return -value if negative else value


def bits(x: float) -> int:
    return struct.unpack("<Q", struct.pack("<d", x))[0]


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
    Path(__file__).with_name("reference_values.inc").write_text("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
