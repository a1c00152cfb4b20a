#include "processing_grid.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "audited_effect.h"
#include "check_case.h"
#include "signal_checks.h"

namespace vsthost::check {

namespace {

constexpr double kSampleRates[] = {8000, 22050, 44100, 48000, 96000, 192000, 384000, 1234.5678};
constexpr VstInt32 kBlockSizes[] = {0, 1, 17, 64, 137, 512, 2027, 4096, 8192};
constexpr float kAsymSweep[] = {0.0f, 1.0f, 0.25f, 0.75f, 0.5f, 0.1f};
enum class Layout { separate, inPlace, crossed };
constexpr Layout kLayouts[] = {Layout::separate, Layout::inPlace, Layout::crossed};
constexpr const char* layoutName(Layout layout) {
    return layout == Layout::separate ? "separate" : layout == Layout::inPlace ? "in-place" : "crossed";
}

// The NaN burst: three NaN frames on the left at this offset of the final
// stretch, processed with full drive. The history holds four samples, so
// the left output is NaN for the burst and four frames more, then clears.
constexpr std::size_t kBurstStretch = 128;
constexpr std::size_t kBurstOffset = 10;
constexpr std::size_t kBurstLength = 3;
constexpr std::size_t kNaNTail = 4;

template <typename Sample>
void process(AuditedEffect& effect, Sample** inputs, Sample** outputs, VstInt32 frames) {
    if constexpr (sizeof(Sample) == 4) effect.processReplacing(inputs, outputs, frames);
    else effect.processDoubleReplacing(inputs, outputs, frames);
}

void noteProblem(GridReport& report, const char* text) {
    if (report.firstProblem.empty()) report.firstProblem = text;
}

template <typename Sample>
void runCombination(const PluginLibrary& library, double sampleRate, VstInt32 blockSize, Layout layout, bool quick,
                    std::mt19937& random, GridReport& report) {
    AuditedEffect effect(library);
    effect.start(static_cast<float>(sampleRate), std::max<VstInt32>(blockSize, 1));
    ++report.combinations;
    char where[160];
    std::snprintf(where, sizeof where, "%s, rate %.4f, block %d, %s", sizeof(Sample) == 4 ? "float" : "double",
                  sampleRate, static_cast<int>(blockSize), layoutName(layout));

    const std::size_t capacity = static_cast<std::size_t>(std::max<VstInt32>(blockSize, 1)) + kGuardSamples;
    std::vector<Sample> in[2] = {std::vector<Sample>(capacity), std::vector<Sample>(capacity)};
    std::vector<Sample> out[2] = {std::vector<Sample>(capacity), std::vector<Sample>(capacity)};

    if (blockSize == 0) {
        // A call of no frames reads and writes nothing.
        for (auto* channel : {&in[0], &in[1], &out[0], &out[1]}) std::fill(channel->begin(), channel->end(), guardValue<Sample>());
        Sample* inputs[2] = {in[0].data(), in[1].data()};
        Sample* outputs[2] = {out[0].data(), out[1].data()};
        for (int call = 0; call < 3; ++call) process(effect, inputs, outputs, 0);
        for (auto* channel : {&in[0], &in[1], &out[0], &out[1]}) {
            const auto untouched = std::count_if(channel->begin(), channel->end(), [](Sample s) { return holdsGuard(s); });
            if (static_cast<std::size_t>(untouched) != channel->size()) {
                report.overruns += channel->size() - static_cast<std::size_t>(untouched);
                noteProblem(report, (std::string("a call of 0 frames wrote samples: ") + where).c_str());
            }
        }
        return;
    }

    // The stream: ordinary blocks, then the burst stretch.
    const std::size_t block = static_cast<std::size_t>(blockSize);
    const std::size_t ordinaryBlocks = std::max<std::size_t>(quick ? 2 : 6, (quick ? 300 : 1200) / block);
    const std::size_t ordinaryFrames = ordinaryBlocks * block;
    const std::size_t totalFrames = ordinaryFrames + kBurstStretch;
    std::vector<Sample> source[2] = {std::vector<Sample>(totalFrames), std::vector<Sample>(totalFrames)};
    fillOrdinary(source[0], totalFrames, random, 4.0);
    fillOrdinary(source[1], totalFrames, random, 4.0);
    const std::size_t burstStart = ordinaryFrames + kBurstOffset;
    for (std::size_t i = 0; i < kBurstLength; ++i) source[0][burstStart + i] = std::numeric_limits<Sample>::quiet_NaN();

    std::size_t blockIndex = 0;
    for (std::size_t start = 0; start < totalFrames; start += block, ++blockIndex) {
        const std::size_t frames = std::min(block, totalFrames - start);
        effect.setParameter(0, start >= ordinaryFrames ? 1.0f : kAsymSweep[blockIndex % std::size(kAsymSweep)]);
        for (int c = 0; c < 2; ++c) {
            std::fill(in[c].begin(), in[c].end(), guardValue<Sample>());
            std::fill(out[c].begin(), out[c].end(), guardValue<Sample>());
            std::copy_n(source[c].begin() + static_cast<std::ptrdiff_t>(start), frames, in[c].begin());
        }
        Sample* inputs[2] = {in[0].data(), in[1].data()};
        Sample* outputs[2] = {out[0].data(), out[1].data()};
        if (layout == Layout::inPlace) {
            outputs[0] = in[0].data();
            outputs[1] = in[1].data();
        } else if (layout == Layout::crossed) {
            outputs[0] = in[1].data();
            outputs[1] = in[0].data();
        }
        process(effect, inputs, outputs, static_cast<VstInt32>(frames));
        report.frames += frames;
        for (int c = 0; c < 2; ++c) {
            const Sample* result = outputs[c];
            for (std::size_t i = 0; i < frames; ++i) {
                const Sample value = result[i];
                const std::size_t at = start + i;
                const bool inBurst = c == 0 && at >= burstStart && at < burstStart + kBurstLength + kNaNTail;
                if (!std::isfinite(value) && !inBurst) {
                    const bool afterBurst = c == 0 && at >= burstStart + kBurstLength + kNaNTail;
                    ++(afterBurst ? report.lastingNaN : report.nonFinite);
                    noteProblem(report, (std::string(afterBurst ? "NaN lasted past the burst: " : "non-finite output: ") + where).c_str());
                } else if (isSubnormal(value)) {
                    ++report.subnormal;
                    noteProblem(report, (std::string("subnormal output: ") + where).c_str());
                }
            }
            // Past the frame count every buffer still holds the guard.
            for (const auto* channel : {&in[c], &out[c]}) {
                for (std::size_t i = frames; i < channel->size(); ++i) {
                    if (!holdsGuard((*channel)[i])) {
                        ++report.overruns;
                        noteProblem(report, (std::string("written past the frame count: ") + where).c_str());
                    }
                }
            }
        }
    }
    effect.dispatch(effMainsChanged, 0, 0);
}

CaseResult runGridCase(CheckContext& context) {
    const GridReport report = runProcessingGrid(*context.library, context.quick);
    char figures[512];
    std::snprintf(figures, sizeof figures,
                  "%llu combinations, %llu frames; non-finite %llu, subnormal %llu, past the frame count %llu, "
                  "lasting NaN %llu%s%s",
                  static_cast<unsigned long long>(report.combinations), static_cast<unsigned long long>(report.frames),
                  static_cast<unsigned long long>(report.nonFinite), static_cast<unsigned long long>(report.subnormal),
                  static_cast<unsigned long long>(report.overruns), static_cast<unsigned long long>(report.lastingNaN),
                  report.firstProblem.empty() ? "" : "; first: ", report.firstProblem.c_str());
    const bool clean = report.nonFinite == 0 && report.subnormal == 0 && report.overruns == 0 && report.lastingNaN == 0;
    return passIf(clean && report.combinations > 0, figures);
}

const CaseRegistration registration{CheckCase{
    "processing-grid",
    "every sample rate x block size x precision x buffer layout: finite, normal, bounded output; NaN bursts clear",
    runGridCase}};

}  // namespace

GridReport runProcessingGrid(const PluginLibrary& library, bool quick) {
    GridReport report;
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
