// The processor features that __builtin_cpu_supports tests, read with cpuid
// into the bit positions the compilers use (the same on every x86 target).
// Features this code does not detect stay clear, so a check for them answers
// no and the caller takes its portable path.
#pragma once

#include <cpuid.h>

namespace tavelmorine::runtime {

// Bit positions in the first feature word.
enum CpuFeature : unsigned {
    kFeatureCmov = 0,
    kFeatureMmx = 1,
    kFeaturePopcnt = 2,
    kFeatureSse = 3,
    kFeatureSse2 = 4,
    kFeatureSse3 = 5,
    kFeatureSsse3 = 6,
    kFeatureSse41 = 7,
    kFeatureSse42 = 8,
    kFeatureAvx = 9,
    kFeatureAvx2 = 10,
    kFeatureFma = 14,
    kFeatureBmi = 16,
    kFeatureBmi2 = 17,
    kFeatureAes = 18,
    kFeaturePclmul = 19,
};

inline unsigned bitIf(bool present, CpuFeature feature) { return present ? 1u << feature : 0u; }

// The first feature word for this processor and operating system.
inline unsigned readCpuFeatures() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return 0;
    unsigned features = bitIf(edx & (1u << 15), kFeatureCmov) | bitIf(edx & (1u << 23), kFeatureMmx) |
                        bitIf(edx & (1u << 25), kFeatureSse) | bitIf(edx & (1u << 26), kFeatureSse2) |
                        bitIf(ecx & (1u << 0), kFeatureSse3) | bitIf(ecx & (1u << 1), kFeaturePclmul) |
                        bitIf(ecx & (1u << 9), kFeatureSsse3) | bitIf(ecx & (1u << 19), kFeatureSse41) |
                        bitIf(ecx & (1u << 20), kFeatureSse42) | bitIf(ecx & (1u << 23), kFeaturePopcnt) |
                        bitIf(ecx & (1u << 25), kFeatureAes);

    // AVX registers are usable only when the system saves them on a context
    // switch: XSAVE enabled by the system and the XMM and YMM state in XCR0.
    bool avxUsable = false;
    if ((ecx & (1u << 27)) && (ecx & (1u << 28))) {
        unsigned xcr0Low = 0, xcr0High = 0;
        __asm__("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
        avxUsable = (xcr0Low & 0x6u) == 0x6u;
    }
    features |= bitIf(avxUsable, kFeatureAvx) | bitIf(avxUsable && (ecx & (1u << 12)), kFeatureFma);

    unsigned maxLeaf = __get_cpuid_max(0, nullptr);
    if (maxLeaf >= 7) {
        __cpuid_count(7, 0, eax, ebx, ecx, edx);
        features |= bitIf(avxUsable && (ebx & (1u << 5)), kFeatureAvx2) | bitIf(ebx & (1u << 3), kFeatureBmi) |
                    bitIf(ebx & (1u << 8), kFeatureBmi2);
    }
    return features;
}

}  // namespace tavelmorine::runtime
