// threads: 10^6 setParameter calls from one thread racing 10^4 blocks of 32
// frames on another, as a host's automation and audio threads do. Run
// under ThreadSanitizer on Linux, where any data race is reported.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include "audited_effect.h"
#include "check_case.h"
#include "host_error.h"

namespace vsthost::check {

namespace {

constexpr int kParameterWrites = 1000000;
constexpr int kBlocks = 10000;
constexpr VstInt32 kFrames = 32;

CaseResult runThreads(CheckContext& context) {
    AEffect* effect = createUnaudited(*context.library);
    if (effect == nullptr) throw HostError("the entry point returned no effect");
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher(effect, effSetBlockSize, 0, kFrames, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);

    std::atomic<bool> audioStarted{false};
    std::uint64_t nonFinite = 0;
    std::thread audio([&] {
        std::vector<float> in[2] = {std::vector<float>(kFrames, 0.5f), std::vector<float>(kFrames, -0.5f)};
        std::vector<float> out[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
        float* inputs[2] = {in[0].data(), in[1].data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        audioStarted = true;
        for (int block = 0; block < kBlocks; ++block) {
            effect->processReplacing(effect, inputs, outputs, kFrames);
            for (const auto& channel : out) {
                for (float sample : channel) nonFinite += std::isfinite(sample) ? 0 : 1;
            }
        }
    });
    while (!audioStarted) std::this_thread::yield();
    float last = 0.0f;
    for (int i = 0; i < kParameterWrites; ++i) {
        last = static_cast<float>(i % 1001) / 1000.0f;
        effect->setParameter(effect, 0, last);
    }
    audio.join();
    const float readBack = effect->getParameter(effect, 0);
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    const VstIntPtr closed = effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    char figures[300];
    std::snprintf(figures, sizeof figures,
                  "%d setParameter calls raced %d blocks of %d frames: %llu non-finite samples, last value %s, "
                  "close answered %lld",
                  kParameterWrites, kBlocks, static_cast<int>(kFrames), static_cast<unsigned long long>(nonFinite),
                  readBack == last ? "kept" : "LOST", static_cast<long long>(closed));
    return passIf(nonFinite == 0 && readBack == last && closed == 1, figures);
}

const CaseRegistration registration{CheckCase{
    "threads", "10^6 setParameter calls on one thread racing 10^4 blocks of 32 frames on another", runThreads}};

}  // namespace

}  // namespace vsthost::check
