#pragma once

#include <cstdint>
#include <string>

#if !defined(__aarch64__)
#include <xmmintrin.h>
#endif

namespace check_support {

#if defined(__aarch64__)

// The floating-point control settings a plug-in must leave as it found
// them: FPCR's trap enables, flush-to-zero (also for half precision),
// default NaN, alternative half precision and rounding mode. FPSR's sticky
// flags are free to change.
struct FpuControl {
    std::uint64_t fpcr = 0;
    bool operator==(const FpuControl&) const = default;
};

// AHP (26), DN (25), FZ (24), RMode (22-23), FZ16 (19), IDE (15), IXE-IOE (8-12).
inline constexpr std::uint64_t kFpcrControlBits = 0x07C89F00u;

inline std::uint64_t readFpcr() {
    std::uint64_t fpcr = 0;
    asm volatile("mrs %0, fpcr" : "=r"(fpcr));
    return fpcr;
}

inline FpuControl readFpuControl() { return {readFpcr() & kFpcrControlBits}; }

// Puts the control settings back; the other bits stay as they are.
inline void restoreFpuControl(const FpuControl& control) {
    const std::uint64_t fpcr = (readFpcr() & ~kFpcrControlBits) | control.fpcr;
    asm volatile("msr fpcr, %0" : : "r"(fpcr));
}

// The mode register as a host sets it (FPCR), and its values that the checks use.
inline std::uint64_t readModeRegister() { return readFpcr(); }
inline void writeModeRegister(std::uint64_t modes) { asm volatile("msr fpcr, %0" : : "r"(modes)); }
inline constexpr std::uint64_t kDefaultModes = 0;
inline constexpr std::uint64_t kFlushModes = std::uint64_t{1} << 24;    // FZ: operands and results
inline constexpr std::uint64_t kFlushResults = std::uint64_t{1} << 24;  // the same bit
inline constexpr std::uint64_t kRoundDownward = std::uint64_t{2} << 22;

#else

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

// The mode register as a host sets it (MXCSR), and its values that the checks use.
inline std::uint64_t readModeRegister() { return _mm_getcsr(); }
inline void writeModeRegister(std::uint64_t modes) { _mm_setcsr(static_cast<unsigned>(modes)); }
inline constexpr std::uint64_t kDefaultModes = 0x1F80u;
inline constexpr std::uint64_t kFlushModes = 0x8040u;    // FTZ and DAZ
inline constexpr std::uint64_t kFlushResults = 0x8000u;  // FTZ
inline constexpr std::uint64_t kRoundDownward = 0x2000u;

#endif

std::string describeFpuChange(const FpuControl& before, const FpuControl& after);

}  // namespace check_support
