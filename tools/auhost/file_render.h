// Renders an audio file through a hosted unit (libsndfile in, 32-bit float out).
#pragma once

#include <string>

#include "au_host.h"

namespace auhost {

struct FileRenderOptions {
    float asym = 0.5f;
    UInt32 blockFrames = 512;
};

// 0 on success; otherwise a message in error.
int renderFile(const LoadedComponent& component, const std::string& inputPath, const std::string& outputPath,
               const FileRenderOptions& options, std::string& error);

}  // namespace auhost
