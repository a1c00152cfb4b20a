/*
 * Converts between headerless sample files and a two-channel signal, holding the whole file in
 * memory as one interleaved buffer on the way. The sample type alone sets the file's layout, so
 * the caller must pick the type the file was written with. Failures throw HostError with the path.
 */
#include "raw_audio_file.h"

#include <bit>
#include <fstream>
#include <vector>

#include "host_error.h"

namespace vsthost {

// Samples are copied as bytes with no swapping, so memory order must match file order.
static_assert(std::endian::native == std::endian::little, "raw files are little-endian, as is every target");

template <typename Sample>
StereoSignal<Sample> readRawStereo(const std::string& path) {
    // Opening at the end lets tellg give the size; the read must seek back first.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) throw HostError("Audio file not found or unreadable: " + path);
    const std::streamoff size = file.tellg();
    constexpr std::streamoff kFrameBytes = 2 * sizeof(Sample);
    // A float frame is 8 bytes, so 24 bytes make 3 frames and 20 are refused. An empty file passes
    // and gives zero frames.
    if (size % kFrameBytes != 0) {
        throw HostError(path + " is not raw stereo " + std::to_string(8 * sizeof(Sample)) +
                        "-bit float audio: its size is not a whole number of frames");
    }
    if (size > static_cast<std::streamoff>(1) << 30) throw HostError(path + " is too large for this host (over 1 GiB)");
    std::vector<Sample> interleaved(static_cast<std::size_t>(size / static_cast<std::streamoff>(sizeof(Sample))));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(interleaved.data()), static_cast<std::streamsize>(size));
    if (!file) throw HostError("Could not read " + path);
    StereoSignal<Sample> signal;
    signal.resize(interleaved.size() / 2);
    for (std::size_t i = 0; i < signal.frames(); ++i) {
        signal.left[i] = interleaved[2 * i];
        signal.right[i] = interleaved[2 * i + 1];
    }
    return signal;
}

template <typename Sample>
void writeRawStereo(const std::string& path, const StereoSignal<Sample>& signal) {
    std::vector<Sample> interleaved(2 * signal.frames());
    for (std::size_t i = 0; i < signal.frames(); ++i) {
        interleaved[2 * i] = signal.left[i];
        interleaved[2 * i + 1] = signal.right[i];
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(interleaved.data()),
               static_cast<std::streamsize>(interleaved.size() * sizeof(Sample)));
    // A failed open leaves the stream in a failed state, so this check reports that too.
    if (!file) throw HostError("Could not write " + path);
}

// The template bodies are visible only here, so other files can link only to the types
// instantiated below.
template StereoSignal<float> readRawStereo<float>(const std::string&);
template StereoSignal<double> readRawStereo<double>(const std::string&);
template void writeRawStereo<float>(const std::string&, const StereoSignal<float>&);
template void writeRawStereo<double>(const std::string&, const StereoSignal<double>&);

}  // namespace vsthost
