#include "render_arguments.h"

#include <charconv>
#include <cmath>

namespace tavelmorine::render {
namespace {

bool parseDouble(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && next == end && std::isfinite(value);
}

bool parseInt(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && next == end;
}

#if defined(_WIN32)
// The Windows hosts carry our own WAV code, not libsndfile.
constexpr const char* kFormatsRead =
    "IN: WAV (8/16/24/32-bit integer or 32/64-bit float), mono or stereo, any sample rate;\n"
    "a mono file feeds both channels. This build reads and writes WAV only.\n";
#else
constexpr const char* kFormatsRead =
    "IN: WAV, AIFF, FLAC or Ogg, mono or stereo, any sample rate and bit depth;\n"
    "a mono file feeds both channels.\n";
#endif

}  // namespace

std::string renderUsage(const std::string& program) {
    return "usage: " + program +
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
           "  --format wav|aiff|flac|ogg\n"
           "                       container of OUT (default: from OUT's extension, else wav)\n"
           "  --bits 16|24|32|float|double\n"
           "                       sample format of OUT (default float, 24 for FLAC); 32 is\n"
           "                       integer. The effect's dither lives below every integer step:\n"
           "                       16 and 24-bit output round it away.\n";
}

bool wantsRenderHelp(const std::vector<std::string>& words) {
    for (const std::string& word : words) {
        if (word == "--") return false;
        if (word == "-h" || word == "--help") return true;
    }
    return false;
}

RenderRequest parseRenderArguments(const std::vector<std::string>& words) {
    RenderRequest request;
    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (optionsEnded || word.size() < 2 || word.compare(0, 2, "--") != 0) {
            paths.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = word;
        std::string value;
        const std::size_t equals = word.find('=');
        if (equals != std::string::npos) {
            name = word.substr(0, equals);
            value = word.substr(equals + 1);
        } else {
            if (i + 1 >= words.size()) throw UsageError(name + " needs a value");
            value = words[++i];
        }

        if (name == "--asym") {
            double asym = 0.0;
            if (!parseDouble(value, asym) || asym < 0.0 || asym > 1.0) {
                throw UsageError("--asym takes a value from 0 to 1, not '" + value + "'");
            }
            request.asym = static_cast<float>(asym);
        } else if (name == "--automation") {
            if (value.empty()) throw UsageError("--automation needs a file name");
            request.automationPath = value;
        } else if (name == "--precision") {
            if (value == "32") {
                request.precision = Precision::float32;
            } else if (value == "64") {
                request.precision = Precision::float64;
            } else {
                throw UsageError("--precision takes 32 or 64, not '" + value + "'");
            }
        } else if (name == "--block") {
            int block = 0;
            if (!parseInt(value, block) || block < 1 || block > kMaxBlockFrames) {
                throw UsageError("--block takes a frame count from 1 to " + std::to_string(kMaxBlockFrames) +
                                 ", not '" + value + "'");
            }
            request.blockFrames = block;
        } else if (name == "--format") {
            request.format.container = containerFromName(value);
            if (!request.format.container) throw UsageError("--format takes wav, aiff, flac or ogg, not '" + value + "'");
        } else if (name == "--bits") {
            request.format.encoding = encodingFromBits(value);
            if (!request.format.encoding) throw UsageError("--bits takes 16, 24, 32, float or double, not '" + value + "'");
        } else {
            throw UsageError("unknown option " + name);
        }
    }
    if (paths.size() != 3) {
        throw UsageError("expected PLUGIN IN OUT, got " + std::to_string(paths.size()) +
                         (paths.size() == 1 ? " path" : " paths"));
    }
    for (const std::string& path : paths) {
        if (path.empty()) throw UsageError("PLUGIN, IN and OUT must not be empty");
    }
    if (request.asym && !request.automationPath.empty()) {
        throw UsageError("--asym and --automation both set Asym; give one of them");
    }
    request.pluginPath = paths[0];
    request.inputPath = paths[1];
    request.outputPath = paths[2];
    return request;
}

}  // namespace tavelmorine::render
