#pragma once

// What the signal cases share: an instance processing on its own audio
// thread, made right after srand(seed) so that two rigs with one seed start
// from the same noise (the C library's rand is per thread on Windows and
// per process on Linux; both rigs are made on the main thread).

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "audio_thread.h"
#include "bit_comparison.h"
#include "clap_host_error.h"
#include "clap_instance.h"
#include "program_material.h"

namespace claphost::check {

class Rig {
public:
    Rig(std::shared_ptr<ClapLibrary> library, unsigned seed, std::uint32_t maxFrames = 8192)
        : instance_(makeInstance(std::move(library), seed)) {
        if (!instance_->activate(48000.0, 1, maxFrames)) throw ClapHostError("activate answered false");
        bool started = false;
        audio_.run([&] { started = instance_->startProcessing(); });
        if (!started) throw ClapHostError("start_processing answered false");
    }
    ~Rig() {
        audio_.run([&] { instance_->stopProcessing(); });
        instance_->deactivate();
    }

    ClapInstance& instance() { return *instance_; }
    AudioThread& audio() { return audio_; }

    template <typename Sample>
    clap_process_status process(const Sample* const* inputs, Sample* const* outputs, std::uint32_t frames,
                                std::span<const ParameterChange> changes = {}) {
        clap_process_status status = CLAP_PROCESS_ERROR;
        audio_.run([&] { status = instance_->process(inputs, outputs, frames, changes); });
        return status;
    }

private:
    static std::unique_ptr<ClapInstance> makeInstance(std::shared_ptr<ClapLibrary> library, unsigned seed) {
        std::srand(seed);
        return std::make_unique<ClapInstance>(std::move(library));
    }

    std::unique_ptr<ClapInstance> instance_;
    AudioThread audio_;
};

// Two channels of samples.
template <typename Sample>
struct Channels {
    std::vector<Sample> left;
    std::vector<Sample> right;
    explicit Channels(std::size_t frames = 0) : left(frames), right(frames) {}
    // Channel pointers from start on.
    std::vector<const Sample*> from(std::size_t start) const { return {left.data() + start, right.data() + start}; }
    std::vector<Sample*> from(std::size_t start) { return {left.data() + start, right.data() + start}; }
};

// Ordinary program material (program_material.h).
template <typename Sample>
Channels<Sample> material(std::size_t frames, std::mt19937& random, double peak) {
    Channels<Sample> signal(frames);
    check_support::fillProgramMaterial(signal.left.data(), signal.right.data(), frames, random, peak);
    return signal;
}

using core_reference::sameBits;

template <typename Sample>
std::size_t differences(const Channels<Sample>& a, const Channels<Sample>& b) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.left.size(); ++i) {
        count += !sameBits(a.left[i], b.left[i]);
        count += !sameBits(a.right[i], b.right[i]);
    }
    return count;
}

}  // namespace claphost::check
