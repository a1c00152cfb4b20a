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
#else
class DenormalModes {};
#endif
