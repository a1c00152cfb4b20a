// The processor model the macOS bundle carries must answer as the compilers'
// own runtime does; on Linux that runtime is at hand to compare with.
#include <gtest/gtest.h>

#include "cpu_features.h"

namespace {

using namespace tavelmorine::runtime;

TEST(CpuFeatures, AgreeWithTheCompilerRuntime) {
    __builtin_cpu_init();
    const unsigned ours = readCpuFeatures();
    struct Case {
        const char* name;
        CpuFeature bit;
        bool runtime;
    };
    const Case cases[] = {
        {"cmov", kFeatureCmov, bool(__builtin_cpu_supports("cmov"))},
        {"mmx", kFeatureMmx, bool(__builtin_cpu_supports("mmx"))},
        {"popcnt", kFeaturePopcnt, bool(__builtin_cpu_supports("popcnt"))},
        {"sse", kFeatureSse, bool(__builtin_cpu_supports("sse"))},
        {"sse2", kFeatureSse2, bool(__builtin_cpu_supports("sse2"))},
        {"sse3", kFeatureSse3, bool(__builtin_cpu_supports("sse3"))},
        {"ssse3", kFeatureSsse3, bool(__builtin_cpu_supports("ssse3"))},
        {"sse4.1", kFeatureSse41, bool(__builtin_cpu_supports("sse4.1"))},
        {"sse4.2", kFeatureSse42, bool(__builtin_cpu_supports("sse4.2"))},
        {"avx", kFeatureAvx, bool(__builtin_cpu_supports("avx"))},
        {"avx2", kFeatureAvx2, bool(__builtin_cpu_supports("avx2"))},
        {"fma", kFeatureFma, bool(__builtin_cpu_supports("fma"))},
        {"bmi", kFeatureBmi, bool(__builtin_cpu_supports("bmi"))},
        {"bmi2", kFeatureBmi2, bool(__builtin_cpu_supports("bmi2"))},
        {"aes", kFeatureAes, bool(__builtin_cpu_supports("aes"))},
        {"pclmul", kFeaturePclmul, bool(__builtin_cpu_supports("pclmul"))},
    };
    for (const Case& c : cases) EXPECT_EQ((ours >> c.bit) & 1u, c.runtime ? 1u : 0u) << c.name;
}

// The bit positions are the compilers': a supports() test compiles to a test
// of exactly this bit of the model's first feature word.
struct Model {
    unsigned vendor, type, subtype, features[1];
};
extern "C" Model __cpu_model;

TEST(CpuFeatures, BitPositionsAreTheCompilers) {
    __builtin_cpu_init();
    const unsigned saved = __cpu_model.features[0];
    const CpuFeature bits[] = {kFeatureSse2, kFeatureAvx2, kFeatureFma, kFeatureBmi2};
    for (CpuFeature bit : bits) {
        __cpu_model.features[0] = 1u << bit;
        EXPECT_EQ(bool(__builtin_cpu_supports("sse2")), bit == kFeatureSse2);
        EXPECT_EQ(bool(__builtin_cpu_supports("avx2")), bit == kFeatureAvx2);
        EXPECT_EQ(bool(__builtin_cpu_supports("fma")), bit == kFeatureFma);
        EXPECT_EQ(bool(__builtin_cpu_supports("bmi2")), bit == kFeatureBmi2);
    }
    __cpu_model.features[0] = saved;
}

}  // namespace
