// thread-rules: the plug-in's life with CLAP's thread roles kept: main-thread
// calls on the main thread, audio-thread calls on the audio thread, and
// main-thread questions (values, texts) asked while the audio thread
// processes. The plug-in's calls into the host are checked against the same
// rules (none inside create_plugin, none before init); none may break them.

#include <atomic>
#include <string>
#include <thread>

#include "check_case.h"
#include "rig.h"

namespace claphost::check {

namespace {

CaseResult runThreadRules(CheckContext& context) {
    std::mt19937 random(8);
    const auto input = material<float>(4096, random, 1.0);
    Channels<float> output(4096);
    std::uint64_t violations = 0;
    std::string first;
    int questions = 0;
    int blocks = 0;
    for (int cycle = 0; cycle < 3; ++cycle) {
        ClapInstance instance(context.library);
        AudioThread audio;
        if (!instance.activate(44100.0, 1, 512)) return {false, "activate answered false"};
        clap_param_info_t info{};
        const bool hasParameter =
            instance.params() != nullptr && instance.params()->get_info(&instance.plugin(), 0, &info);
        std::atomic<bool> processing{true};
        // The audio thread runs blocks while the main thread asks questions.
        std::thread feeder([&] {
            audio.run([&] {
                instance.startProcessing();
                for (std::size_t start = 0; start + 512 <= 4096; start += 512) {
                    const ParameterChange change{10, info.id, info.min_value};
                    instance.process(input.from(start).data(), output.from(start).data(), 512,
                                     {&change, hasParameter ? 1u : 0u});
                    ++blocks;
                }
                instance.flush({});
                instance.stopProcessing();
            });
            processing = false;
        });
        char text[64];
        while (processing.load()) {
            if (hasParameter) {
                instance.parameterValue(info.id);
                instance.params()->value_to_text(&instance.plugin(), info.id, info.default_value, text, sizeof text);
            }
            ++questions;
            std::this_thread::yield();
        }
        feeder.join();
        instance.deactivate();
        violations += instance.host().violations();
        if (first.empty()) first = instance.host().firstViolation();
    }
    return {violations == 0, std::to_string(blocks) + " blocks on the audio thread, " + std::to_string(questions) +
                                 " main-thread questions meanwhile, " + std::to_string(violations) +
                                 " thread-rule violations" + (first.empty() ? "" : " (first: " + first + ")")};
}

const CaseRegistration threadRules{{"thread-rules",
                                    "main- and audio-thread calls each on their thread, questions during processing; "
                                    "the plug-in's host calls obey the rules",
                                    runThreadRules}};

}  // namespace

}  // namespace claphost::check
