/*
 * Holds the help text of the render command and turns its words into a RenderRequest. The words
 * are first split into options and paths against kRenderOptions; a loop then checks each option's
 * value and stores it, and the three paths are filled in last. Mistakes in the values are thrown
 * as UsageError quoting what was typed. Only the words are judged here: whether files exist, or
 * whether container and encoding fit together, is left to other code.
 */
#include "render_arguments.h"

#include "arguments.h"
#include "command_error.h"
#include "numbers.h"

namespace tavelmorine::render {
namespace {

using command_line::UsageError;

// Keep this table in step with the if chain in parseRenderArguments: an option listed here without
// a branch there would have no effect. --force is the entry marked false, and its branch reads no
// value.
constexpr command_line::AcceptedOption kRenderOptions[] = {
    {"--asym"}, {"--automation"}, {"--precision"}, {"--block"}, {"--format"}, {"--bits"},
    {"--force", false},
};

#if defined(_WIN32)
// The Windows hosts carry our own WAV code, not libsndfile.
constexpr const char* kFormatsRead =
    "IN: WAV (8/16/24/32-bit integer or 32/64-bit float), mono or stereo, any sample rate;\n"
    "a mono file feeds both channels. This build reads and writes WAV only.\n";
#else
// Spliced into the middle of the usage text, so it has to end with a newline.
constexpr const char* kFormatsRead =
    "IN: WAV, AIFF, FLAC or Ogg, mono or stereo, any sample rate and bit depth;\n"
    "a mono file feeds both channels.\n";
#endif

}  // namespace

std::string renderUsage(std::string_view program) {
    // The leading std::string is what makes + work on the literals after it. The block limit is
    // written out in this text while the parser takes it from kMaxBlockFrames, so a change to one
    // needs the other.
    return "usage: " + std::string(program) +
           " render PLUGIN IN OUT [options]\n"
           "\n"
           "Processes the audio file IN through the effect and writes OUT (stereo).\n" +
           kFormatsRead +
           "\n"
           "  --asym V             Asym from 0 to 1 for the whole file (0.5 passes audio unchanged)\n"
           "  --automation FILE    Asym over time: lines of 'time_in_seconds value', '#' comments;\n"
           "                       straight lines between points, applied at each block's start\n"
           "  --precision 32|64    the effect's 32-bit float path (default) or its 64-bit path\n"
           "  --block N            frames per process call, 1 to 1048576 (default 512)\n"
           "  --format wav|aiff|flac|ogg|w64|rf64\n"
           "                       container of OUT (default: from OUT's extension, else wav);\n"
           "                       a WAV of more than 4 GiB is written as RF64\n"
           "  --bits 16|24|32|float|double\n"
           "                       sample format of OUT (default float, 24 for FLAC); 32 is\n"
           "                       integer. The effect's dither lives below every integer step:\n"
           "                       16 and 24-bit output round it away.\n"
           "  --force              replace OUT even when it is write-protected\n"
           "\n"
           "OUT is a new name or a regular file, replaced only once the render has\n"
           "finished and keeping its permissions; if OUT is a symbolic link, the file\n"
           "it points to is replaced and the link stays. Devices, FIFOs and\n"
           "directories are refused.\n"
           "\n"
           "No ending of the render leaves a half-written file. On Linux the render has\n"
           "no name until it is complete; replacing an existing OUT then takes a hidden\n"
           "name, .OUT.partial-..., for the moment between two system calls (no call\n"
           "gives a nameless file a name that replaces another), and only SIGKILL in\n"
           "that moment leaves that file behind, complete.\n";
}

RenderRequest parseRenderArguments(std::span<const std::string> words) {
    const command_line::ParsedArguments parsed = command_line::parseArguments(words, kRenderOptions);
    RenderRequest request;
    for (const auto& [name, value] : parsed.options) {
        if (name == "--asym") {
            const std::optional<double> asym = command_line::parseFiniteNumber(value);
            // Both ends are allowed. The range is tested on the double, so a value just above 1
            // cannot slip in by rounding to float.
            if (!asym || *asym < 0.0 || *asym > 1.0) {
                throw UsageError("--asym takes a value from 0 to 1, not '" + value + "'");
            }
            request.asym = static_cast<float>(*asym);
        } else if (name == "--automation") {
            // An empty automationPath stands for no automation in the check after the loop, so an
            // empty name must not be stored.
            if (value.empty()) throw UsageError("--automation needs a file name");
            request.automationPath = value;
        } else if (name == "--precision") {
            // Compared as text, not as a number: "32.0" or "032" is refused.
            if (value == "32") {
                request.precision = Precision::float32;
            } else if (value == "64") {
                request.precision = Precision::float64;
            } else {
                throw UsageError("--precision takes 32 or 64, not '" + value + "'");
            }
        } else if (name == "--block") {
            const std::optional<long long> block = command_line::parseWholeNumber(value);
            // The range is tested on the long long, before the cast to int. Cast first, 4294967297
            // would typically wrap to 1 and pass as a valid block size.
            if (!block || *block < 1 || *block > kMaxBlockFrames) {
                throw UsageError("--block takes a frame count from 1 to " + std::to_string(kMaxBlockFrames) +
                                 ", not '" + value + "'");
            }
            request.blockFrames = static_cast<int>(*block);
        } else if (name == "--format") {
            request.format.container = audio_file::containerFromName(value);
            // An unknown name leaves the optional empty, which would otherwise read as no --format
            // given and quietly fall back to the default.
            if (!request.format.container) throw UsageError("--format takes wav, aiff, flac or ogg (or w64, rf64), not '" + value + "'");
        } else if (name == "--force") {
            request.force = true;
        } else if (name == "--bits") {
            // Only the word itself is checked here. Whether the encoding suits the container is
            // decided in resolveOutputFormat, since the container may still come from a later
            // --format or from OUT's extension.
            request.format.encoding = audio_file::encodingFromBits(value);
            if (!request.format.encoding)
                throw UsageError("--bits takes 16, 24, 32, float or double, not '" + value + "'");
        }
    }
    // Has to come before paths[0] to paths[2] are read below, as the indexing itself checks
    // nothing. Bad option values are reported ahead of path mistakes because the loop has already
    // run.
    command_line::requirePaths(parsed, {"PLUGIN", "IN", "OUT"});
    // Tested after the loop, so the two options clash whichever comes first on the command line.
    if (request.asym && !request.automationPath.empty()) {
        throw UsageError("--asym and --automation both set Asym; give one of them");
    }
    // The order is fixed by the usage line: PLUGIN, IN, OUT. The paths are kept as typed.
    request.pluginPath = parsed.paths[0];
    request.inputPath = parsed.paths[1];
    request.outputPath = parsed.paths[2];
    return request;
}

}  // namespace tavelmorine::render
