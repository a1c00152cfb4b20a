#pragma once

// Expected bit patterns computed from exact rational arithmetic by
// exact_reference.py, which writes reference_values.inc. Floats and doubles
// are given as their bit patterns.
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace tavelmorine::reference {

// One sample through the saturator: input, result, history after it.
struct WorkedStep {
    std::uint64_t sample, result, history[4];
};

// a, b, c and the correctly rounded a * b + c.
struct FmaCase {
    std::uint64_t a, b, c, expected;
};

// A generator state and the states after each of the next four steps.
struct NoiseRun {
    std::uint32_t start, steps[4];
};

// A pair of generator states and the right one after the decorrelation step.
struct DecorrelationCase {
    std::uint32_t left, right, rightAfter;
};

// Seeds of a stereo pair and both generator states after one frame.
struct OneFrameNoise {
    std::uint32_t leftSeed, rightSeed, leftAfter, rightAfter;
};

// A value before rounding to float, the generator state, and the float that
// the double and the 80-bit extended dither forms make of it.
struct DitherCase {
    std::uint64_t out;
    std::uint32_t noise, doubleForm, extendedForm;
};

// A channel's state at the end of a run.
struct ChannelEnd {
    std::uint64_t history[4];
    std::uint32_t noise;
};

// One stereo frame: float inputs, the float form's outputs, and the double
// form's outputs for the same inputs widened.
struct StereoFrame {
    std::uint32_t inLeft, inRight, outLeft, outRight;
    std::uint64_t doubleLeft, doubleRight;
};

struct StereoBlock {
    std::uint32_t asym;
    const StereoFrame* frames;
    std::size_t count;
    ChannelEnd left, right;
};

// One sample of a single channel with the extended dither: input, and the
// output with flush-to-zero and denormals-are-zero on and with them off.
struct ChannelFrame {
    std::uint32_t input, flushed, unflushed;
};

// A run of one channel from a seed and zero history.
struct ChannelRun {
    std::uint32_t asym, seed;
    const ChannelFrame* frames;
    std::size_t count;
    ChannelEnd end;
};

#include "reference_values.inc"

}  // namespace tavelmorine::reference
