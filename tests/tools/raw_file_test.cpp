// Headerless raw files: interleaved little-endian floats of the precision
// the caller names, read back bit for bit, and refused when they cannot be
// what they claim.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "audio_backend.h"
#include "audio_file_error.h"
#include "audio_reader.h"
#include "audio_test_files.h"
#include "audio_writer.h"
#include "bits.h"

namespace tavelmorine::test {
namespace {

using audio_file::AudioFileError;
using audio_file::AudioFormat;
using audio_file::Container;
using audio_file::SampleEncoding;

template <typename Sample>
struct Planar {
    std::vector<Sample> left, right;
};

// What a raw file must hold bit for bit: finite values of every size, the
// smallest subnormal, signed zeros, infinities and a NaN with a payload.
template <typename Sample>
Planar<Sample> specialValues() {
    using Limits = std::numeric_limits<Sample>;
    Planar<Sample> signal;
    signal.left = {Sample(0.5), Sample(-0.0), Limits::denorm_min(), Limits::infinity(), Sample(1) / Sample(3)};
    signal.right = {Sample(-1.25), Limits::max(), -Limits::infinity(), Limits::lowest(), Sample(1e-30)};
    Sample nan = Limits::quiet_NaN();
    unsigned char bytes[sizeof(Sample)];
    std::memcpy(bytes, &nan, sizeof nan);
    bytes[0] ^= 0x5A;  // a payload, which must survive
    std::memcpy(&nan, bytes, sizeof nan);
    signal.right[2] = nan;
    return signal;
}

template <typename Sample>
void writeRaw(const std::string& path, const Planar<Sample>& signal, SampleEncoding encoding) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    audio_file::AudioWriter writer(fd, path, AudioFormat{Container::raw, encoding}, 48000);
    writer.write(signal.left.data(), signal.right.data(), signal.left.size());
    writer.close();
    ::close(fd);
}

template <typename Sample>
void expectRoundTrip(SampleEncoding encoding) {
    TempDirectory dir;
    const std::string path = dir.file("signal.raw");
    const Planar<Sample> signal = specialValues<Sample>();
    writeRaw(path, signal, encoding);

    // The layout, independently of our reader: L0 R0 L1 R1 ... as stored in memory.
    std::vector<Sample> interleaved;
    for (std::size_t i = 0; i < signal.left.size(); ++i)
        interleaved.insert(interleaved.end(), {signal.left[i], signal.right[i]});
    const std::string bytes = fileBytes(path);
    ASSERT_EQ(bytes.size(), interleaved.size() * sizeof(Sample));
    EXPECT_EQ(0, std::memcmp(bytes.data(), interleaved.data(), bytes.size()));

    audio_file::AudioReader reader(path, {.rawEncoding = encoding});
    EXPECT_EQ(reader.info().channels, 2);
    EXPECT_EQ(reader.info().sampleRate, audio_file::kRawSampleRate);
    EXPECT_EQ(reader.info().frames, static_cast<std::int64_t>(signal.left.size()));
    Planar<Sample> back;
    back.left.resize(8);
    back.right.resize(8);
    ASSERT_EQ(reader.read(back.left.data(), back.right.data(), 8), signal.left.size());
    EXPECT_EQ(reader.read(back.left.data(), back.right.data(), 8), 0u);
    for (std::size_t i = 0; i < signal.left.size(); ++i) {
        EXPECT_EQ(bitsOf(back.left[i]), bitsOf(signal.left[i])) << "left " << i;
        EXPECT_EQ(bitsOf(back.right[i]), bitsOf(signal.right[i])) << "right " << i;
    }
}

TEST(RawFile, FloatSamplesRoundTripBitForBit) { expectRoundTrip<float>(SampleEncoding::float32); }
TEST(RawFile, DoubleSamplesRoundTripBitForBit) { expectRoundTrip<double>(SampleEncoding::float64); }

TEST(RawFile, DoublesReadAsFloatAreRoundedOnce) {
    TempDirectory dir;
    const std::string path = dir.file("doubles.raw");
    const Planar<double> signal{{0.1, 1.0 / 3.0}, {-2.0 / 7.0, 1e-40}};
    writeRaw(path, signal, SampleEncoding::float64);
    audio_file::AudioReader reader(path, {.rawEncoding = SampleEncoding::float64});
    float left[2];
    float right[2];
    ASSERT_EQ(reader.read(left, right, 2), 2u);
    EXPECT_EQ(bitsOf(left[0]), bitsOf(0.1f));
    EXPECT_EQ(bitsOf(left[1]), bitsOf(static_cast<float>(1.0 / 3.0)));
    EXPECT_EQ(bitsOf(right[0]), bitsOf(static_cast<float>(-2.0 / 7.0)));
    EXPECT_EQ(bitsOf(right[1]), bitsOf(static_cast<float>(1e-40)));
}

TEST(RawFile, ASizeThatIsNoWholeFrameIsRefused) {
    TempDirectory dir;
    const std::string path = dir.file("cut.raw");
    writeText(path, std::string(24, '\0'));  // three frames of 32-bit stereo, a frame and a half of 64-bit
    try {
        audio_file::AudioReader reader(path, {.rawEncoding = SampleEncoding::float64});
        FAIL() << "accepted 12 bytes as 64-bit stereo";
    } catch (const AudioFileError& error) {
        EXPECT_NE(std::string(error.what()).find(path + " is not raw stereo 64-bit float audio"), std::string::npos)
            << error.what();
    }
    EXPECT_NO_THROW(audio_file::AudioReader(path, {.rawEncoding = SampleEncoding::float32}));
}

// A raw name is only headerless to a caller that expects it; to anyone else
// it is an encoded file like any other, and this one is none.
TEST(RawFile, IsChosenOnlyOnPurpose) {
    TempDirectory dir;
    const std::string path = dir.file("signal.raw");
    writeRaw(path, specialValues<float>(), SampleEncoding::float32);
    try {
        audio_file::AudioReader reader(path);
        FAIL() << "read headerless samples without being asked to";
    } catch (const AudioFileError& error) {
        EXPECT_NE(std::string(error.what()).find("not an audio file this tool can read"), std::string::npos)
            << error.what();
    }
    EXPECT_FALSE(audio_file::containerFromExtension(path));
}

TEST(RawFile, HoldsFloatsOnly) {
    for (const SampleEncoding encoding : {SampleEncoding::pcm16, SampleEncoding::pcm24, SampleEncoding::vorbis}) {
        EXPECT_THROW(audio_file::requireWritableFormat({Container::raw, encoding}, "out.raw", 44100), AudioFileError);
    }
    EXPECT_NO_THROW(audio_file::requireWritableFormat({Container::raw, SampleEncoding::float64}, "out.raw", 44100));
}

}  // namespace
}  // namespace tavelmorine::test
