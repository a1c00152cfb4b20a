// The host writes the parameter and saves or restores state on its own
// thread while the audio thread processes: race-free under ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "core_reference.h"
#include "plugin_instance.h"

namespace tavelmorine::test {
namespace {

TEST(PluginThreads, ParameterAndChunkRequestsRaceProcessingSafely) {
    auto library = std::make_shared<vsthost::PluginLibrary>(TAVELMORINE_SO_PATH);
    vsthost::PluginInstance instance(library);
    // The block size announced here is the one used in each processing call below.
    instance.resume(44100.0f, 64);
    AEffect* effect = &instance.effect();

    const auto input32 = testSignal<float>(64);
    const auto input64 = testSignal<double>(64);
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    // A plain bool is enough: only the audio thread touches it until join, and the main thread
    // reads it after that.
    bool allFinite = true;

    std::thread audio([&] {
        vsthost::StereoSignal<float> out32;
        vsthost::StereoSignal<double> out64;
        out32.resize(64);
        out64.resize(64);
        // The plug-in interface takes non-const input pointers, hence the casts.
        float* in32[2] = {const_cast<float*>(input32.left.data()), const_cast<float*>(input32.right.data())};
        float* o32[2] = {out32.left.data(), out32.right.data()};
        double* in64[2] = {const_cast<double*>(input64.left.data()), const_cast<double*>(input64.right.data())};
        double* o64[2] = {out64.left.data(), out64.right.data()};
        // Ends only when the requests are over and 200 blocks are done, so a quick main loop
        // cannot cut the processing short.
        while (!done.load() || blocks.load() < 200) {
            effect->processReplacing(effect, in32, o32, 64);
            effect->processDoubleReplacing(effect, in64, o64, 64);
            for (int i = 0; i < 64; ++i) {
                allFinite = allFinite && std::isfinite(out32.left[i]) && std::isfinite(out64.right[i]);
            }
            blocks.fetch_add(1);
        }
    });

    float last = 0.5f;
    for (int i = 0; i < 2000; ++i) {
        // Runs through 0.00 to 1.00 in steps of 0.01 with both ends included: i = 100 gives 1 and
        // i = 101 starts again at 0.
        last = static_cast<float>(i % 101) / 100.0f;
        effect->setParameter(effect, 0, last);
        // Exact equality holds because this thread is the only one that sets the parameter.
        EXPECT_EQ(effect->getParameter(effect, 0), last);
        char display[9];
        effect->dispatcher(effect, effGetParamDisplay, 0, 0, display, 0.0f);
        if (i % 10 == 0) {
            void* chunk = nullptr;
            // The answer is the size in bytes, 4 for a single float. The chunk's memory belongs to
            // the plug-in, so it is not freed here.
            ASSERT_EQ(effect->dispatcher(effect, effGetChunk, 0, 0, &chunk, 0.0f), 4);
            float saved;
            std::memcpy(&saved, chunk, sizeof saved);
            EXPECT_EQ(saved, last);
            // Restores the value just saved, so last is still the expected one.
            effect->dispatcher(effect, effSetChunk, 0, 4, chunk, 0.0f);
        }
    }
    done.store(true);
    audio.join();
    EXPECT_TRUE(allFinite);
    EXPECT_GE(blocks.load(), 200);
    EXPECT_EQ(instance.getParameter(0), last);
}

}  // namespace
}  // namespace tavelmorine::test
