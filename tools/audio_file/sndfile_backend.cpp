// Audio files through libsndfile: every format it reads, the containers and
// encodings of AudioFormat for writing.
#include <sndfile.h>

#include <cstddef>
#include <utility>

#include "audio_file_error.h"
#include "codec_backend.h"

namespace tavelmorine::audio_file {
namespace {

// libsndfile's major format for each container (raw files are ours, never
// libsndfile's) and its subtype for each encoding.
constexpr std::pair<Container, int> kContainerBits[] = {
    {Container::wav, SF_FORMAT_WAV},   {Container::aiff, SF_FORMAT_AIFF}, {Container::flac, SF_FORMAT_FLAC},
    {Container::ogg, SF_FORMAT_OGG},   {Container::rf64, SF_FORMAT_RF64}, {Container::w64, SF_FORMAT_W64},
};
constexpr std::pair<SampleEncoding, int> kEncodingBits[] = {
    {SampleEncoding::pcm16, SF_FORMAT_PCM_16},   {SampleEncoding::pcm24, SF_FORMAT_PCM_24},
    {SampleEncoding::pcm32, SF_FORMAT_PCM_32},   {SampleEncoding::float32, SF_FORMAT_FLOAT},
    {SampleEncoding::float64, SF_FORMAT_DOUBLE}, {SampleEncoding::vorbis, SF_FORMAT_VORBIS},
};

// Linear search of a small table. A key that is missing from it gives `otherwise`, so the caller
// picks the fallback.
template <typename Key, std::size_t N>
int bitsOf(const std::pair<Key, int> (&table)[N], Key key, int otherwise) {
    for (const auto& [entry, bits] : table)
        if (entry == key) return bits;
    return otherwise;
}

// The container and encoding values occupy separate bit fields of libsndfile's format word, so OR
// joins them: wav with pcm24 becomes SF_FORMAT_WAV | SF_FORMAT_PCM_24. A container missing from
// the table falls back to WAV, an encoding to 32-bit float.
int sndfileFormat(const AudioFormat& format) {
    return bitsOf(kContainerBits, format.container, SF_FORMAT_WAV) |
           bitsOf(kEncodingBits, format.encoding, SF_FORMAT_FLOAT);
}

// Splits the format word with libsndfile's two masks, looks each half up by itself and joins the
// names with a comma. A half the library does not know is left out, so the result can be one name
// alone or empty.
std::string formatName(int format) {
    std::string name;
    SF_FORMAT_INFO major{};
    major.format = format & SF_FORMAT_TYPEMASK;
    // The handle is null because the question goes to the library, not to an open file.
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &major, sizeof major) == 0 && major.name) name = major.name;
    SF_FORMAT_INFO subtype{};
    subtype.format = format & SF_FORMAT_SUBMASK;
    if (sf_command(nullptr, SFC_GET_FORMAT_INFO, &subtype, sizeof subtype) == 0 && subtype.name) {
        name += name.empty() ? "" : ", ";
        name += subtype.name;
    }
    return name;
}

// libsndfile's own words for a file it cannot open, in the user's terms
// where they name its internals.
std::string explainOpenFailure(const std::string& reason) {
    // Matches on libsndfile's message text, so a library that words it differently simply has its
    // own text passed through by the return below.
    if (reason.find("SF_INFO struct incomplete") != std::string::npos)
        return "its header states a sample rate or a channel count of 0";
    return reason;
}

// Owns the SNDFILE handle from a successful open to destruction. Copying is deleted because two
// copies would close the same handle twice.
class SndfileReader final : public InterleavedReader {
public:
    explicit SndfileReader(const std::string& path) : path_(path) {
        // libsndfile wants the format field zero before opening for reading; it fills the struct
        // in from the header.
        SF_INFO sfInfo{};
        file_ = sf_open(path.c_str(), SFM_READ, &sfInfo);
        if (!file_) {
            // With no handle to ask, sf_strerror(nullptr) gives the reason for the last failed
            // open. Throwing here means the destructor does not run, so it never meets a null
            // file_.
            throw AudioFileError(path + ": not an audio file this tool can read (" +
                                 explainOpenFailure(sf_strerror(nullptr)) +
                                 "); WAV, AIFF, FLAC and Ogg files work");
        }
        info_.channels = sfInfo.channels;
        info_.sampleRate = sfInfo.samplerate;
        info_.frames = sfInfo.frames;
        info_.formatName = formatName(sfInfo.format);
    }
    ~SndfileReader() override { sf_close(file_); }
    SndfileReader(const SndfileReader&) = delete;
    SndfileReader& operator=(const SndfileReader&) = delete;

    const AudioFileInfo& info() const noexcept override { return info_; }
    std::size_t readFrames(float* interleaved, std::size_t frames) override {
        return checked(sf_readf_float(file_, interleaved, static_cast<sf_count_t>(frames)));
    }
    std::size_t readFrames(double* interleaved, std::size_t frames) override {
        return checked(sf_readf_double(file_, interleaved, static_cast<sf_count_t>(frames)));
    }

private:
    // A count of 0 means either the end of the file or a failure, and only sf_error tells them
    // apart. A short count above 0 is returned as it is, and a clean end comes out as 0.
    std::size_t checked(sf_count_t got) {
        if (got < 0 || (got == 0 && sf_error(file_) != SF_ERR_NO_ERROR)) {
            throw AudioFileError(path_ + ": read failed: " + sf_strerror(file_));
        }
        return static_cast<std::size_t>(got);
    }

    std::string path_;
    SNDFILE* file_ = nullptr;
    AudioFileInfo info_;
};

// Counts the bytes it is asked to write and passes samples to libsndfile, which converts them.
// finish() closes the handle and reports late errors, so no frames may be written after it and it
// may run only once.
class SndfileWriter final : public InterleavedWriter {
public:
    // frameBytes_ is the stored size of one frame, used only for the WAV size limit: stereo pcm24
    // takes 3 * 2 = 6 bytes.
    SndfileWriter(int fd, const std::string& displayPath, const AudioFormat& format, int sampleRate, int channels)
        : path_(displayPath), plainWav_(format.container == Container::wav), frameBytes_(bytesPerSample(format.encoding) * static_cast<std::size_t>(channels)) {
        SF_INFO sfInfo{};
        sfInfo.channels = channels;
        sfInfo.samplerate = sampleRate;
        sfInfo.format = sndfileFormat(format);
        // SF_FALSE leaves the descriptor open when libsndfile closes its handle, so closing it
        // remains the caller's job.
        file_ = sf_open_fd(fd, SFM_WRITE, &sfInfo, SF_FALSE);
        if (!file_) {
            throw AudioFileError(displayPath + ": cannot write " + describe(format) + ": " + sf_strerror(nullptr));
        }
        // libsndfile wraps out-of-range floats around in integer formats unless told to clip.
        sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
        // The peak chunk carries a timestamp; without it, equal renders are equal files.
        sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    }
    ~SndfileWriter() override {
        // Null after finish(), which has closed the handle already. If finish() was not reached,
        // the handle is released here and the result of closing is dropped, since a destructor
        // should not throw.
        if (file_) sf_close(file_);
    }
    SndfileWriter(const SndfileWriter&) = delete;
    SndfileWriter& operator=(const SndfileWriter&) = delete;

    void writeFrames(const float* interleaved, std::size_t frames) override {
        requireRoom(frames);
        checked(sf_writef_float(file_, interleaved, static_cast<sf_count_t>(frames)), frames);
    }
    void writeFrames(const double* interleaved, std::size_t frames) override {
        requireRoom(frames);
        checked(sf_writef_double(file_, interleaved, static_cast<sf_count_t>(frames)), frames);
    }
    // The order matters: the sync pushes data out so that its errors show, and the error and its
    // text are copied while the handle still exists. file_ is cleared before either throw, so the
    // destructor cannot close it a second time. An earlier write error takes precedence over one
    // from closing.
    void finish() override {
        sf_write_sync(file_);
        const int error = sf_error(file_);
        const std::string reason = error ? sf_strerror(file_) : "";
        const int closed = sf_close(file_);
        file_ = nullptr;
        if (error) throw AudioFileError(path_ + ": write failed: " + reason);
        if (closed != 0) throw AudioFileError(path_ + ": write failed: " + sf_error_number(closed));
    }

private:
    // A plain WAV's sizes are 32-bit: past them libsndfile would wrap them.
    void requireRoom(std::size_t frames) {
        // Adds the coming block before the check, so the block that would cross the limit is
        // refused before libsndfile sees it. The product is taken in 64 bits. Other containers are
        // counted too but not limited.
        dataBytes_ += static_cast<std::uint64_t>(frames) * frameBytes_;
        if (plainWav_ && dataBytes_ > kMaxWavDataBytes)
            throw AudioFileError(path_ + ": too long for a WAV file (4 GiB at most); render a shorter file");
    }
    // libsndfile reports a failed write as a short count, so anything but the full number of
    // frames is an error.
    void checked(sf_count_t wrote, std::size_t frames) {
        if (wrote != static_cast<sf_count_t>(frames))
            throw AudioFileError(path_ + ": write failed: " + sf_strerror(file_));
    }

    std::string path_;
    bool plainWav_;
    std::size_t frameBytes_;
    std::uint64_t dataBytes_ = 0;
    SNDFILE* file_ = nullptr;
};

}  // namespace

std::unique_ptr<InterleavedReader> openCodecInput(const std::string& path) {
    return std::make_unique<SndfileReader>(path);
}

// Asks libsndfile whether it accepts the combination of container, encoding and rate, without
// opening a file. The question is put for two channels, whatever count createCodecOutput is given
// later.
void requireCodecCanWrite(const AudioFormat& format, const std::string& displayPath, int sampleRate) {
    SF_INFO sfInfo{};
    sfInfo.channels = 2;
    sfInfo.samplerate = sampleRate;
    sfInfo.format = sndfileFormat(format);
    if (!sf_format_check(&sfInfo)) {
        throw AudioFileError(displayPath + ": cannot write " + describe(format) + " at " + std::to_string(sampleRate) +
                             " Hz; choose another --format or --bits");
    }
}

std::unique_ptr<InterleavedWriter> createCodecOutput(int fd, const std::string& displayPath, const AudioFormat& format,
                                                     int sampleRate, int channels) {
    return std::make_unique<SndfileWriter>(fd, displayPath, format, sampleRate, channels);
}

}  // namespace tavelmorine::audio_file
