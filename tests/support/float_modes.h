// The processor's floating-point mode register as the Audio Unit tests read
// and set it, and the bits that flush subnormals to zero there.
#pragma once

#include <cstdint>

#if defined(__aarch64__)

namespace float_modes {

inline unsigned read() {
    std::uint64_t fpcr = 0;
    asm volatile("mrs %0, fpcr" : "=r"(fpcr));
    return static_cast<unsigned>(fpcr);
}
inline void write(unsigned modes) { asm volatile("msr fpcr, %0" : : "r"(std::uint64_t{modes})); }

// FPCR.FZ: subnormal operands and results of float and double arithmetic are zero.
inline constexpr unsigned kFlushToZero = 1u << 24;
// The bit that flushes subnormal results.
inline constexpr unsigned kFlushResults = 1u << 24;
// What a host may have set: nothing, or default NaN alone.
inline constexpr unsigned kHostModes[] = {0u, 1u << 25};

}  // namespace float_modes

#else
#include <xmmintrin.h>

namespace float_modes {

inline unsigned read() { return _mm_getcsr(); }
inline void write(unsigned modes) { _mm_setcsr(modes); }

// MXCSR's flush-to-zero and denormals-are-zero.
inline constexpr unsigned kFlushToZero = 0x8040u;
// The bit that flushes subnormal results (FTZ).
inline constexpr unsigned kFlushResults = 0x8000u;
// What a host may have set: the defaults, or denormals-are-zero alone.
inline constexpr unsigned kHostModes[] = {0x1F80u, 0x1FC0u};

}  // namespace float_modes

#endif
