/*
 * Loads the plug-in's shared object, looks up its entry point and drives instances through the
 * function pointers of descriptor 0. One library object stays open for the whole program, so
 * instances can hold descriptor pointers without owning it. A test constructs an instance,
 * activates it, sends audio through it and deactivates it; the destructor does whatever of the
 * shutdown is left.
 */
#pragma once

// The built LV2 library opened the way a host opens it, and instances driven
// through its descriptor alone.

#include <dlfcn.h>

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include <lv2/core/lv2.h>

#include "stereo_reference.h"

namespace tavelmorine::test {

class Lv2Library {
public:
    // RTLD_NOW resolves the symbols at load, so an unresolved one fails here and not in the middle
    // of a run. RTLD_LOCAL keeps the plug-in's symbols from serving libraries loaded later.
    explicit Lv2Library(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        if (handle_ == nullptr) throw std::runtime_error(dlerror());
        entry_ = reinterpret_cast<LV2_Descriptor_Function>(dlsym(handle_, "lv2_descriptor"));
        if (entry_ == nullptr) throw std::runtime_error("no lv2_descriptor in " + path);
    }
    ~Lv2Library() { dlclose(handle_); }
    Lv2Library(const Lv2Library&) = delete;
    Lv2Library& operator=(const Lv2Library&) = delete;

    const LV2_Descriptor* descriptor(std::uint32_t index) const { return entry_(index); }

private:
    void* handle_;
    LV2_Descriptor_Function entry_ = nullptr;
};

// The plug-in's library, opened once per test program.
inline const Lv2Library& plugin() {
    static const Lv2Library library(TAVELMORINE_LV2_BINARY);
    return library;
}

// The values are the port indexes of the bundle's data, 0 for in_left to 4 for asym, so their
// order must not change.
enum Port : std::uint32_t { kInputLeft, kInputRight, kOutputLeft, kOutputRight, kAsym };

class Lv2Instance {
public:
    explicit Lv2Instance(const LV2_Feature* const* features = kNoFeatures)
        : descriptor_(plugin().descriptor(0)),
          handle_(descriptor_->instantiate(descriptor_, 48000.0, TAVELMORINE_LV2_BUNDLE "/", features)) {
        if (handle_ == nullptr) throw std::runtime_error("instantiate answered null");
    }
    ~Lv2Instance() {
        // LV2 wants an active instance deactivated before cleanup; the flag prevents a second
        // deactivate after an explicit one.
        if (active_) descriptor_->deactivate(handle_);
        descriptor_->cleanup(handle_);
    }
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    void connect(std::uint32_t port, void* data) { descriptor_->connect_port(handle_, port, data); }
    void activate() {
        descriptor_->activate(handle_);
        active_ = true;
    }
    void deactivate() {
        descriptor_->deactivate(handle_);
        active_ = false;
    }
    void run(std::uint32_t frames) { descriptor_->run(handle_, frames); }

    // The blocks through run(), the control port set before each call.
    Stereo process(const Stereo& input, std::span<const Block> blocks) {
        Stereo output(input.frames());
        // Connected once, as the address stays the same and only the value changes. The audio
        // ports move with start: after a block of 300 frames the next one connects at offset 300.
        connect(kAsym, &control_);
        std::size_t start = 0;
        for (const Block& block : blocks) {
            connect(kInputLeft, const_cast<float*>(input.left.data() + start));
            connect(kInputRight, const_cast<float*>(input.right.data() + start));
            connect(kOutputLeft, output.left.data() + start);
            connect(kOutputRight, output.right.data() + start);
            control_ = block.asym;
            run(block.frames);
            start += block.frames;
        }
        // The ports still point into these buffers afterwards, so connect them again before
        // calling run() directly.
        return output;
    }

    static constexpr const LV2_Feature* kNoFeatures[] = {nullptr};

private:
    // Must stay declared before handle_, whose initializer calls through it.
    const LV2_Descriptor* descriptor_;
    LV2_Handle handle_;
    bool active_ = false;
    float control_ = 0.5f;
};

}  // namespace tavelmorine::test
