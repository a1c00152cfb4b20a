#pragma once

#include <cmath>

#include "channel_state.h"
#include "fused_multiply_add.h"

namespace tavelmorine {

inline constexpr double kAsymCentre = 0.5;
inline constexpr double kDriveScale = 8.0;
// The nearest double to this fifteen-digit decimal, deliberately not -1/6.
inline constexpr double kCurveCoefficient = -0.166666666666666;
inline constexpr double kGainBase = 1.0;
inline constexpr double kSecondDifferenceWeight = 0.0618;
inline constexpr double kThirdDifferenceWeight = 0.05982;
inline constexpr double kFourthDifferenceWeight = 0.0206;

// Signed saturation depth of one block: -4 at asym 0, 0 at 0.5, +4 at 1.
inline double driveFromAsym(float asym) noexcept {
    return (static_cast<double>(asym) - kAsymCentre) * kDriveScale;
}

using FusedMultiplyAddFunction = double (*)(double, double, double) noexcept;

// One sample through the fourth-power curve and its history-weighted gain.
// Each line is one rounded double operation; the order is part of the sound.
// Fma must round a * b + c once; only benchmarks pick another than ours.
template <FusedMultiplyAddFunction Fma>
inline double saturateSampleUsing(ChannelState& state, double sample, double drive) noexcept {
    if (drive == 0.0) return sample;

    const double x = sample * drive;
    const double b = x * x;
    const double a = b * kCurveCoefficient;
    const double y = Fma(a, b, x);
    const double q = y / drive;

    const double h0 = sample - q;
    const double h1 = state.history[0] - h0;
    const double h2 = state.history[1] - h1;
    const double h3 = state.history[2] - h2;
    const double h4 = state.history[3] - h3;
    state.history[0] = h0;
    state.history[1] = h1;
    state.history[2] = h2;
    state.history[3] = h3;

    const double gain = ((std::fabs(h2) * kSecondDifferenceWeight + kGainBase) -
                         std::fabs(h3) * kThirdDifferenceWeight) +
                        std::fabs(h4) * kFourthDifferenceWeight;
    return q * gain;
}

inline double saturateSample(ChannelState& state, double sample, double drive) noexcept {
    return saturateSampleUsing<fusedMultiplyAdd>(state, sample, drive);
}

}  // namespace tavelmorine
