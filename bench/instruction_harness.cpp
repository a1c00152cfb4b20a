// Runs a fixed number of 512-frame blocks through one block processor, for
// counting instructions under valgrind (bench/count_instructions.sh):
//   instruction_harness float|double literal|literal_ldexp|sse2|avx2|neon asym blocks
// (literal_ldexp: the literal form with the ldexp dither step.)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_signal.h"
#include "core/stereo_block_literal.h"
#include "core/stereo_paths.h"

namespace {

using tavelmorine::bench::kBlock;

template <typename Sample>
void run(tavelmorine::StereoPath path, bool ldexpStep, float asym, int blocks) {
    tavelmorine::bench::BenchSignal<Sample> signal;
    const Sample* const* inputs = signal.inputs;
    Sample* const* outputs = signal.outputs;
    tavelmorine::ChannelState& l = signal.leftState;
    tavelmorine::ChannelState& r = signal.rightState;
    for (int b = 0; b < blocks; ++b) {
        if constexpr (sizeof(Sample) == 4) {
            if (path == tavelmorine::StereoPath::literal && ldexpStep) {
                tavelmorine::processStereoFloatLiteral<tavelmorine::fusedMultiplyAdd, tavelmorine::ditherStep>(
                    inputs, outputs, kBlock, asym, l, r);
            } else if (path == tavelmorine::StereoPath::literal) {
                tavelmorine::processStereoFloatLiteral(inputs, outputs, kBlock, asym, l, r);
            } else {
                tavelmorine::processStereoFloatOn(path, inputs, outputs, kBlock, asym, l, r);
            }
        } else {
            if (path == tavelmorine::StereoPath::literal) tavelmorine::processStereoDoubleLiteral(inputs, outputs, kBlock, asym, l, r);
            else tavelmorine::processStereoDoubleOn(path, inputs, outputs, kBlock, asym, l, r);
        }
    }
    std::printf("%u %g\n", r.noise, static_cast<double>(signal.outLeft[kBlock - 1]));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s float|double literal|literal_ldexp|sse2|avx2|neon asym blocks\n", argv[0]);
        return 2;
    }
    tavelmorine::StereoPath path = tavelmorine::StereoPath::literal;
    const bool ldexpStep = std::strcmp(argv[2], "literal_ldexp") == 0;
    for (tavelmorine::StereoPath p : tavelmorine::kStereoPaths) {
        if (std::strcmp(argv[2], tavelmorine::stereoPathName(p)) == 0) path = p;
    }
    if (!tavelmorine::stereoPathAvailable(path)) {
        std::fprintf(stderr, "%s is not available on this CPU\n", argv[2]);
        return 1;
    }
    const float asym = std::strtof(argv[3], nullptr);
    const int blocks = std::atoi(argv[4]);
    if (std::strcmp(argv[1], "double") == 0) run<double>(path, ldexpStep, asym, blocks);
    else run<float>(path, ldexpStep, asym, blocks);
    return 0;
}
