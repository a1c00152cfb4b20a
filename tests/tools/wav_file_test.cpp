// Our own WAV reader and writer (what the Windows hosts use) against
// libsndfile on the same files: the reader gives libsndfile's samples bit for
// bit, and libsndfile reads what the writer wrote.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "audio_file_error.h"
#include "audio_test_files.h"
#include "bits.h"
#include "wav_file.h"

namespace tavelmorine::test {
namespace {

using audio_file::SampleEncoding;
using audio_file::WavReader;
using audio_file::WavWriter;

// Every kind of sample a render meets: a sine, full scale and beyond, the
// smallest steps, silence, and for float files a NaN and infinities.
std::vector<double> material(int channels, int frames, bool withSpecials) {
    // The samples are interleaved frame by frame. The special values below go by frame number and
    // replace the sine, so frames 5, 102, 199 and so on are full scale in each channel.
    std::vector<double> samples;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            double value = 0.7 * std::sin(0.013 * i + c) + 0.25 * std::sin(0.31 * i);
            if (i % 97 == 5) value = 1.0;
            if (i % 97 == 6) value = -1.0;
            if (i % 97 == 7) value = 1.3;
            if (i % 97 == 8) value = -1.7;
            // A few steps of a 32-bit file, whose step is 2^-31. In 16 bits the same values are
            // 5/65536 and -3/65536 of a step and round to zero, the negative one to -0.0, which
            // the + 0.0 in expectedValue turns into plain zero.
            if (i % 97 == 9) value = std::ldexp(1.0, -31) * (c ? -3 : 5);
            if (i % 97 == 10) value = 0.0;
            // 1e-40 is an ordinary double but a subnormal float, so a float path that flushed
            // subnormals to zero would show here.
            if (i % 97 == 11) value = 1e-40;
            samples.push_back(value);
        }
    }
    // These are positions in the interleaved list, not frame numbers: in stereo 20 and 21 are the
    // two channels of frame 10 and 22 is the first of frame 11, in mono they are frames 20 to 22.
    // More than 40 frames keeps all three in range whatever the channel count.
    if (withSpecials && frames > 40) {
        samples[20] = std::numeric_limits<double>::quiet_NaN();
        samples[21] = std::numeric_limits<double>::infinity();
        samples[22] = -std::numeric_limits<double>::infinity();
    }
    return samples;
}

void writeWithLibsndfile(const std::string& path, int channels, int format, const std::vector<double>& samples) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = 44100;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // An ASSERT in a helper leaves only the helper, so after a failed open the calling test still
    // goes on to read the file.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // The material reaches 1.3 and -1.7. With clipping on, libsndfile holds such values at full
    // scale in integer files instead of letting them wrap round.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    sf_writef_double(file, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    sf_close(file);
}

// Reads on from where the reader stands until a call gives no frames, so one reader serves one
// pass. The chunk counts frames but the buffer counts samples, and only got * channels of them are
// kept: after a short read the rest of the buffer still holds the previous chunk.
template <typename Sample>
std::vector<Sample> readAllWithOurs(WavReader& reader, std::size_t chunk) {
    std::vector<Sample> all;
    std::vector<Sample> part(chunk * static_cast<std::size_t>(reader.info().channels));
    while (const std::size_t got = reader.readFrames(part.data(), chunk)) {
        all.insert(all.end(), part.begin(), part.begin() + static_cast<std::ptrdiff_t>(got * reader.info().channels));
    }
    return all;
}

struct ReadCase {
    const char* name;
    int format;
    int channels;
};
// googletest finds this overload by the type's namespace and prints the case's name in its
// messages, not the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class WavReaderMatchesLibsndfile : public ::testing::TestWithParam<ReadCase> {};

TEST_P(WavReaderMatchesLibsndfile, SameSamplesAsFloatAndDouble) {
    const ReadCase& c = GetParam();
    TempDirectory dir;
    const std::string path = dir.file("in.wav");
    // Only float encodings can hold a NaN or infinity, so just these files get them. The mask
    // strips the container bits, so the RF64 and WAVEX cases are sorted by sample type as well.
    const bool isFloat = (c.format & SF_FORMAT_SUBMASK) == SF_FORMAT_FLOAT ||
                         (c.format & SF_FORMAT_SUBMASK) == SF_FORMAT_DOUBLE;
    // An odd frame count, so 24-bit mono and 8-bit files end on a pad byte.
    writeWithLibsndfile(path, c.channels, c.format, material(c.channels, 1001, isFloat));
    const AudioData expected = readAudio(path);

    // Each sample type gets a new reader, because reading uses one up. The 1001 frames are no
    // multiple of 300, so that pass ends on a part of 101 frames, while 1024 asks for more than
    // the file has at once.
    WavReader forFloat(path);
    EXPECT_EQ(forFloat.info().channels, c.channels);
    EXPECT_EQ(forFloat.info().sampleRate, 44100);
    EXPECT_EQ(forFloat.info().frames, 1001);
    EXPECT_TRUE(sameSamples(expected.samples, readAllWithOurs<float>(forFloat, 300)));
    WavReader forDouble(path);
    EXPECT_TRUE(sameSamples(expected.doubles, readAllWithOurs<double>(forDouble, 1024)));
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Encodings, WavReaderMatchesLibsndfile,
    ::testing::Values(ReadCase{"Pcm8Mono", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1},
                      ReadCase{"Pcm16Stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
                      ReadCase{"Pcm16Mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1},
                      ReadCase{"Pcm24Stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2},
                      ReadCase{"Pcm24Mono", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1},
                      ReadCase{"Pcm32Stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 2},
                      ReadCase{"Float32Stereo", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2},
                      ReadCase{"Float32Mono", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1},
                      ReadCase{"Float64Stereo", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 2},
                      ReadCase{"ExtensiblePcm24Stereo", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 2},
                      ReadCase{"ExtensibleFloatSixChannels", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 6},
                      ReadCase{"Rf64Pcm24Mono", SF_FORMAT_RF64 | SF_FORMAT_PCM_24, 1},
                      ReadCase{"Rf64FloatStereo", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, 2}),
    [](const ::testing::TestParamInfo<ReadCase>& param) { return std::string(param.param.name); });

// The encoding is what our writer is asked for, and the subtype is what libsndfile must then
// report for the file, joined with the container. The bits set the step size in expectedValue and
// also tell whether the material may hold a NaN and infinities.
struct WriteCase {
    const char* name;
    SampleEncoding encoding;
    int subtype;
    int bits;  // 0 for float
};
void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class WavWriterReadByLibsndfile : public ::testing::TestWithParam<WriteCase> {};

// The value a reader should find: floats as written (stored in the file's
// width), integers at the nearest step with everything beyond full scale
// clipped and NaN as silence.
double expectedValue(double written, const WriteCase& c) {
    if (c.encoding == SampleEncoding::float32) return static_cast<float>(written);
    if (c.encoding == SampleEncoding::float64) return written;
    if (std::isnan(written)) return 0.0;
    // For 16 bits top is 32768: 1.3 becomes 42598.4, is clipped to 32767 and comes back as
    // 32767/32768, while -1.7 is clipped to -32768 and comes back as exactly -1. The range is
    // lopsided, so 1.0 itself also comes back one step short.
    const double top = std::ldexp(1.0, c.bits - 1);
    // + 0.0: an integer has no negative zero.
    return (std::clamp(std::nearbyint(written * top), -top, top - 1.0) + 0.0) / top;
}

TEST_P(WavWriterReadByLibsndfile, SameSamplesBack) {
    const WriteCase& c = GetParam();
    TempDirectory dir;
    const std::string path = dir.file("out.wav");
    for (const bool rf64 : {false, true})
    for (const int channels : {1, 2}) {
        SCOPED_TRACE(rf64 ? "RF64" : "WAV");
        const bool isFloat = c.bits == 0;
        const std::vector<double> written = material(channels, 1001, isFloat);
        // All four passes write to the same path, so the truncation is what keeps an earlier,
        // longer file from leaving bytes behind the new one.
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        {
            // The descriptor belongs to the test, not to this block: the writer is finished and
            // destroyed first, then the descriptor is closed, and only then is the file read back.
            WavWriter writer(fd, path, c.encoding, 96000, channels, rf64);
            // Written in two pieces, as floats then as doubles.
            std::vector<float> head(written.begin(), written.begin() + 300 * channels);
            writer.writeFrames(head.data(), 300);
            writer.writeFrames(written.data() + 300 * channels, 701);
            writer.finish();
        }
        ::close(fd);
        const AudioData read = readAudio(path);
        EXPECT_EQ(read.channels, channels);
        EXPECT_EQ(read.sampleRate, 96000);
        EXPECT_EQ(read.format, (rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV) | c.subtype);
        // This has to stop the test on a mismatch, since the loop below indexes both lists by the
        // length of one.
        ASSERT_EQ(read.doubles.size(), written.size());
        for (std::size_t i = 0; i < written.size(); ++i) {
            // The first 300 frames went in as floats.
            const double source = i < 300u * channels ? static_cast<float>(written[i]) : written[i];
            // A plain == would fail on the NaN of the float cases and would let -0.0 pass for 0.0.
            ASSERT_TRUE(sameBits(expectedValue(source, c), read.doubles[i])) << c.name << " sample " << i;
        }
        // Our reader finds what libsndfile found.
        WavReader ours(path);
        EXPECT_EQ(1001, ours.info().frames);
        EXPECT_TRUE(sameSamples(read.doubles, readAllWithOurs<double>(ours, 256)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, WavWriterReadByLibsndfile,
    ::testing::Values(WriteCase{"Pcm16", SampleEncoding::pcm16, SF_FORMAT_PCM_16, 16},
                      WriteCase{"Pcm24", SampleEncoding::pcm24, SF_FORMAT_PCM_24, 24},
                      WriteCase{"Pcm32", SampleEncoding::pcm32, SF_FORMAT_PCM_32, 32},
                      WriteCase{"Float32", SampleEncoding::float32, SF_FORMAT_FLOAT, 0},
                      WriteCase{"Float64", SampleEncoding::float64, SF_FORMAT_DOUBLE, 0}),
    [](const ::testing::TestParamInfo<WriteCase>& param) { return std::string(param.param.name); });

// A data chunk that declares no bytes: what a recorder that stopped early
// leaves, with its samples after it, or an empty file with metadata after
// it. Our reader reads both as libsndfile does.
TEST(WavReaderMatchesLibsndfile, DataChunkDeclaringNoBytes) {
    struct Case {
        const char* name;
        std::string after;  // what follows the empty data chunk
    };
    std::string samples;
    for (int i = 0; i < 400; ++i) samples += std::string("\xe8\x03", 2);
    // The explicit lengths here and below are needed because these literals contain zero bytes,
    // where a std::string built from the pointer alone would end.
    const std::string list = std::string("LIST\x14\0\0\0INFOISFT\x08\0\0\0tavelm\0\0", 28);
    const Case cases[] = {{"samples after it", samples}, {"metadata after it", list}, {"nothing after it", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDirectory dir;
        const std::string fmt = std::string("fmt \x10\0\0\0\x01\0\x02\0\x80\xbb\0\0\0\xee\x02\0\x04\0\x10\0", 24);
        const std::string body = "WAVE" + fmt + std::string("data\0\0\0\0", 8) + c.after;
        // A RIFF size counts what follows the size field, so it covers "WAVE" and all the chunks
        // but not the first eight bytes. With the 800 bytes of samples it is 4 + 24 + 8 + 800 =
        // 836, stored low byte first as 44 03 00 00 in hex.
        const auto size = static_cast<std::uint32_t>(body.size());
        std::string file = "RIFF";
        for (int shift = 0; shift < 32; shift += 8) file += static_cast<char>((size >> shift) & 0xFF);
        writeText(dir.file("in.wav"), file + body);
        const AudioData expected = readAudio(dir.file("in.wav"));
        WavReader ours(dir.file("in.wav"));
        EXPECT_EQ(expected.frames(), ours.info().frames);
        EXPECT_TRUE(sameSamples(expected.doubles, readAllWithOurs<double>(ours, 64)));
    }
}

// A WAV too long for 32-bit sizes is written as RF64, decided from its
// length before anything is written; every other file keeps its container.
TEST(FormatForLength, RF64OnlyPastWavSizes) {
    using audio_file::AudioFormat;
    using audio_file::Container;
    struct Case {
        const char* name;
        AudioFormat format;
        std::int64_t frames;
        Container expected;
    };
    // A stereo float frame takes 8 bytes, and the division rounds down to whole frames. In 16 bits
    // a frame takes 4 bytes, so twice this limit plus one frame could still fit in the remainder;
    // the case below adds two to be past it for certain. The 3.2 hours are 552,960,000 frames:
    // about 4.42 GB as float, beyond 32 bits, but 2.21 GB in 16 bits.
    const std::int64_t floatStereoLimit = static_cast<std::int64_t>(audio_file::kMaxWavDataBytes / 8);
    const Case cases[] = {
        {"short float WAV", {Container::wav, SampleEncoding::float32}, 48000, Container::wav},
        {"float WAV at the limit", {Container::wav, SampleEncoding::float32}, floatStereoLimit, Container::wav},
        {"float WAV one frame past", {Container::wav, SampleEncoding::float32}, floatStereoLimit + 1, Container::rf64},
        {"3.2 hours of float at 48 kHz", {Container::wav, SampleEncoding::float32}, 48000LL * 11520, Container::rf64},
        {"the same in 16 bits", {Container::wav, SampleEncoding::pcm16}, 48000LL * 11520, Container::wav},
        {"16-bit WAV past the limit", {Container::wav, SampleEncoding::pcm16}, 2 * floatStereoLimit + 2, Container::rf64},
        {"W64 stays W64", {Container::w64, SampleEncoding::float64}, 48000LL * 40000, Container::w64},
        {"FLAC stays FLAC", {Container::flac, SampleEncoding::pcm24}, 48000LL * 40000, Container::flac},
        {"unknown length", {Container::wav, SampleEncoding::float32}, 0, Container::wav},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, audio_file::formatForLength(c.format, c.frames, 2).container) << c.name;
    }
}

TEST(WavReaderRefuses, WhatIsNoWavItCanRead) {
    TempDirectory dir;
    writeText(dir.file("text.wav"), "these are not samples, just a long enough line of text\n");
    writeText(dir.file("short.wav"), "RIFF");
    // The AIFF and FLAC files carry a .wav name, so the reader has to refuse them by their
    // content.
    writeAudio(dir.file("aiff.wav"), 2, 44100, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, std::vector<float>(200, 0.25f));
    writeAudio(dir.file("flac.wav"), 2, 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, std::vector<float>(200, 0.25f));
    // A proper header whose data chunk never comes.
    writeAudio(dir.file("ok.wav"), 2, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, std::vector<float>(200, 0.25f));
    writeText(dir.file("cut.wav"), fileBytes(dir.file("ok.wav")).substr(0, 36));
    for (const char* name : {"text.wav", "short.wav", "aiff.wav", "flac.wav", "cut.wav"}) {
        try {
            WavReader reader(dir.file(name));
            ADD_FAILURE() << name << " was accepted";
        } catch (const audio_file::AudioFileError& error) {
            // Finding the text at position 0 means that the message starts with the path. An
            // exception of another type is not caught here and ends the test at that file.
            EXPECT_EQ(0u, std::string(error.what()).find(dir.file(name) + ": not an audio file this tool can read ("))
                << error.what();
        }
    }
}

// The descriptors this process holds open.
std::size_t openDescriptors() {
    // The iterator holds a descriptor of its own while it walks the directory, so the count
    // includes it. That cancels out as long as two counts are compared.
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

TEST(WavReaderRefuses, AndClosesTheFileItRefused) {
    TempDirectory dir;
    writeText(dir.file("text.wav"), "these are not samples, just a long enough line of text\n");
    const std::size_t before = openDescriptors();
    // A constructor that throws gets no destructor call for its object, so the file has to be
    // closed on the way out of the constructor itself.
    EXPECT_THROW(WavReader reader(dir.file("text.wav")), audio_file::AudioFileError);
    EXPECT_EQ(before, openDescriptors());
}

}  // namespace
}  // namespace tavelmorine::test
