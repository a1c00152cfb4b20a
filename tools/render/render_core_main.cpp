// tavelmorine_render_core: the render command on the signal core itself, with
// no plug-in loaded. It stands in for "vsthost render" in the demo until the
// hosts exist, and takes the same words with the word "core" as PLUGIN.
#include <iostream>
#include <string>
#include <vector>

#include "core_processor.h"
#include "render_error.h"
#include "run_render.h"

namespace {

constexpr const char* kProgram = "tavelmorine_render_core";

std::unique_ptr<tavelmorine::render::StereoProcessor> makeCoreProcessor(
    const tavelmorine::render::RenderRequest& request) {
    if (request.pluginPath != "core") {
        throw tavelmorine::render::RenderError(
            request.pluginPath + ": this command runs the built-in signal core only; give 'core' as PLUGIN, "
                                 "or use a plug-in host to render through a plug-in file");
    }
    // Seeds come from the C library's unseeded rand, as in a fresh plug-in instance.
    return std::make_unique<tavelmorine::render::CoreStereoProcessor>();
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty() || words[0] == "-h" || words[0] == "--help") {
        std::cout << "usage: " << kProgram << " render core IN OUT [options]\n"
                  << "run '" << kProgram << " render --help' for the options\n";
        return words.empty() ? 2 : 0;
    }
    if (words[0] != "render") {
        std::cerr << kProgram << ": unknown command '" << words[0] << "'; the only command is render\n";
        return 2;
    }
    return tavelmorine::render::renderCommand({words.begin() + 1, words.end()}, &makeCoreProcessor, kProgram);
}
