#include "render_loop.h"

#include <vector>

#include "audio_reader.h"
#include "audio_writer.h"
#include "render_error.h"

namespace tavelmorine::render {
namespace {

void process(StereoProcessor& processor, const float* const* in, float* const* out, int frames) {
    processor.processFloat(in, out, frames);
}
void process(StereoProcessor& processor, const double* const* in, double* const* out, int frames) {
    processor.processDouble(in, out, frames);
}

template <typename Sample>
std::int64_t renderBlocks(AudioReader& reader, AudioWriter& writer, StereoProcessor& processor,
                          const RenderSettings& settings, const RenderHooks& hooks) {
    const std::size_t block = static_cast<std::size_t>(settings.blockFrames);
    std::vector<Sample> inLeft(block), inRight(block), outLeft(block), outRight(block);
    const Sample* inputs[2] = {inLeft.data(), inRight.data()};
    Sample* outputs[2] = {outLeft.data(), outRight.data()};
    const double sampleRate = reader.info().sampleRate;

    processor.prepare(sampleRate, settings.blockFrames);
    std::optional<float> currentAsym;
    if (settings.asym) {
        processor.setAsym(*settings.asym);
        currentAsym = settings.asym;
    }

    std::int64_t done = 0;
    for (;;) {
        if (hooks.cancelled && hooks.cancelled()) throw RenderError("interrupted; nothing was written");
        const std::size_t frames = reader.read(inLeft.data(), inRight.data(), block);
        if (frames == 0) break;
        if (settings.automation) {
            // A host sends a parameter change only when the value moves.
            const float asym = settings.automation->valueAt(static_cast<double>(done) / sampleRate);
            if (!currentAsym || *currentAsym != asym) {
                processor.setAsym(asym);
                currentAsym = asym;
            }
        }
        process(processor, inputs, outputs, static_cast<int>(frames));
        writer.write(outLeft.data(), outRight.data(), frames);
        done += static_cast<std::int64_t>(frames);
        if (hooks.progress) hooks.progress(done);
    }
    return done;
}

}  // namespace

std::int64_t renderStream(AudioReader& reader, AudioWriter& writer, StereoProcessor& processor,
                          const RenderSettings& settings, const RenderHooks& hooks) {
    if (settings.blockFrames < 1) throw RenderError("block size must be at least 1 frame");
    if (settings.precision == Precision::float64) return renderBlocks<double>(reader, writer, processor, settings, hooks);
    return renderBlocks<float>(reader, writer, processor, settings, hooks);
}

}  // namespace tavelmorine::render
