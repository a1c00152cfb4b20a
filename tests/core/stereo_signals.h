#pragma once

// Inputs that break fast block processors: shared by the GoogleTest suite and
// the Windows differential program.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace tavelmorine::test {

// Asym values where the arithmetic changes character.
inline std::vector<float> edgeAsyms() {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    return {0.75f, 0.0f, 0.5f, std::nextafter(0.5f, 1.0f), std::nextafter(0.5f, 0.0f), 1.0f, 1.5f, -0.5f,
            nan, 0.25f, 0.61803f, 1e6f};
}

// The sample where x = s * drive makes the curve cross zero, for this asym's drive.
inline double signChange(float asym) {
    const double drive = (static_cast<double>(asym) - 0.5) * 8.0;
    if (drive == 0.0 || !std::isfinite(drive)) return 1.0;
    return std::cbrt(1.0 / 0.166666666666666) / drive;
}

template <typename Sample>
Sample fromBitsOf(std::uint64_t bits) {
    if constexpr (sizeof(Sample) == 4) {
        const auto narrow = static_cast<std::uint32_t>(bits);
        float f;
        std::memcpy(&f, &narrow, 4);
        return f;
    } else {
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
}

// One channel of a test block. kind picks the character of the signal.
template <typename Sample>
std::vector<Sample> testSignal(int kind, int frames, float asym, std::mt19937_64& rng) {
    using Limits = std::numeric_limits<Sample>;
    std::vector<Sample> s(static_cast<std::size_t>(frames));
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<std::uint64_t> bits;
    std::uniform_int_distribution<int> pick(0, 15);
    const double crossing = signChange(asym);
    for (int i = 0; i < frames; ++i) {
        Sample v = 0;
        switch (kind) {
            case 0: v = static_cast<Sample>(unit(rng)); break;                              // music-like
            case 1: v = 0; break;                                                           // silence
            case 2: v = fromBitsOf<Sample>(bits(rng)); break;                              // any bit pattern
            case 3: v = static_cast<Sample>(unit(rng) * 1e-22); break;                     // around the guard
            case 4: {                                                                       // near the zero of the curve
                Sample c = static_cast<Sample>(crossing * (1.0 + unit(rng) * 1e-6));
                for (int n = pick(rng) - 8; n != 0; n += n > 0 ? -1 : 1) c = std::nextafter(c, n > 0 ? Limits::max() : -Limits::max());
                v = (i & 1) ? c : static_cast<Sample>(-c);
                break;
            }
            default: {                                                                      // mixture with specials
                switch (pick(rng)) {
                    case 0: v = Limits::quiet_NaN(); break;
                    case 1: v = Limits::infinity(); break;
                    case 2: v = -Limits::infinity(); break;
                    case 3: v = Limits::denorm_min(); break;
                    case 4: v = -Limits::min() / 3; break;
                    case 5: v = Limits::max(); break;
                    case 6: v = static_cast<Sample>(unit(rng) * 1e30); break;
                    case 7: v = static_cast<Sample>(-0.0); break;
                    case 8: v = static_cast<Sample>(crossing); break;
                    case 9: v = static_cast<Sample>(1.18e-23); break;
                    default: v = static_cast<Sample>(unit(rng) * 4.0); break;
                }
            }
        }
        s[static_cast<std::size_t>(i)] = v;
    }
    return s;
}

inline constexpr int kSignalKinds = 6;

inline std::vector<int> testBlockSizes() { return {1, 2, 3, 5, 7, 8, 64, 127, 128, 129, 131, 255, 512, 1001, 4096}; }

}  // namespace tavelmorine::test
