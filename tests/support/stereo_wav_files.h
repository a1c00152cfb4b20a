/*
 * Both helpers convert between a Stereo's separate channel vectors and the interleaved left-right
 * frames that libsndfile moves. Trouble is reported as gtest failures, not exceptions, so the
 * calling test runs on after it.
 */
#pragma once

// Stereo 32-bit float WAV files through libsndfile, written and read bit
// for bit: what the tests hand another host program and read back from it.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <vector>

#include "stereo_reference.h"

namespace tavelmorine::test {

// ASSERT_NE returns only from this function, so after a failed open the caller continues without a
// file. It also needs the void return type.
inline void writeWav(const std::filesystem::path& path, const Stereo& signal) {
    SF_INFO format{};
    format.samplerate = 48000;
    format.channels = 2;
    format.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &format);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<float> frames(signal.frames() * 2);
    // Frame i fills slots 2i and 2i+1: frame 3 puts left in slot 6 and right in slot 7.
    for (std::size_t i = 0; i < signal.frames(); ++i) {
        frames[2 * i] = signal.left[i];
        frames[2 * i + 1] = signal.right[i];
    }
    EXPECT_EQ(sf_writef_float(file, frames.data(), static_cast<sf_count_t>(signal.frames())),
              static_cast<sf_count_t>(signal.frames()));
    sf_close(file);
}

inline Stereo readWav(const std::filesystem::path& path) {
    SF_INFO format{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &format);
    if (file == nullptr) {
        // ASSERT macros cannot be used in a function that returns a value, so the failure is added
        // by hand and an empty signal handed back.
        ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
        return Stereo();
    }
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.format & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT);
    std::vector<float> frames(static_cast<std::size_t>(format.frames) * 2);
    sf_readf_float(file, frames.data(), format.frames);
    sf_close(file);
    Stereo signal(static_cast<std::size_t>(format.frames));
    for (std::size_t i = 0; i < signal.frames(); ++i) {
        signal.left[i] = frames[2 * i];
        signal.right[i] = frames[2 * i + 1];
    }
    return signal;
}

}  // namespace tavelmorine::test
