#pragma once

// What the x86 vector paths need of the processor. Asked when a module loads
// (and by the tests that pick a path); false wherever the build is not x86.
namespace tavelmorine {

inline bool cpuHasSse2() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2");
#else
    return false;
#endif
}

// AVX2 with the fused multiply-add unit.
inline bool cpuHasAvx2Fma() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
    return false;
#endif
}

inline bool cpuHasBmi2() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("bmi2");
#else
    return false;
#endif
}

}  // namespace tavelmorine
