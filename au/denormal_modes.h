// Flush-to-zero and denormals-are-zero for the length of a scope, with the
// caller's floating-point control word restored afterwards.
#pragma once

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>

class DenormalModes {
public:
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;

    DenormalModes() noexcept : mSaved(_mm_getcsr()) { _mm_setcsr(mSaved | kFlushToZero | kDenormalsAreZero); }
    ~DenormalModes() { _mm_setcsr(mSaved); }
    DenormalModes(const DenormalModes&) = delete;
    DenormalModes& operator=(const DenormalModes&) = delete;

private:
    unsigned mSaved;
};
#elif defined(__aarch64__)
#include <cstdint>

// FPCR.FZ flushes subnormal operands and results of float and double
// arithmetic to zero: x86's flush-to-zero and denormals-are-zero in one bit.
// (It judges a result tiny before rounding, where x86 judges after; the one
// place this shows, the float roundings of the dither, is covered in
// core/extended_dither_portable.cpp.)
class DenormalModes {
public:
    static constexpr std::uint64_t kFlushToZero = std::uint64_t{1} << 24;

    DenormalModes() noexcept : mSaved(read()) { write(mSaved | kFlushToZero); }
    ~DenormalModes() { write(mSaved); }
    DenormalModes(const DenormalModes&) = delete;
    DenormalModes& operator=(const DenormalModes&) = delete;

private:
    static std::uint64_t read() noexcept {
        std::uint64_t value;
        asm volatile("mrs %0, fpcr" : "=r"(value));
        return value;
    }
    static void write(std::uint64_t value) noexcept { asm volatile("msr fpcr, %0" : : "r"(value)); }

    std::uint64_t mSaved;
};
#else
class DenormalModes {};
#endif
