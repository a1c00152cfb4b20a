// threads: what a host's automation and interface threads do while its
// audio thread processes. 10^6 setParameter calls from one thread race
// 10^4 blocks of 32 frames on another; then 2,000 rounds of parameter
// writes and reads, displays and chunk saves and restores race blocks in
// both precisions; then two interface threads save chunks and rename and
// read the program at the same time (hosts do not promise to serialise
// them). Run under ThreadSanitizer on Linux, where any data race is
// reported.
#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cases.h"
#include "effect_expectations.h"
#include "plugin_instance.h"
#include "signal_checks.h"
#include "vst2_text_limits.h"

namespace vsthost::check {

namespace {

constexpr int kParameterWrites = 1000000;
constexpr int kBlocks = 10000;
constexpr VstInt32 kFrames = 32;
constexpr int kRequestRounds = 2000;
constexpr VstInt32 kRequestFrames = 64;
constexpr int kLeastRequestBlocks = 200;
constexpr VstInt32 kIndex = expected::kAsym.index;

struct Race {
    std::uint64_t nonFinite = 0;
    bool lastKept = false;
    VstIntPtr closed = 0;
};

// The audio thread processes float blocks while this one writes the
// parameter as fast as it can. The effect is called directly: the audit's
// bookkeeping belongs to one thread.
Race parameterRace(const std::shared_ptr<PluginLibrary>& library) {
    PluginInstance instance(library);
    instance.resume(48000.0f, kFrames);
    AEffect* effect = &instance.effect();
    std::atomic<bool> audioStarted{false};
    Race race;
    std::thread audio([&] {
        std::vector<float> in[2] = {std::vector<float>(kFrames, 0.5f), std::vector<float>(kFrames, -0.5f)};
        std::vector<float> out[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
        float* inputs[2] = {in[0].data(), in[1].data()};
        float* outputs[2] = {out[0].data(), out[1].data()};
        audioStarted = true;
        for (int block = 0; block < kBlocks; ++block) {
            effect->processReplacing(effect, inputs, outputs, kFrames);
            for (const auto& channel : out) {
                for (float sample : channel) race.nonFinite += std::isfinite(sample) ? 0 : 1;
            }
        }
    });
    while (!audioStarted) std::this_thread::yield();
    float last = 0.0f;
    for (int i = 0; i < kParameterWrites; ++i) {
        last = static_cast<float>(i % 1001) / 1000.0f;
        effect->setParameter(effect, kIndex, last);
    }
    audio.join();
    race.lastKept = effect->getParameter(effect, kIndex) == last;
    instance.suspend();
    race.closed = instance.close();
    return race;
}

struct RequestRace {
    int blocks = 0;
    std::uint64_t nonFinite = 0;
    std::uint64_t wrongReads = 0;  // getParameter or a saved chunk other than the value just written
    std::uint64_t failedSaves = 0;
    bool lastKept = false;
};

// A host's interface thread writes the parameter, reads it and its display
// back and saves and restores the state while both process callbacks run.
RequestRace requestRace(const std::shared_ptr<PluginLibrary>& library) {
    PluginInstance instance(library);
    instance.resume(44100.0f, kRequestFrames);
    AEffect* effect = &instance.effect();
    std::mt19937 random(12);
    std::vector<float> in32[2] = {std::vector<float>(kRequestFrames), std::vector<float>(kRequestFrames)};
    fillOrdinary(in32[0], kRequestFrames, random, 1.4);
    fillOrdinary(in32[1], kRequestFrames, random, 0.8);
    std::vector<double> in64[2] = {std::vector<double>(in32[0].begin(), in32[0].end()),
                                   std::vector<double>(in32[1].begin(), in32[1].end())};
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    RequestRace race;
    std::thread audio([&] {
        std::vector<float> out32[2] = {std::vector<float>(kRequestFrames), std::vector<float>(kRequestFrames)};
        std::vector<double> out64[2] = {std::vector<double>(kRequestFrames), std::vector<double>(kRequestFrames)};
        float* i32[2] = {in32[0].data(), in32[1].data()};
        float* o32[2] = {out32[0].data(), out32[1].data()};
        double* i64[2] = {in64[0].data(), in64[1].data()};
        double* o64[2] = {out64[0].data(), out64[1].data()};
        while (!done.load() || blocks.load() < kLeastRequestBlocks) {
            effect->processReplacing(effect, i32, o32, kRequestFrames);
            effect->processDoubleReplacing(effect, i64, o64, kRequestFrames);
            for (VstInt32 i = 0; i < kRequestFrames; ++i) {
                for (int c = 0; c < 2; ++c) {
                    race.nonFinite += std::isfinite(out32[c][i]) && std::isfinite(out64[c][i]) ? 0 : 1;
                }
            }
            blocks.fetch_add(1);
        }
    });
    float last = expected::kAsym.defaultValue;
    for (int i = 0; i < kRequestRounds; ++i) {
        last = static_cast<float>(i % 101) / 100.0f;
        effect->setParameter(effect, kIndex, last);
        race.wrongReads += effect->getParameter(effect, kIndex) == last ? 0 : 1;
        char display[kVstMaxParamStrLen + 1];
        effect->dispatcher(effect, effGetParamDisplay, kIndex, 0, display, 0.0f);
        if (i % 10 == 0) {
            void* chunk = nullptr;
            const VstIntPtr size = effect->dispatcher(effect, effGetChunk, 0, 0, &chunk, 0.0f);
            if (size != static_cast<VstIntPtr>(expected::kChunkBytes) || chunk == nullptr) {
                ++race.failedSaves;
                continue;
            }
            const std::vector<unsigned char> bytes(static_cast<unsigned char*>(chunk),
                                                   static_cast<unsigned char*>(chunk) + size);
            race.wrongReads += bytes == expected::chunkFor(last) ? 0 : 1;
            effect->dispatcher(effect, effSetChunk, 0, size, chunk, 0.0f);
        }
    }
    done.store(true);
    audio.join();
    race.blocks = blocks.load();
    race.lastKept = effect->getParameter(effect, kIndex) == last;
    return race;
}

constexpr int kSaveRounds = 2000;

struct SaveRace {
    std::uint64_t wrongChunks = 0;  // a saved chunk that is not the parameter's bytes
    std::uint64_t wrongNames = 0;   // a program name read back that neither thread wrote
};

// Two threads each save the state and rename and read the program, all at
// once; every chunk must hold the parameter and every name read must be
// whole.
SaveRace saveRace(const std::shared_ptr<PluginLibrary>& library) {
    PluginInstance instance(library);
    AEffect* effect = &instance.effect();
    constexpr float kValue = 0.25f;
    effect->setParameter(effect, kIndex, kValue);
    const std::vector<unsigned char> expectedChunk = expected::chunkFor(kValue);
    const std::string names[2] = {"first interface thread", "second thread"};
    std::atomic<std::uint64_t> wrongChunks{0};
    std::atomic<std::uint64_t> wrongNames{0};
    std::atomic<int> ready{0};
    auto saver = [&](int self) {
        std::string mine = names[self];
        ready.fetch_add(1);
        while (ready.load() < 2) std::this_thread::yield();
        for (int round = 0; round < kSaveRounds; ++round) {
            void* chunk = nullptr;
            const VstIntPtr size = effect->dispatcher(effect, effGetChunk, 0, 0, &chunk, 0.0f);
            const bool chunkRight = size == static_cast<VstIntPtr>(expected::kChunkBytes) && chunk != nullptr &&
                                    std::memcmp(chunk, expectedChunk.data(), expectedChunk.size()) == 0;
            wrongChunks.fetch_add(chunkRight ? 0 : 1);
            effect->dispatcher(effect, effSetProgramName, 0, 0, mine.data(), 0.0f);
            char read[kVstMaxProgNameLen + 1] = {};
            effect->dispatcher(effect, effGetProgramName, 0, 0, read, 0.0f);
            const bool whole = read == names[0] || read == names[1];
            wrongNames.fetch_add(whole ? 0 : 1);
        }
    };
    std::thread first(saver, 0);
    std::thread second(saver, 1);
    first.join();
    second.join();
    return {wrongChunks.load(), wrongNames.load()};
}

CaseResult runThreads(CheckContext& context) {
    const Race race = parameterRace(context.library);
    const RequestRace requests = requestRace(context.library);
    const SaveRace saves = saveRace(context.library);
    const std::string figures = figuresText(
        kParameterWrites, " setParameter calls raced ", kBlocks, " blocks of ", kFrames, " frames: ", race.nonFinite,
        " non-finite samples, last value ", race.lastKept ? "kept" : "LOST", ", close answered ", race.closed, "; ",
        kRequestRounds, " request rounds raced ", requests.blocks, " float+double blocks: ", requests.nonFinite,
        " non-finite, ", requests.wrongReads, " wrong reads, ", requests.failedSaves, " failed saves, last value ",
        requests.lastKept ? "kept" : "LOST", "; two threads saving and renaming ", kSaveRounds,
        " times each: ", saves.wrongChunks, " wrong chunks, ", saves.wrongNames, " broken names");
    return passIf(race.nonFinite == 0 && race.lastKept && race.closed == 1 && requests.nonFinite == 0 &&
                      requests.wrongReads == 0 && requests.failedSaves == 0 && requests.lastKept &&
                      requests.blocks >= kLeastRequestBlocks && saves.wrongChunks == 0 && saves.wrongNames == 0,
                  figures);
}

}  // namespace

const CheckCase kThreadsCase{
    "threads", "automation and interface requests (parameter, display, chunks) on one thread racing blocks on another",
    runThreads};

}  // namespace vsthost::check
