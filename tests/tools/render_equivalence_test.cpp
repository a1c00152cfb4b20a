// A file rendered through the render command's processor equals the signal
// core run directly on the same samples with the same seeds, bit for bit.
#include <cmath>
#include <sstream>

#include "audio_test_files.h"
#include "bits.h"
#include "core/noise.h"
#include "core/stereo_block.h"
#include "core_processor.h"
#include "run_render.h"

namespace tavelmorine::test {
namespace {

using render::CoreStereoProcessor;
using render::Precision;
using render::RenderRequest;

// A fixed rand stand-in, restarted for every instance, so the render and the
// direct run draw the same seeds.
int gDraws = 0;
// Successive draws give 1000, 8919, 16838 and so on: different for each call, so a swapped or
// skipped draw changes the seeds and shows up in the comparison.
int countingDraw() { return 1000 + 7919 * gDraws++; }

// The counter restarts inside the lambda, which runs when the render asks for its processor, and
// before the constructor, so whatever the instance draws starts again at 1000.
render::ProcessorFactory coreFactory() {
    return [](const RenderRequest&) {
        gDraws = 0;
        return std::make_unique<CoreStereoProcessor>(&countingDraw);
    };
}

// Both channels draw from one counter, so the order counts: left must be seeded before right, as
// in the processor. The other way round each channel would get the other's noise and no comparison
// would hold.
void seedLikeTheEffect(ChannelState& left, ChannelState& right) {
    gDraws = 0;
    seedNoise(left, &countingDraw);
    seedNoise(right, &countingDraw);
}

// Music-like content plus what stresses the core: digital silence (the
// guard), tiny values, full scale and beyond.
std::vector<float> testSignal(int channels, int frames, int sampleRate) {
    // Interleaved, one value per channel and frame. The first channel carries 220 Hz and the
    // second 330 Hz, so swapped channels cannot compare equal.
    std::vector<float> samples;
    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        for (int c = 0; c < channels; ++c) {
            double value = 0.6 * std::sin(2.0 * M_PI * (220.0 + 110.0 * c) * t) + 0.2 * std::sin(2.0 * M_PI * 3150.0 * t);
            // The special stretches sit at fixed frames, so a signal must be longer than 1600
            // frames to include them all. The tones sum to at most 0.8, and the last stretch
            // raises that limit to 0.8 * 1.9 = 1.52, above full scale. The tiny values have
            // opposite signs in the two channels.
            if (i >= 700 && i < 900) value = 0.0;
            if (i >= 900 && i < 950) value = 1e-30 * (c ? -1 : 1);
            if (i >= 1500 && i < 1600) value *= 1.9;
            samples.push_back(static_cast<float>(value));
        }
    }
    return samples;
}

// The expected output: the whole file through the core in one call.
struct Planar {
    std::vector<float> left, right;
};
// Takes the samples as read back from the input file, not as generated, so whatever the file
// format rounded is the same on both sides of the comparison. The render works in blocks and this
// in a single call, so equality also shows that the block size leaves no trace.
Planar coreFloat(const AudioData& input, float asym) {
    const std::size_t frames = static_cast<std::size_t>(input.frames());
    // `out` is copied while `in` still holds only zeros; the copy just gives it the right length.
    Planar in{std::vector<float>(frames), std::vector<float>(frames)}, out = in;
    for (std::size_t i = 0; i < frames; ++i) {
        in.left[i] = input.samples[i * input.channels];
        // For stereo this is index 2 * i + 1. For mono, channels - 1 is 0, so the right side reads
        // the same sample as the left, which is how a mono file must feed both inputs.
        in.right[i] = input.samples[i * input.channels + (input.channels - 1)];
    }
    ChannelState left, right;
    seedLikeTheEffect(left, right);
    const float* inputs[2] = {in.left.data(), in.right.data()};
    float* outputs[2] = {out.left.data(), out.right.data()};
    processStereoFloat(inputs, outputs, static_cast<std::int32_t>(frames), asym, left, right);
    return out;
}

// The counterpart of coreFloat for 64-bit processing: it starts from the file's samples as doubles
// and interleaves the result, so that it can be compared index by index with what the output file
// holds.
std::vector<double> coreDoubleInterleaved(const AudioData& input, float asym) {
    const std::size_t frames = static_cast<std::size_t>(input.frames());
    std::vector<double> inL(frames), inR(frames), outL(frames), outR(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        inL[i] = input.doubles[i * input.channels];
        inR[i] = input.doubles[i * input.channels + (input.channels - 1)];
    }
    ChannelState left, right;
    seedLikeTheEffect(left, right);
    const double* inputs[2] = {inL.data(), inR.data()};
    double* outputs[2] = {outL.data(), outR.data()};
    processStereoDouble(inputs, outputs, static_cast<std::int32_t>(frames), asym, left, right);
    std::vector<double> interleaved;
    for (std::size_t i = 0; i < frames; ++i) {
        interleaved.push_back(outL[i]);
        interleaved.push_back(outR[i]);
    }
    return interleaved;
}

// ASSERT_EQ needs a function returning void, and its failure ends only this helper, not the test
// that called it.
void renderOrFail(const RenderRequest& request) {
    std::ostringstream messages;
    ASSERT_EQ(0, render::runRender(request, coreFactory(), "test", messages)) << messages.str();
}

// The plug-in path is only a label here, since coreFactory ignores the request and builds the core
// itself.
RenderRequest requestFor(const TempDirectory& dir, const std::string& input, float asym, int block) {
    RenderRequest request;
    request.pluginPath = "core";
    request.inputPath = dir.file(input);
    request.outputPath = dir.file("out.wav");
    request.asym = asym;
    request.blockFrames = block;
    return request;
}

// What a request without a format must give for a .wav name: 32-bit float, and two channels even
// when the input is mono.
void expectStereoFloatWav(const AudioData& output, const AudioData& input) {
    EXPECT_EQ(2, output.channels);
    EXPECT_EQ(input.sampleRate, output.sampleRate);
    EXPECT_EQ(input.frames(), output.frames());
    EXPECT_EQ(SF_FORMAT_WAV | SF_FORMAT_FLOAT, output.format);
}

// Interleaved as the file holds them (an even sample is left, an odd one right).
::testing::AssertionResult samePlanar(const Planar& expected, const AudioData& output) {
    std::vector<float> interleaved;
    for (std::size_t i = 0; i < expected.left.size(); ++i) {
        interleaved.push_back(expected.left[i]);
        interleaved.push_back(expected.right[i]);
    }
    return sameSamples(interleaved, output.samples);
}

// The default of 3001 frames reaches past the loud stretch at 1500 to 1600 and leaves a short last
// block for most sizes: blocks of 512 end with 441 frames, blocks of 7 with 5. A block of 4096 is
// never filled at all.
struct FloatCase {
    const char* name;
    int channels;
    int format;
    int sampleRate;
    float asym;
    int block;
    int frames = 3001;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FloatCase& c, std::ostream* out) { *out << c.name; }


class RenderEqualsCore : public ::testing::TestWithParam<FloatCase> {};

// The generated signal is written, read back and only then used for the expectation, so both runs
// see the samples the file holds.
TEST_P(RenderEqualsCore, FloatPathBitIdentical) {
    const FloatCase& c = GetParam();
    TempDirectory dir;
    writeAudio(dir.file("in.wav"), c.channels, c.sampleRate, c.format, testSignal(c.channels, c.frames, c.sampleRate));
    const AudioData input = readAudio(dir.file("in.wav"));

    renderOrFail(requestFor(dir, "in.wav", c.asym, c.block));
    const AudioData output = readAudio(dir.file("out.wav"));

    expectStereoFloatWav(output, input);
    EXPECT_TRUE(samePlanar(coreFloat(input, c.asym), output));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, RenderEqualsCore,
    ::testing::Values(FloatCase{"StereoFloat44k", 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, 1.0f, 512},
                      FloatCase{"StereoPcm24At96k", 2, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 96000, 0.25f, 7},
                      FloatCase{"StereoPcm16Centre", 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 0.5f, 4096},
                      FloatCase{"MonoFeedsBoth", 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 0.0f, 100},
                      FloatCase{"AiffPcm32", 2, SF_FORMAT_AIFF | SF_FORMAT_PCM_32, 32000, 0.75f, 1},
                      FloatCase{"FlacMono", 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 48000, 0.9f, 333},
                      FloatCase{"ManyChunksOddBlock", 2, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000, 1.0f, 1000, 50001}),
    [](const ::testing::TestParamInfo<FloatCase>& param) { return std::string(param.param.name); });

// Renders twice from one expectation: first into a 64-bit file, which must hold the core's doubles
// unchanged, then into the default 32-bit one. The factory restarts the draws for each render, so
// the second run gives the same doubles as the first.
TEST(RenderEqualsCore, DoublePathBitIdentical) {
    TempDirectory dir;
    writeAudio(dir.file("in.wav"), 2, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_24, testSignal(2, 2000, 48000));
    const AudioData input = readAudio(dir.file("in.wav"));
    const std::vector<double> expected = coreDoubleInterleaved(input, 1.0f);

    RenderRequest request = requestFor(dir, "in.wav", 1.0f, 256);
    request.precision = Precision::float64;
    request.format.encoding = audio_file::SampleEncoding::float64;
    renderOrFail(request);
    const AudioData whole = readAudio(dir.file("out.wav"));
    EXPECT_EQ(SF_FORMAT_WAV | SF_FORMAT_DOUBLE, whole.format);
    ASSERT_EQ(expected.size(), whole.doubles.size());
    for (std::size_t i = 0; i < expected.size(); ++i) ASSERT_TRUE(sameBits(expected[i], whole.doubles[i])) << i;

    // Default output: the same results, each rounded once to float.
    request.format.encoding.reset();
    // The precision is still float64, so only the file's encoding differs from the first render.
    renderOrFail(request);
    const AudioData rounded = readAudio(dir.file("out.wav"));
    expectStereoFloatWav(rounded, input);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(sameBits(static_cast<float>(expected[i]), rounded.samples[i])) << i;
    }
}

TEST(RenderAutomation, ChangesLandOnBlockBoundaries) {
    // 8 kHz, blocks of 100 frames: block k starts at k * 12.5 ms.
    TempDirectory dir;
    writeAudio(dir.file("in.wav"), 2, 8000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, testSignal(2, 1000, 8000));
    writeText(dir.file("lane.txt"),
              "# hold, ramp, hold, then a jump in the middle of block 6\n"
              "0      0.25\n"
              "0.025  0.25\n"
              "\n"
              "0.075  0.75   # ramp from 25 ms to 75 ms\n"
              "0.08   0.75\n"
              "0.08   0.0\n");
    // The lane replaces the fixed Asym, so the value that requestFor put in must be cleared first.
    RenderRequest request = requestFor(dir, "in.wav", 0.0f, 100);
    request.asym.reset();
    request.automationPath = dir.file("lane.txt");
    renderOrFail(request);

    // Each block at the lane's value at its first frame; the jump at 80 ms
    // (frame 640) waits for block 7.
    const float blockAsym[10] = {0.25f, 0.25f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.0f, 0.0f, 0.0f};
    const AudioData input = readAudio(dir.file("in.wav"));
    ChannelState left, right;
    seedLikeTheEffect(left, right);
    Planar expected{std::vector<float>(1000), std::vector<float>(1000)};
    std::vector<float> inL(1000), inR(1000);
    for (std::size_t i = 0; i < 1000; ++i) {
        inL[i] = input.samples[2 * i];
        inR[i] = input.samples[2 * i + 1];
    }
    // Block 3 starts at 37.5 ms, a quarter of the way up the ramp from 25 to 75 ms: 0.25 + 0.5 / 4
    // = 0.375. Block 7 starts at 87.5 ms, the first start after the jump. The channel states carry
    // over from call to call; fresh ones would restart the noise at each block.
    for (int k = 0; k < 10; ++k) {
        const float* inputs[2] = {inL.data() + 100 * k, inR.data() + 100 * k};
        float* outputs[2] = {expected.left.data() + 100 * k, expected.right.data() + 100 * k};
        processStereoFloat(inputs, outputs, 100, blockAsym[k], left, right);
    }
    const AudioData output = readAudio(dir.file("out.wav"));
    ASSERT_EQ(1000, output.frames());
    EXPECT_TRUE(samePlanar(expected, output));
}

TEST(RenderDepth, SixteenBitAtCentreGivesTheInputBack) {
    // At Asym 0.5 the effect changes nothing above its dither, so a 16-bit
    // file rendered to 16 bits must come back sample for sample.
    TempDirectory dir;
    writeAudio(dir.file("in.wav"), 2, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, testSignal(2, 4000, 44100));
    RenderRequest request = requestFor(dir, "in.wav", 0.5f, 512);
    request.format.encoding = audio_file::SampleEncoding::pcm16;
    std::ostringstream messages;
    ASSERT_EQ(0, render::runRender(request, coreFactory(), "test", messages)) << messages.str();
    EXPECT_NE(std::string::npos, messages.str().find("16-bit output")) << messages.str();

    // The comparison is with the file as read back, so what 16 bits could not hold of the
    // generated signal was already lost before the render.
    const AudioData input = readAudio(dir.file("in.wav"));
    const AudioData output = readAudio(dir.file("out.wav"));
    EXPECT_EQ(SF_FORMAT_WAV | SF_FORMAT_PCM_16, output.format);
    ASSERT_EQ(input.samples.size(), output.samples.size());
    for (std::size_t i = 0; i < input.samples.size(); ++i) ASSERT_TRUE(sameBits(input.samples[i], output.samples[i])) << i;
}

}  // namespace
}  // namespace tavelmorine::test
