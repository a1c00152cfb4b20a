/*
 * Drives an effect over a whole audio stream: it reads a chunk of stereo frames, cuts it into
 * blocks, settles Asym at the start of each block, processes the block, then writes the chunk. One
 * template serves both sample types, picked from the requested precision at the entry point. Frame
 * and block counts run on across chunks, so parameter timing follows the position in the stream.
 */
#include "render_loop.h"

#include <algorithm>
#include <vector>

#include "audio_reader.h"
#include "audio_writer.h"
#include "render_error.h"

namespace tavelmorine::render {
namespace {

// The sample type of the pointers picks the overload, so the block loop is written once for both
// precisions.
void process(StereoProcessor& processor, const float* const* in, float* const* out, int frames) {
    processor.processFloat(in, out, frames);
}
void process(StereoProcessor& processor, const double* const* in, double* const* out, int frames) {
    processor.processDouble(in, out, frames);
}

// Files are read and written in chunks of whole blocks: with small blocks,
// one read and one write per block would spend the time in system calls.
constexpr std::size_t kChunkFrames = 16384;

template <typename Sample>
std::int64_t renderBlocks(AudioReader& reader, AudioWriter& writer, StereoProcessor& processor,
                          const RenderSettings& settings, const RenderHooks& hooks) {
    const std::size_t block = static_cast<std::size_t>(settings.blockFrames);
    // Rounded up to whole blocks, so the end of a full chunk never splits one: 1000-frame blocks
    // give 17 * 1000 = 17000 frames, and a block above 16384 is a chunk by itself.
    const std::size_t chunk = block * ((kChunkFrames + block - 1) / block);
    std::vector<Sample> inLeft(chunk), inRight(chunk), outLeft(chunk), outRight(chunk);
    const double sampleRate = reader.info().sampleRate;

    processor.prepare(sampleRate, settings.blockFrames);
    // The value last sent to the effect; empty while its own default still applies, so the first
    // automation value is then sent whatever it is.
    std::optional<float> currentAsym;
    if (settings.asym) {
        processor.setAsym(*settings.asym);
        currentAsym = settings.asym;
    }

    std::size_t nextChange = 0;
    std::int64_t blockIndex = 0;
    std::int64_t done = 0;
    for (;;) {
        // Asked once per chunk, before reading; the exception skips the rest of the stream.
        if (hooks.cancelled && hooks.cancelled()) throw RenderError("interrupted; nothing was written");
        const std::size_t frames = reader.read(inLeft.data(), inRight.data(), chunk);
        if (frames == 0) break;
        for (std::size_t offset = 0; offset < frames; offset += block, ++blockIndex) {
            // Several changes may be due at one block: all are sent in order and the last one
            // holds. This relies on the list being sorted.
            while (nextChange < settings.changes.size() && settings.changes[nextChange].block <= blockIndex) {
                processor.setAsym(settings.changes[nextChange].asym);
                currentAsym = settings.changes[nextChange].asym;
                ++nextChange;
            }
            // Comes after the listed changes, so automation wins where both apply. Time counts
            // from the stream's start: at 48000 Hz, offset 512 after 16384 finished frames is
            // 16896 / 48000 = 0.352 s.
            if (settings.automation) {
                // A host sends a parameter change only when the value moves.
                const double seconds = static_cast<double>(done + static_cast<std::int64_t>(offset)) / sampleRate;
                const float asym = settings.automation->valueAt(seconds);
                if (!currentAsym || *currentAsym != asym) {
                    processor.setAsym(asym);
                    currentAsym = asym;
                }
            }
            const Sample* inputs[2] = {inLeft.data() + offset, inRight.data() + offset};
            Sample* outputs[2] = {outLeft.data() + offset, outRight.data() + offset};
            // The last block of a chunk may be short: 1000 frames in blocks of 512 are processed
            // as 512 and 488.
            const std::size_t count = std::min(block, frames - offset);
            process(processor, inputs, outputs, static_cast<int>(count));
        }
        writer.write(outLeft.data(), outRight.data(), frames);
        done += static_cast<std::int64_t>(frames);
        if (hooks.progress) hooks.progress(done);
    }
    return done;
}

}  // namespace

std::int64_t renderStream(AudioReader& reader, AudioWriter& writer, StereoProcessor& processor,
                          const RenderSettings& settings, const RenderHooks& hooks) {
    // Must come first: renderBlocks divides by the block size, and a negative one would turn huge
    // as std::size_t.
    if (settings.blockFrames < 1) throw RenderError("block size must be at least 1 frame");
    if (settings.precision == Precision::float64) return renderBlocks<double>(reader, writer, processor, settings, hooks);
    return renderBlocks<float>(reader, writer, processor, settings, hooks);
}

}  // namespace tavelmorine::render
