// Runs a fixed number of blocks through one block processor, for counting
// instructions under valgrind (bench/count_instructions.sh):
//   instruction_harness float|double PATH asym blocks [frames]
//     PATH: literal|literal_ldexp|sse2|avx2|neon (the stereo processors), or
//     effect: the selected path with the noise carried, as the VST effect runs it
//   instruction_harness channel PATH asym blocks [frames]
//     the one-channel kernel with the extended dither, both channels, under
//     flush-to-zero and denormals-are-zero
//   instruction_harness au_render component asym blocks [frames]
//     the built Audio Unit through its entry point, where this build hosts it
// (literal_ldexp: the literal form with the ldexp dither step; frames per
// block 512 unless given.)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench_signal.h"
#include "core/channel_block_literal.h"
#include "core/channel_paths.h"
#include "core/stereo_block.h"
#include "core/stereo_block_literal.h"
#include "core/stereo_paths.h"

#if defined(TAVELMORINE_BENCH_AU_PATH)
#include "au_stereo_processor.h"
#include "hosted_component.h"
#endif

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace {

// Feeds the same input block to one stereo processor over and over, while both channel states are
// passed by reference and run on from block to block, so the noise differs each time though the
// signal does not.
template <typename Sample>
void run(tavelmorine::KernelPath path, bool ldexpStep, bool carried, float asym, int blocks, int frames) {
    tavelmorine::bench::BenchSignal<Sample> signal;
    // One carry serves every block of the run. Being static, it sits outside the stack frame, and
    // each Sample type gets its own.
    static tavelmorine::StereoNoiseCarry carry;
    const Sample* const* inputs = signal.inputs;
    Sample* const* outputs = signal.outputs;
    tavelmorine::ChannelState& l = signal.leftState;
    tavelmorine::ChannelState& r = signal.rightState;
    for (int b = 0; b < blocks; ++b) {
        // The branch not taken is discarded at compile time, so the double buffers never have to
        // match the float functions' pointer types, or the reverse.
        if constexpr (sizeof(Sample) == 4) {
            // Tested before path, which plays no part in a carried run.
            if (carried) {
                tavelmorine::processStereoFloat(inputs, outputs, frames, asym, l, r, carry);
            } else if (path == tavelmorine::KernelPath::literal && ldexpStep) {
                tavelmorine::processStereoFloatLiteral<tavelmorine::fusedMultiplyAdd, tavelmorine::ditherStep>(
                    inputs, outputs, frames, asym, l, r);
            } else if (path == tavelmorine::KernelPath::literal) {
                tavelmorine::processStereoFloatLiteral(inputs, outputs, frames, asym, l, r);
            } else {
                tavelmorine::processStereoFloatOn(path, inputs, outputs, frames, asym, l, r);
            }
        } else {
            if (carried) tavelmorine::processStereoDouble(inputs, outputs, frames, asym, l, r, carry);
            else if (path == tavelmorine::KernelPath::literal) tavelmorine::processStereoDoubleLiteral(inputs, outputs, frames, asym, l, r);
            else tavelmorine::processStereoDoubleOn(path, inputs, outputs, frames, asym, l, r);
        }
    }
    // Prints state and output that depend on the blocks having run, which also gives two runs
    // something to compare. With blocks at 0 the line is "4294948829 0": the right channel's
    // untouched seed 0xFFFFB7DD and a zeroed output buffer.
    std::printf("%u %g\n", r.noise, static_cast<double>(signal.outLeft[0]));
}

void runChannel(tavelmorine::KernelPath path, bool ldexpStep, float asym, int blocks, int frames) {
    tavelmorine::bench::BenchSignal<float> signal;
#if defined(__SSE__) || defined(__x86_64__)
    // 0x8040 is flush-to-zero (0x8000) plus denormals-are-zero (0x0040), added to the modes
    // already set. The old value is not put back, because main returns right after this function.
    _mm_setcsr(_mm_getcsr() | 0x8040u);
#endif
    const auto count = static_cast<std::uint32_t>(frames);
    for (int b = 0; b < blocks; ++b) {
        // Kept inside the block loop to follow the unit's kernel, which derives the drive anew on
        // each call; here the two channels of a block share one value.
        const double drive = tavelmorine::driveFromAsym(asym);
        for (int c = 0; c < 2; ++c) {
            const float* in = c == 0 ? signal.left.data() : signal.right.data();
            float* out = c == 0 ? signal.outLeft.data() : signal.outRight.data();
            // Must be a reference: a copy would restart the channel from its seed on every block.
            tavelmorine::ChannelState& state = c == 0 ? signal.leftState : signal.rightState;
            if (path == tavelmorine::KernelPath::literal && ldexpStep) {
                tavelmorine::processChannelExtendedDitherLiteral<tavelmorine::fusedMultiplyAdd, tavelmorine::ditherStep>(
                    in, out, count, 1, drive, state);
            } else if (path == tavelmorine::KernelPath::literal) {
                tavelmorine::processChannelExtendedDitherLiteral(in, out, count, 1, drive, state);
            } else {
                tavelmorine::processChannelExtendedDitherOn(path, in, out, count, 1, drive, state);
            }
        }
    }
    std::printf("%u %g\n", signal.rightState.noise, static_cast<double>(signal.outLeft[0]));
}

#if defined(TAVELMORINE_BENCH_AU_PATH)
// Loads and prepares the unit once, so the setup's share of the count shrinks as blocks grow. The
// unit keeps its own channel states, so those in signal go unused and only an output sample is
// printed.
void runComponent(float asym, int blocks, int frames) {
    tavelmorine::bench::BenchSignal<float> signal;
    const auhost::HostedComponent hosted = auhost::hostedComponent();
    auhost::AuStereoProcessor unit(TAVELMORINE_BENCH_AU_PATH, hosted.entryName, hosted.description);
    unit.prepare(44100.0, frames);
    unit.setAsym(asym);
    for (int b = 0; b < blocks; ++b) unit.processFloat(signal.inputs, signal.outputs, frames);
    std::printf("%g\n", static_cast<double>(signal.outLeft[0]));
}
#endif

}  // namespace

// Exit status is 2 for a wrong argument count or frame count, 1 for something this build or CPU
// cannot run, and 0 after a run.
int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s float|double|channel|au_render PATH asym blocks [frames]\n", argv[0]);
        return 2;
    }
    const float asym = std::strtof(argv[3], nullptr);
    // Text that is not a number gives 0, and then no block is processed.
    const int blocks = std::atoi(argv[4]);
    const int frames = argc == 6 ? std::atoi(argv[5]) : tavelmorine::bench::kBlock;
    // The signal's buffers hold kBlock samples, so 513 frames would run past their end. The lower
    // bound also catches non-numeric text, which atoi turns into 0.
    if (frames < 1 || frames > tavelmorine::bench::kBlock) {
        std::fprintf(stderr, "frames must be 1 to %d\n", tavelmorine::bench::kBlock);
        return 2;
    }
    const bool ldexpStep = std::strcmp(argv[2], "literal_ldexp") == 0;
    // Handled before the path lookup, since the component chooses its own path and PATH only fills
    // the argument's place.
    if (std::strcmp(argv[1], "au_render") == 0) {
#if defined(TAVELMORINE_BENCH_AU_PATH)
        runComponent(asym, blocks, frames);
        return 0;
#else
        std::fprintf(stderr, "this build hosts no Audio Unit\n");
        return 1;
#endif
    }
    if (std::strcmp(argv[1], "channel") == 0) {
        tavelmorine::KernelPath path = tavelmorine::KernelPath::literal;
        for (tavelmorine::KernelPath p : tavelmorine::kChannelPaths) {
            // A name that matches no entry leaves path at literal; literal_ldexp depends on this,
            // with ldexpStep then choosing the dither step.
            if (std::strcmp(argv[2], tavelmorine::kernelPathName(p)) == 0) path = p;
        }
        // Checked before any block runs, as a path may use instructions this CPU lacks.
        if (!tavelmorine::channelPathAvailable(path)) {
            std::fprintf(stderr, "%s is not available on this CPU\n", argv[2]);
            return 1;
        }
        runChannel(path, ldexpStep, asym, blocks, frames);
        return 0;
    }
    tavelmorine::KernelPath path = tavelmorine::KernelPath::literal;
    for (tavelmorine::KernelPath p : tavelmorine::kStereoPaths) {
        if (std::strcmp(argv[2], tavelmorine::kernelPathName(p)) == 0) path = p;
    }
    if (!tavelmorine::stereoPathAvailable(path)) {
        std::fprintf(stderr, "%s is not available on this CPU\n", argv[2]);
        return 1;
    }
    // "effect" is not looked up as a path of its own; this flag makes run ignore path and call the
    // self-selecting processor.
    const bool carried = std::strcmp(argv[2], "effect") == 0;
    if (std::strcmp(argv[1], "double") == 0) run<double>(path, ldexpStep, carried, asym, blocks, frames);
    else run<float>(path, ldexpStep, carried, asym, blocks, frames);
    return 0;
}
