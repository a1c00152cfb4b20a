/*
 * Reads and writes WAV and RF64 files without a codec library. The reader's constructor walks the
 * chunks, takes the sample layout from the format chunk and stops at the first data chunk, leaving
 * the file at its first sample for the base class to decode. The writer puts out a provisional
 * header at once, appends converted samples while counting their bytes, and in finish() goes back
 * to write the header again with the final sizes. The output is complete only after finish(), and
 * the descriptor must be one that can be rewound.
 */
#include "wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "audio_file_error.h"
#include "descriptor_output.h"
#include "little_endian.h"

namespace tavelmorine::audio_file {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The tail every extensible sub-format shares after its two-byte format tag.
constexpr unsigned char kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                              0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
// RF64: the 32-bit sizes say "see the ds64 chunk", which holds 64-bit ones.
constexpr std::uint32_t kSizeInDs64 = 0xFFFFFFFFu;
// Three 64-bit fields and one 32-bit table count: 3 * 8 + 4 = 28.
constexpr std::uint32_t kDs64Size = 28;
constexpr std::size_t kFmtPcmSize = 16;
// The 16 bytes of the PCM form plus a two-byte extension size, written as 0.
constexpr std::size_t kFmtFloatSize = 18;

void put16(std::vector<unsigned char>& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}
void put32(std::vector<unsigned char>& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}
void put64(std::vector<unsigned char>& out, std::uint64_t value) {
    put32(out, static_cast<std::uint32_t>(value));
    put32(out, static_cast<std::uint32_t>(value >> 32));
}
void putTag(std::vector<unsigned char>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(tag[i]));
}

// Nearest step of a bits-wide integer, NaN as silence, beyond full scale clipped.
std::int64_t quantise(double value, int bits) {
    // For 16 bits top is 32768: 0.5 gives 16384 and -1.0 gives -32768, while 1.0 reaches 32768 and
    // is clipped to 32767. NaN is handled first because clamp would let it through, and converting
    // it to an integer is undefined.
    const double top = std::ldexp(1.0, bits - 1);
    if (std::isnan(value)) return 0;
    const double step = std::nearbyint(value * top);
    return static_cast<std::int64_t>(std::clamp(step, -top, top - 1.0));
}

}  // namespace

// Returns only from the data branch; every other way out of the loop is a refusal. Each other
// branch must leave the file exactly at the next chunk header, or the walk would read chunk
// contents as tags.
WavReader::WavReader(const std::string& path) : StoredFramesReader(path) {
    std::FILE* const in = file();
    unsigned char riff[12];
    if (std::fread(riff, 1, sizeof riff, in) != sizeof riff) refuse("shorter than a WAV header");
    // Only the two tags are checked. The overall size in bytes 4 to 7 is not used, as the chunk
    // walk does not depend on it.
    const bool rf64 = std::memcmp(riff, "RF64", 4) == 0;
    if ((!rf64 && std::memcmp(riff, "RIFF", 4) != 0) || std::memcmp(riff + 8, "WAVE", 4) != 0)
        refuse("not a RIFF/WAVE file");

    bool haveFormat = false;
    StoredSample stored = StoredSample::pcm16;
    std::size_t bytesPerFrame = 0;
    std::uint64_t ds64DataBytes = 0;
    for (;;) {
        unsigned char chunk[8];
        if (std::fread(chunk, 1, sizeof chunk, in) != sizeof chunk) refuse("no data chunk");
        const std::uint32_t size = le32(chunk + 4);
        if (rf64 && std::memcmp(chunk, "ds64", 4) == 0) {
            // The first 24 bytes hold the RIFF size, the data size and the frame count, 8 bytes
            // each, so a shorter chunk cannot serve.
            if (size < 24 || size > 0xFFFF) refuse("a ds64 chunk of " + std::to_string(size) + " bytes");
            unsigned char ds64[24];
            if (std::fread(ds64, 1, sizeof ds64, in) != sizeof ds64) refuse("a cut-off ds64 chunk");
            ds64DataBytes = le64(ds64 + 8);
            // What remains after the 24 bytes read, plus the pad byte of an odd-sized chunk: a
            // size of 28 leaves 4 to skip.
            const std::uint32_t rest = size - 24 + (size & 1u);
            if (!seekFile(in, rest, SEEK_CUR)) refuse("a cut-off ds64 chunk");
        } else if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < kFmtPcmSize || size > 256) refuse("a format chunk of " + std::to_string(size) + " bytes");
            unsigned char fmt[256];
            // Chunks start at even offsets, so the pad byte is read along with an odd-sized chunk.
            // It still fits the buffer: the largest odd size let through is 255, which becomes
            // 256.
            const std::size_t padded = size + (size & 1u);
            if (std::fread(fmt, 1, padded, in) != padded) refuse("a cut-off format chunk");
            std::uint16_t tag = le16(fmt);
            const int channels = le16(fmt + 2);
            const std::uint32_t rate = le32(fmt + 4);
            const std::size_t blockAlign = le16(fmt + 12);
            const int bits = le16(fmt + 14);
            if (tag == kFormatExtensible) {
                // An extensible chunk keeps its real format tag at bytes 24 and 25 and the fixed
                // tail at 26 to 39, hence the minimum of 40.
                if (size < 40 || std::memcmp(fmt + 26, kSubFormatTail, sizeof kSubFormatTail) != 0) {
                    refuse("an extensible format without a known sub-format");
                }
                tag = le16(fmt + 24);
            }
            if (tag == kFormatPcm && bits == 8)
                stored = StoredSample::unsignedPcm8;
            else if (tag == kFormatPcm && bits == 16)
                stored = StoredSample::pcm16;
            else if (tag == kFormatPcm && bits == 24)
                stored = StoredSample::pcm24;
            else if (tag == kFormatPcm && bits == 32)
                stored = StoredSample::pcm32;
            else if (tag == kFormatFloat && bits == 32)
                stored = StoredSample::float32;
            else if (tag == kFormatFloat && bits == 64)
                stored = StoredSample::float64;
            else
                refuse("format tag " + std::to_string(tag) + " with " + std::to_string(bits) + "-bit samples");
            if (channels < 1) refuse("no channels");
            // The rate is kept as an int, so a value beyond its range is refused before the cast.
            if (rate < 1 || rate > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
                refuse("a sample rate of " + std::to_string(rate));
            }
            bytesPerFrame = static_cast<std::size_t>(channels) * static_cast<std::size_t>(bits / 8);
            // The decoder expects samples packed without gaps. Stereo 24-bit samples kept in
            // 4-byte slots state 8 bytes a frame where 2 * 3 = 6 is expected, and are refused.
            if (blockAlign != bytesPerFrame) refuse("frames of " + std::to_string(blockAlign) + " bytes");
            const char* kind = tag == kFormatFloat ? "-bit float" : "-bit integer";
            setFormat(channels, static_cast<int>(rate), "WAV, " + std::to_string(bits) + kind);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Without a format chunk bytesPerFrame is still 0, and the division below would divide
            // by it.
            if (!haveFormat) refuse("data before the format chunk");
            // A data chunk that states too large a size ends with the file. One
            // that states none holds nothing, as libsndfile reads it too, even
            // when other chunks (or a stopped recorder's samples) follow.
            const std::int64_t start = filePosition(in);
            // Measures the bytes up to the end of the file, then returns to the first sample,
            // where readAs must start.
            const std::int64_t end = seekFile(in, 0, SEEK_END) ? filePosition(in) : -1;
            if (start < 0 || end < 0 || !seekFile(in, start, SEEK_SET)) refuse("a file that cannot be searched");
            const std::uint64_t available = end > start ? static_cast<std::uint64_t>(end - start) : 0;
            // The ds64 size counts only when the 32-bit field holds the marker. If no ds64 chunk
            // came before, it is 0 and the file reads as having no frames.
            const std::uint64_t declared = rf64 && size == kSizeInDs64 ? ds64DataBytes : size;
            const std::uint64_t stated = std::min<std::uint64_t>(declared, available);
            // Rounds down to whole frames: 1003 bytes at 4 bytes a frame give 250 frames, and the
            // last 3 bytes are not read.
            startFrames(stored, static_cast<std::int64_t>(stated / bytesPerFrame));
            return;
        } else {
            // Skips a chunk of no interest with its padding: a size of 5 moves 6 bytes. A size
            // beyond the end of the file usually shows up as "no data chunk" at the next header
            // read, since stdio lets a file be positioned past its end.
            if (!seekFile(in, static_cast<std::int64_t>(size) + (size & 1u), SEEK_CUR)) refuse("a cut-off chunk");
        }
    }
}

void WavReader::refuse(const std::string& reason) const {
    throw AudioFileError(path() + ": not an audio file this tool can read (" + reason +
                         "); this build reads WAV files: 8/16/24/32-bit integer or 32/64-bit float");
}

bool WavWriter::canWrite(SampleEncoding encoding) noexcept { return bytesPerSample(encoding) != 0; }

WavWriter::WavWriter(int fd, const std::string& displayPath, SampleEncoding encoding, int sampleRate, int channels,
                     bool rf64)
    : fd_(fd),
      path_(displayPath),
      encoding_(encoding),
      sampleRate_(sampleRate),
      channels_(channels),
      bytesPerSample_(bytesPerSample(encoding)),
      rf64_(rf64) {
    // Refused before the header goes out, so nothing reaches the descriptor for an encoding
    // without a fixed sample size.
    if (bytesPerSample_ == 0) throw AudioFileError(displayPath + ": WAV holds integer or float samples, not Vorbis");
    // Reserves the room that finish() fills in. The header's length depends only on the encoding
    // and rf64_, not on the sizes in it, so the later one covers this one exactly: 44 bytes for
    // plain integer samples, 58 for float.
    const std::vector<unsigned char> placeholder = header();
    writeAllBytes(fd_, placeholder.data(), placeholder.size(), path_);
}

std::vector<unsigned char> WavWriter::header() const {
    const bool isFloat = encoding_ == SampleEncoding::float32 || encoding_ == SampleEncoding::float64;
    const auto blockAlign = static_cast<std::uint32_t>(bytesPerSample_ * static_cast<std::size_t>(channels_));
    const std::uint64_t pad = dataBytes_ & 1u;
    const std::uint32_t fmtSize = isFloat ? kFmtFloatSize : kFmtPcmSize;
    const std::uint32_t factBytes = isFloat ? 12 : 0;
    const std::uint64_t ds64Bytes = rf64_ ? 8 + kDs64Size : 0;
    // Counts everything after the first 8 bytes of the file, the pad byte included. A plain
    // integer file with 1000 data bytes has 4 + 8 + 16 + 8 + 1000 = 1036, in a file of 1044 bytes.
    // This sum must follow any change to the chunks written below.
    const std::uint64_t riffBytes = 4 + ds64Bytes + 8 + fmtSize + factBytes + 8 + dataBytes_ + pad;
    const std::uint64_t frames = blockAlign ? dataBytes_ / blockAlign : 0;
    const auto dataBytes = rf64_ ? kSizeInDs64 : static_cast<std::uint32_t>(dataBytes_);
    std::vector<unsigned char> out;
    putTag(out, rf64_ ? "RF64" : "RIFF");
    put32(out, rf64_ ? kSizeInDs64 : static_cast<std::uint32_t>(riffBytes));
    putTag(out, "WAVE");
    if (rf64_) {
        putTag(out, "ds64");
        put32(out, kDs64Size);
        put64(out, riffBytes);
        put64(out, dataBytes_);
        put64(out, frames);
        put32(out, 0);  // no table of other chunk sizes
    }
    putTag(out, "fmt ");
    put32(out, fmtSize);
    put16(out, isFloat ? kFormatFloat : kFormatPcm);
    put16(out, static_cast<std::uint32_t>(channels_));
    put32(out, static_cast<std::uint32_t>(sampleRate_));
    put32(out, static_cast<std::uint32_t>(sampleRate_) * blockAlign);
    put16(out, blockAlign);
    put16(out, static_cast<std::uint32_t>(8 * bytesPerSample_));
    if (isFloat) {
        put16(out, 0);  // no extension
        // Float files carry their frame count; readers expect it.
        putTag(out, "fact");
        put32(out, 4);
        put32(out, rf64_ ? kSizeInDs64 : static_cast<std::uint32_t>(frames));
    }
    putTag(out, "data");
    put32(out, dataBytes);
    return out;
}

template <typename Sample>
void WavWriter::writeAs(const Sample* interleaved, std::size_t frames) {
    const std::size_t samples = frames * static_cast<std::size_t>(channels_);
    // Checked before any conversion, so a refused block leaves both the file and dataBytes_ as
    // they were, and the 32-bit sizes in a plain header stay true.
    if (!rf64_ && dataBytes_ + samples * bytesPerSample_ > kMaxWavDataBytes) {
        throw AudioFileError(path_ + ": too long for a WAV file (4 GiB at most); render a shorter file");
    }
    bytes_.clear();
    for (std::size_t i = 0; i < samples; ++i) {
        const double value = static_cast<double>(interleaved[i]);
        switch (encoding_) {
            case SampleEncoding::pcm16:
                // Going to unsigned keeps the two's complement bits, and put16 takes the low 16: a
                // step of -1 is stored as FF FF.
                put16(bytes_, static_cast<std::uint32_t>(quantise(value, 16)));
                break;
            case SampleEncoding::pcm24: {
                const auto step = static_cast<std::uint32_t>(quantise(value, 24));
                // Lowest byte first, three bytes a sample: a step of -2 is stored as FE FF FF.
                for (int shift = 0; shift < 24; shift += 8) bytes_.push_back(static_cast<unsigned char>(step >> shift));
                break;
            }
            case SampleEncoding::pcm32:
                put32(bytes_, static_cast<std::uint32_t>(quantise(value, 32)));
                break;
            case SampleEncoding::float32: {
                const auto single = static_cast<float>(interleaved[i]);
                std::uint32_t raw;
                // Copies the bit pattern, not the number, so that the float can go out byte by
                // byte in little-endian order on any host.
                std::memcpy(&raw, &single, sizeof raw);
                put32(bytes_, raw);
                break;
            }
            case SampleEncoding::float64: {
                std::uint64_t raw;
                std::memcpy(&raw, &value, sizeof raw);
                put32(bytes_, static_cast<std::uint32_t>(raw));
                put32(bytes_, static_cast<std::uint32_t>(raw >> 32));
                break;
            }
            // Not reached, because the constructor refuses this encoding.
            case SampleEncoding::vorbis:
                break;
        }
    }
    writeAllBytes(fd_, bytes_.data(), bytes_.size(), path_);
    dataBytes_ += bytes_.size();
}

void WavWriter::writeFrames(const float* interleaved, std::size_t frames) { writeAs(interleaved, frames); }
void WavWriter::writeFrames(const double* interleaved, std::size_t frames) { writeAs(interleaved, frames); }

// The pad byte must go out first, while the descriptor still stands at the end of the samples. It
// is left out of dataBytes_, so the data chunk states its true size and only the RIFF size
// includes it: one mono 24-bit frame gives a data size of 3 and a RIFF size of 40. Afterwards the
// descriptor stands just behind the header, so a further writeFrames would overwrite the first
// samples.
void WavWriter::finish() {
    if (dataBytes_ & 1u) {
        const unsigned char pad = 0;
        writeAllBytes(fd_, &pad, 1, path_);
    }
    const std::vector<unsigned char> final = header();
    rewindDescriptor(fd_, path_);
    writeAllBytes(fd_, final.data(), final.size(), path_);
}

}  // namespace tavelmorine::audio_file
