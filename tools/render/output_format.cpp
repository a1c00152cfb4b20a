/*
 * Settles which container and sample encoding the output gets, and collects notes on what that
 * choice costs. resolveOutputFormat fills in the container first, because the default encoding
 * depends on it, then refuses pairs that cannot be written, and only then describes the result.
 * Choices that work but lose detail do not throw; they add sentences to the format's notes.
 */
#include "output_format.h"

#include "render_error.h"

namespace tavelmorine::render {
namespace {

using audio_file::Container;
using audio_file::SampleEncoding;

// These defaults must pass the checks in resolveOutputFormat: FLAC gets an integer encoding
// because float is refused there, and Ogg gets Vorbis because nothing else is accepted.
SampleEncoding defaultEncoding(Container container) {
    switch (container) {
        case Container::flac: return SampleEncoding::pcm24;
        case Container::ogg: return SampleEncoding::vorbis;
        case Container::wav:
        case Container::aiff:
        case Container::raw:
        case Container::rf64:
        case Container::w64:
            break;
    }
    return SampleEncoding::float32;
}

// The effect adds its dither below the last bit of every 32-bit float sample
// and lifts digital silence to a floor near -150 dBFS: both live below a
// 24-bit step, let alone a 16-bit one.
void addDepthNotes(SampleEncoding encoding, std::vector<std::string>& notes) {
    switch (encoding) {
        case SampleEncoding::pcm16:
        case SampleEncoding::pcm24:
            // With full scale at 1, a 24-bit step is 2^-23, about -138 dBFS, so a floor near -150
            // dBFS rounds away.
            notes.push_back(std::string(encoding == SampleEncoding::pcm16 ? "16" : "24") +
                            "-bit output: the effect's dither and its noise floor lie far below one " +
                            (encoding == SampleEncoding::pcm16 ? "16" : "24") +
                            "-bit step, so they are rounded away; the file holds the saturated signal "
                            "rounded to the nearest step, without new dither. Keep the default 32-bit "
                            "float to keep every bit the effect made.");
            break;
        case SampleEncoding::pcm32:
            // A float has 24 significant bits, so from 2^-8 up to 2^-7 its spacing is 2^-31,
            // exactly one 32-bit integer step. Quieter samples are spaced more finely than that
            // and must be rounded.
            notes.push_back("32-bit integer output: loud samples convert exactly, but samples quieter than "
                            "about -48 dBFS (2^-8), the dither and the noise floor are rounded to 32-bit steps. "
                            "Keep the default 32-bit float to keep every bit the effect made.");
            break;
        case SampleEncoding::vorbis:
            notes.push_back("Ogg Vorbis is lossy: the dither and the finest detail of the effect are not kept. "
                            "Use it for listening, not for comparing renders.");
            break;
        case SampleEncoding::float32:
        case SampleEncoding::float64: break;
    }
}

}  // namespace

OutputFormat resolveOutputFormat(const OutputFormatRequest& request, const std::string& outputPath) {
    OutputFormat format;
    // An explicit request wins over the extension, and an extension that is not recognised falls
    // back to WAV.
    format.container =
        request.container.value_or(audio_file::containerFromExtension(outputPath).value_or(Container::wav));
    format.encoding = request.encoding.value_or(defaultEncoding(format.container));

    if (format.container == Container::flac &&
        format.encoding != SampleEncoding::pcm16 && format.encoding != SampleEncoding::pcm24) {
        throw RenderError(outputPath + ": FLAC holds 16 or 24-bit integers only; use --bits 16 or --bits 24, "
                                       "or --format wav for float");
    }
    // The default for Ogg passes, so this is reached only when an encoding was asked for, as with
    // --bits 16.
    if (format.container == Container::ogg && format.encoding != SampleEncoding::vorbis) {
        throw RenderError(outputPath + ": Ogg Vorbis is lossy and has no bit depth; leave out --bits");
    }
    if (format.container != Container::ogg && format.encoding == SampleEncoding::vorbis) {
        throw RenderError(outputPath + ": Vorbis needs the Ogg container");
    }
    format.description = audio_file::describe(format);
    const std::optional<Container> named = audio_file::containerFromExtension(outputPath);
    // A name without a known extension contradicts nothing and gets no note. The note quotes the
    // description, so that has to be set first.
    if (request.container && named && *named != format.container) {
        format.notes.push_back(std::string("the output's name ends in another format's extension; the file holds ") +
                               format.description + ".");
    }
    addDepthNotes(format.encoding, format.notes);
    return format;
}

}  // namespace tavelmorine::render
