// Parameter changes by block number: each is sent, in the order given,
// before the block it names, across the loop's chunks of whole blocks, and
// none after the last block.
#include <utility>
#include <vector>

#include "audio_reader.h"
#include "audio_test_files.h"
#include "render_loop.h"
#include "run_render.h"
#include "stereo_processor.h"

namespace tavelmorine::test {
namespace {

// Notes every value it is sent with the number of the block it lands before.
class RecordingProcessor final : public render::StereoProcessor {
public:
    void setAsym(float asym) override { sent.emplace_back(blocks, asym); }
    void processFloat(const float* const*, float* const* outputs, int frames) override {
        for (int i = 0; i < frames; ++i) outputs[0][i] = outputs[1][i] = 0.0f;
        ++blocks;
    }
    void processDouble(const double* const*, double* const* outputs, int frames) override {
        for (int i = 0; i < frames; ++i) outputs[0][i] = outputs[1][i] = 0.0;
        ++blocks;
    }

    std::vector<std::pair<int, float>> sent;
    int blocks = 0;
};

TEST(RenderLoop, BlockChangesLandBeforeTheirBlocksAsGiven) {
    TempDirectory dir;
    // 40 blocks of 1000 frames, the last one short; the loop reads 17 blocks a chunk.
    writeAudio(dir.file("in.wav"), 2, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, std::vector<float>(2 * 39500, 0.25f));
    const render::AsymChange changes[] = {
        {0, 0.2f}, {0, 0.3f}, {5, 1.5f}, {5, 1.5f}, {17, -0.5f}, {39, 0.9f}, {40, 0.1f}, {1000, 0.7f},
    };
    for (const render::Precision precision : {render::Precision::float32, render::Precision::float64}) {
        audio_file::AudioReader reader(dir.file("in.wav"));
        RecordingProcessor processor;
        render::RenderSettings settings;
        settings.blockFrames = 1000;
        settings.precision = precision;
        settings.changes = changes;
        const render::RenderedFile rendered = render::renderToFile(
            reader, dir.file("out.wav"), {audio_file::Container::wav, audio_file::SampleEncoding::float32}, processor,
            settings);
        EXPECT_EQ(rendered.frames, 39500);
        EXPECT_EQ(processor.blocks, 40);
        // Repeats are sent again: a developer's run may mean them.
        const std::vector<std::pair<int, float>> expected = {{0, 0.2f}, {0, 0.3f},   {5, 1.5f},
                                                             {5, 1.5f}, {17, -0.5f}, {39, 0.9f}};
        EXPECT_EQ(processor.sent, expected);
    }
}

}  // namespace
}  // namespace tavelmorine::test
