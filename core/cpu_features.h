#pragma once

// What the x86 vector paths need of the processor. Asked when a module loads
// (and by the tests that pick a path); false wherever the build is not x86,
// where the question is not even compiled.
namespace tavelmorine {

// A question about the processor, asked once the compiler's table of its
// features is filled in.
#if defined(__x86_64__) || defined(__i386__)
#define TAVELMORINE_ASK_X86(question) (__builtin_cpu_init(), (question))
#else
#define TAVELMORINE_ASK_X86(question) false
#endif

inline bool cpuHasSse2() noexcept { return TAVELMORINE_ASK_X86(__builtin_cpu_supports("sse2")); }

// AVX2 with the fused multiply-add unit.
inline bool cpuHasAvx2Fma() noexcept {
    return TAVELMORINE_ASK_X86(__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"));
}

inline bool cpuHasBmi2() noexcept { return TAVELMORINE_ASK_X86(__builtin_cpu_supports("bmi2")); }

#undef TAVELMORINE_ASK_X86

}  // namespace tavelmorine
