#pragma once

#include <optional>
#include <string>

#include "output_format.h"
#include "render_loop.h"

namespace tavelmorine::render {

// Everything "render PLUGIN IN OUT [options]" asks for.
struct RenderRequest {
    std::string pluginPath;
    std::string inputPath;
    std::string outputPath;
    std::optional<float> asym;
    std::string automationPath;  // empty: none
    Precision precision = Precision::float32;
    int blockFrames = 512;
    OutputFormatRequest format;
    bool force = false;  // replace a write-protected OUT
};

inline constexpr int kMaxBlockFrames = 1 << 20;

}  // namespace tavelmorine::render
