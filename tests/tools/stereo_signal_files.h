#pragma once

// Whole planar stereo signals (any type with left, right, resize and
// frames, in float or double) in and out of files through the audio file
// library, the way the host programs read and write them: *.raw as
// headerless samples of the signal's precision, every other name as a
// float WAV of it.

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "audio_backend.h"
#include "audio_reader.h"
#include "audio_writer.h"

namespace tavelmorine::test {

template <typename Signal>
using SignalSample = typename std::remove_cvref_t<decltype(std::declval<Signal>().left)>::value_type;

template <typename Sample>
constexpr audio_file::SampleEncoding kEncodingOf = sizeof(Sample) == 4 ? audio_file::SampleEncoding::float32
                                                                       : audio_file::SampleEncoding::float64;

template <typename Signal>
void writeStereoFile(const std::string& path, const Signal& signal, int sampleRate = audio_file::kRawSampleRate) {
    using Sample = SignalSample<Signal>;
    const audio_file::AudioFormat format{
        audio_file::hasRawName(path) ? audio_file::Container::raw : audio_file::Container::wav, kEncodingOf<Sample>};
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) throw std::runtime_error(path + ": cannot create");
    try {
        audio_file::AudioWriter writer(fd, path, format, sampleRate);
        writer.write(signal.left.data(), signal.right.data(), signal.frames());
        writer.close();
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

template <typename Signal>
Signal readStereoFile(const std::string& path) {
    using Sample = SignalSample<Signal>;
    audio_file::AudioReader reader(path, {.rawEncoding = kEncodingOf<Sample>});
    Signal signal;
    signal.resize(static_cast<std::size_t>(reader.info().frames));
    const std::size_t got = reader.read(signal.left.data(), signal.right.data(), signal.frames());
    signal.resize(got);
    return signal;
}

}  // namespace tavelmorine::test
