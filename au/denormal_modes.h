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

// On arm64 one bit of the FPCR, FZ, flushes both subnormal operands and
// subnormal results of single and double arithmetic to zero.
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
        __asm__ volatile("mrs %0, fpcr" : "=r"(value));
        return value;
    }
    static void write(std::uint64_t value) noexcept { __asm__ volatile("msr fpcr, %0" : : "r"(value)); }

    std::uint64_t mSaved;
};
#else
class DenormalModes {};
#endif
