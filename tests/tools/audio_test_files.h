/*
 * Test audio goes to disk and comes back through libsndfile, with plain byte and text access
 * beside it. Paths are usually built with a TempDirectory's file(), so its object must outlive the
 * use of those files. The audio helpers throw std::runtime_error when a file cannot be opened,
 * which ends a gtest test as a failure.
 */
#pragma once

#include <sndfile.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavelmorine::test {

// A fresh directory under the system's temporary directory, removed afterwards.
class TempDirectory {
public:
    TempDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavelmorine-render-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place with a unique suffix, so it needs a
        // writable string, and path_ is taken only afterwards.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDirectory() {
        // With an error_code, remove_all reports a failed removal there instead of throwing out of
        // the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

    // Every name in the directory, sorted: shows stray temporary files.
    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            result.push_back(entry.path().filename().string());
        }
        std::sort(result.begin(), result.end());
        return result;
    }

private:
    std::filesystem::path path_;
};

struct AudioData {
    int channels = 0;
    int sampleRate = 0;
    int format = 0;
    std::vector<float> samples;    // interleaved, as libsndfile reads floats
    std::vector<double> doubles;   // the same read as doubles
    // Six samples in two channels are 3 frames; a default-made AudioData has 0 channels and gives
    // 0 instead of dividing by zero.
    std::int64_t frames() const { return channels ? static_cast<std::int64_t>(samples.size()) / channels : 0; }
};

inline void writeAudio(const std::string& path, int channels, int sampleRate, int format,
                       const std::vector<float>& interleaved) {
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
    // With clipping on, floats beyond full scale saturate in integer formats instead of wrapping
    // round to the opposite sign.
    sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // libsndfile counts frames here, not single samples, hence the division by channels.
    sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
    sf_close(file);
}

inline AudioData readAudio(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) throw std::runtime_error(path + ": " + sf_strerror(nullptr));
    AudioData data;
    data.channels = info.channels;
    data.sampleRate = info.samplerate;
    data.format = info.format;
    data.samples.resize(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, data.samples.data(), info.frames);
    // The float read leaves the position at the end; without the rewind the second read would get
    // nothing and doubles would stay all zeros.
    sf_seek(file, 0, SEEK_SET);
    data.doubles.resize(data.samples.size());
    sf_readf_double(file, data.doubles.data(), info.frames);
    sf_close(file);
    return data;
}

inline std::string fileBytes(const std::string& path) {
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void writeText(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is written out before
    // the function returns. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace tavelmorine::test
