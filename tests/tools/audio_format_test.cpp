// The names a user types and the names messages show, for every container
// and encoding the tools write.
#include <gtest/gtest.h>

#include "audio_format.h"

namespace tavelmorine::audio_file {
namespace {

// Every text goes through both lookups, so a row also shows that a file name is not taken for an
// option name, nor the reverse.
TEST(AudioFormat, FileExtensionsAndOptionNames) {
    struct Case {
        const char* text;
        std::optional<Container> fromExtension;
        std::optional<Container> fromName;
    };
    // Letter case is ignored in both lookups, and aliases such as aif and aifc lead to one
    // container. "dir.wav/out" has its dot in the directory part, which must not count as the
    // file's extension, and "trailing." has an empty one. "raw" gives nothing either way, although
    // Container::raw exists.
    const Case cases[] = {
        {"out.wav", Container::wav, std::nullopt},     {"OUT.WAVE", Container::wav, std::nullopt},
        {"a.aif", Container::aiff, std::nullopt},      {"a.AIFC", Container::aiff, std::nullopt},
        {"a.flac", Container::flac, std::nullopt},     {"a.oga", Container::ogg, std::nullopt},
        {"a.w64", Container::w64, std::nullopt},       {"a.rf64", Container::rf64, std::nullopt},
        {"a.raw", std::nullopt, std::nullopt},         {"dir.wav/out", std::nullopt, std::nullopt},
        {"noextension", std::nullopt, std::nullopt},   {"trailing.", std::nullopt, std::nullopt},
        {"wav", std::nullopt, Container::wav},         {"AIF", std::nullopt, Container::aiff},
        {"aiff", std::nullopt, Container::aiff},       {"Ogg", std::nullopt, Container::ogg},
        {"rf64", std::nullopt, Container::rf64},       {"w64", std::nullopt, Container::w64},
        {"raw", std::nullopt, std::nullopt},           {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(containerFromExtension(c.text), c.fromExtension) << c.text;
        EXPECT_EQ(containerFromName(c.text), c.fromName) << c.text;
    }
}

// Each row ties the text for a bit depth to its encoding, and that encoding to its size and its
// description.
TEST(AudioFormat, BitsSizesAndDescriptions) {
    struct Case {
        const char* bits;
        SampleEncoding encoding;
        std::size_t bytes;
        const char* asWav;
    };
    // "32" means integers; 32-bit float has to be asked for by the word, in upper or lower case.
    const Case cases[] = {
        {"16", SampleEncoding::pcm16, 2, "16-bit integer WAV"},
        {"24", SampleEncoding::pcm24, 3, "24-bit integer WAV"},
        {"32", SampleEncoding::pcm32, 4, "32-bit integer WAV"},
        {"FLOAT", SampleEncoding::float32, 4, "32-bit float WAV"},
        {"double", SampleEncoding::float64, 8, "64-bit float WAV"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encodingFromBits(c.bits), c.encoding) << c.bits;
        EXPECT_EQ(bytesPerSample(c.encoding), c.bytes) << c.bits;
        EXPECT_EQ(describe({Container::wav, c.encoding}), c.asWav) << c.bits;
    }
    EXPECT_EQ(encodingFromBits("8"), std::nullopt);
    EXPECT_EQ(encodingFromBits(""), std::nullopt);
    // Vorbis is compressed and has no fixed size per sample, so the size is 0. Code that divides
    // by it must check first.
    EXPECT_EQ(bytesPerSample(SampleEncoding::vorbis), 0u);
    EXPECT_EQ(describe({Container::ogg, SampleEncoding::vorbis}), "Ogg Vorbis (lossy)");
    // For raw the container comes before the encoding, unlike the other PCM and float
    // descriptions.
    EXPECT_EQ(describe({Container::raw, SampleEncoding::float64}), "raw 64-bit float");
    EXPECT_EQ(describe({Container::rf64, SampleEncoding::pcm24}), "24-bit integer RF64");
    EXPECT_EQ(describe({Container::aiff, SampleEncoding::pcm16}), "16-bit integer AIFF");
}

}  // namespace
}  // namespace tavelmorine::audio_file
