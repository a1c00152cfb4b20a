#pragma once

#include <cstdint>
#include <string>

#include <xmmintrin.h>

namespace check_support {

// The floating-point control settings a plug-in must leave as it found
// them: MXCSR's exception masks, rounding, flush-to-zero and
// denormals-are-zero bits, and the x87 control word. The sticky exception
// flags (MXCSR bits 0-5, the x87 status word) are free to change.
struct FpuControl {
    std::uint32_t mxcsr = 0;
    std::uint16_t x87 = 0;
    bool operator==(const FpuControl&) const = default;
};

// DAZ (6), the six masks (7-12), rounding (13-14), FTZ (15).
inline constexpr std::uint32_t kMxcsrControlBits = 0xFFC0u;

inline FpuControl readFpuControl() {
    FpuControl control;
    control.mxcsr = _mm_getcsr() & kMxcsrControlBits;
    std::uint16_t word = 0;
    asm volatile("fnstcw %0" : "=m"(word));
    control.x87 = word;
    return control;
}

// Puts the control settings back; the sticky flags stay as they are.
inline void restoreFpuControl(const FpuControl& control) {
    _mm_setcsr((_mm_getcsr() & ~kMxcsrControlBits) | control.mxcsr);
    const std::uint16_t x87 = control.x87;
    asm volatile("fldcw %0" : : "m"(x87));
}

std::string describeFpuChange(const FpuControl& before, const FpuControl& after);

}  // namespace check_support
