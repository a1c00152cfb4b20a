/*
 * Runs the plug-in through every combination of rate, block size, buffer layout and sample type,
 * and counts bad output samples and stray writes. runProcessingGrid walks the combinations;
 * runCombination makes a fresh instance for each, feeds it random blocks and then a stretch
 * holding a short NaN burst, and inspects the buffers after each call. Buffers are refilled with
 * the guard pattern before each block, which is what makes a stray write visible. All findings add
 * up in one GridReport.
 */
#include "processing_grid.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "checker_audit.h"
#include "effect_expectations.h"
#include "guarded_buffer.h"
#include "plugin_instance.h"
#include "signal_checks.h"

namespace vsthost::check {

namespace {

constexpr double kSampleRates[] = {8000, 22050, 44100, 48000, 96000, 192000, 384000, 1234.5678};
constexpr VstInt32 kBlockSizes[] = {0, 1, 17, 64, 137, 512, 2027, 4096, 8192};
constexpr float kAsymSweep[] = {0.0f, 1.0f, 0.25f, 0.75f, 0.5f, 0.1f};
// Where the outputs go: buffers of their own, the same channel's input, or the other channel's
// input.
enum class Layout { separate, inPlace, crossed };
constexpr Layout kLayouts[] = {Layout::separate, Layout::inPlace, Layout::crossed};
constexpr const char* layoutName(Layout layout) {
    return layout == Layout::separate ? "separate" : layout == Layout::inPlace ? "in-place" : "crossed";
}

// The NaN burst: three NaN frames on the left at this offset of the final
// stretch, processed with full drive; the left output may stay NaN for the
// burst and the effect's NaN tail, then must clear.
constexpr std::size_t kBurstStretch = 128;
constexpr std::size_t kBurstOffset = 10;
constexpr std::size_t kBurstLength = 3;

// Calls with no frames to process, and nonsense counts below that.
constexpr VstInt32 kEmptyFrameCounts[] = {0, 0, 0, -1, -5};

// Keeps only the first problem's text; later ones still show in the counts.
void noteProblem(GridReport& report, const char* what, const char* where) {
    if (report.firstProblem.empty()) report.firstProblem = std::string(what) + where;
}

template <typename Sample>
void runCombination(const std::shared_ptr<PluginLibrary>& library, double sampleRate, VstInt32 blockSize, Layout layout,
                    bool quick, std::mt19937& random, GridReport& report) {
    // A new instance for each combination, so no filter history or NaN carries over from the one
    // before.
    PluginInstance effect(library, &checkerAudit());
    // Block size 0 is announced as 1, and the buffers below hold at least one sample too, so the
    // empty calls still get real pointers.
    effect.resume(static_cast<float>(sampleRate), std::max<VstInt32>(blockSize, 1));
    ++report.combinations;
    char where[160];
    std::snprintf(where, sizeof where, "%s, rate %.4f, block %d, %s", sizeof(Sample) == 4 ? "float" : "double",
                  sampleRate, static_cast<int>(blockSize), layoutName(layout));

    const auto capacity = static_cast<std::size_t>(std::max<VstInt32>(blockSize, 1));
    GuardedBuffer<Sample> in[2] = {sampleBuffer<Sample>(capacity), sampleBuffer<Sample>(capacity)};
    GuardedBuffer<Sample> out[2] = {sampleBuffer<Sample>(capacity), sampleBuffer<Sample>(capacity)};

    if (blockSize == 0) {
        // A call of no frames (or fewer) reads and writes nothing.
        Sample* inputs[2] = {in[0].data(), in[1].data()};
        Sample* outputs[2] = {out[0].data(), out[1].data()};
        for (VstInt32 frames : kEmptyFrameCounts) effect.process(inputs, outputs, frames);
        for (const auto* channel : {&in[0], &in[1], &out[0], &out[1]}) {
            // Counts from element 0, guards included: with no frames to process, even the first
            // sample must keep the pattern.
            const std::size_t written = channel->writtenFrom(0);
            if (written != 0) {
                report.overruns += written;
                noteProblem(report, "a call of no frames wrote samples: ", where);
            }
        }
        return;
    }

    // The stream: ordinary blocks, then the burst stretch.
    const auto block = static_cast<std::size_t>(blockSize);
    // Small blocks run until about 1200 frames (300 when quick), large ones for a minimum count:
    // 137 gives 8 blocks, 4096 gives 6. Six is also the length of kAsymSweep, so a full run
    // reaches each of its values; a quick run with large blocks reaches only the first two.
    const std::size_t ordinaryBlocks = std::max<std::size_t>(quick ? 2 : 6, (quick ? 300 : 1200) / block);
    const std::size_t ordinaryFrames = ordinaryBlocks * block;
    const std::size_t totalFrames = ordinaryFrames + kBurstStretch;
    std::vector<Sample> source[2] = {std::vector<Sample>(totalFrames), std::vector<Sample>(totalFrames)};
    fillOrdinary(source[0], totalFrames, random, expected::kFiniteInputPeak);
    fillOrdinary(source[1], totalFrames, random, expected::kFiniteInputPeak);
    const std::size_t burstStart = ordinaryFrames + kBurstOffset;
    // First frame that must be finite again. The NaNs sit at offsets 10 to 12 of the stretch and
    // the tail covers 13 to 16, so checking resumes at 17.
    const std::size_t burstEnd = burstStart + kBurstLength + expected::kNaNTailFrames;
    for (std::size_t i = 0; i < kBurstLength; ++i) source[0][burstStart + i] = std::numeric_limits<Sample>::quiet_NaN();

    std::size_t blockIndex = 0;
    for (std::size_t start = 0; start < totalFrames; start += block, ++blockIndex) {
        const std::size_t frames = std::min(block, totalFrames - start);
        // The ordinary part is a whole number of blocks, so no block straddles the border and full
        // drive starts exactly with the burst stretch.
        effect.setParameter(0, start >= ordinaryFrames ? 1.0f : kAsymSweep[blockIndex % std::size(kAsymSweep)]);
        for (int c = 0; c < 2; ++c) {
            // Must come before the copy. It clears what the last call wrote, including output left
            // in the input buffers by the shared layouts, and keeps one overrun from being counted
            // again in later blocks.
            in[c].refill();
            out[c].refill();
            std::copy_n(source[c].begin() + static_cast<std::ptrdiff_t>(start), frames, in[c].data());
        }
        Sample* inputs[2] = {in[0].data(), in[1].data()};
        Sample* outputs[2] = {out[0].data(), out[1].data()};
        if (layout == Layout::inPlace) {
            outputs[0] = in[0].data();
            outputs[1] = in[1].data();
        } else if (layout == Layout::crossed) {
            // Each output overwrites the other channel's input, so an effect that finished one
            // channel before reading the other would read its own output.
            outputs[0] = in[1].data();
            outputs[1] = in[0].data();
        }
        effect.process(inputs, outputs, static_cast<VstInt32>(frames));
        report.frames += frames;
        for (int c = 0; c < 2; ++c) {
            // Follows the output pointer, not the buffer, so c means the output channel in every
            // layout. With separate buffers, a sample the plug-in never wrote still holds the
            // guard NaN and counts as non-finite.
            const Sample* result = outputs[c];
            for (std::size_t i = 0; i < frames; ++i) {
                const Sample value = result[i];
                const std::size_t at = start + i;
                // Only the left channel is excused; a NaN on the right during the burst means the
                // channels leaked into each other.
                const bool inBurst = c == 0 && at >= burstStart && at < burstEnd;
                if (!std::isfinite(value) && !inBurst) {
                    const bool afterBurst = c == 0 && at >= burstEnd;
                    ++(afterBurst ? report.lastingNaN : report.nonFinite);
                    noteProblem(report, afterBurst ? "NaN lasted past the burst: " : "non-finite output: ", where);
                } else if (isSubnormal(value)) {
                    ++report.subnormal;
                    noteProblem(report, "subnormal output: ", where);
                }
            }
            // Past the frame count every buffer still holds the guard.
            for (const auto* channel : {&in[c], &out[c]}) {
                // Starts at the frames of this call, not the block size, so a short last block is
                // checked tightly: with blocks of 17 the stretch of 128 ends in a call of 9
                // frames, and elements 9 to 32 must be untouched.
                const std::size_t written = channel->writtenFrom(frames);
                if (written != 0) {
                    report.overruns += written;
                    noteProblem(report, "written past the frame count: ", where);
                }
            }
        }
    }
    effect.suspend();
}

}  // namespace

GridReport runProcessingGrid(const std::shared_ptr<PluginLibrary>& library, bool quick) {
    GridReport report;
    // A fixed seed starts every run from the same state. The one generator is handed through all
    // combinations, so changing their order or number changes the input of later ones.
    std::mt19937 random(20240611u);
    for (const double sampleRate : kSampleRates) {
        for (const VstInt32 blockSize : kBlockSizes) {
            for (const Layout layout : kLayouts) {
                runCombination<float>(library, sampleRate, blockSize, layout, quick, random, report);
                runCombination<double>(library, sampleRate, blockSize, layout, quick, random, report);
            }
        }
    }
    return report;
}

}  // namespace vsthost::check
