#pragma once

#include <cstdint>
#include <memory>

#include <lv2/core/lv2.h>

#include "lv2_library.h"

namespace lv2host {

// The ports of the stereo effects this host drives, as their data files
// number them: two audio inputs, two audio outputs, then one control input.
// The host does not read the Turtle data; lilv's tools and the validator
// check that against the files.
enum StereoPort : std::uint32_t {
    kInputLeft = 0,
    kInputRight = 1,
    kOutputLeft = 2,
    kOutputRight = 3,
    kControl = 4,
};

// What the descriptor of plug-in 0 lacks for a host to drive it, or empty:
// a null descriptor, no URI, or a missing function that may not be null.
std::string unusableReason(const LV2_Descriptor* descriptor);

// One instance of plug-in 0 of a library, made with the host's features
// and the bundle's path; deactivated (if active) and cleaned up when it
// goes. Throws Lv2HostError when the descriptor is unusable or instantiate
// answers null. Every call into the plug-in is named to the observer first.
class Lv2Instance {
public:
    using CallObserver = void (*)(const char* name);
    explicit Lv2Instance(std::shared_ptr<const Lv2Library> library, double sampleRate = 48000.0);
    ~Lv2Instance();
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    // Audio class.
    void connect(std::uint32_t port, void* data);
    // The four audio ports, one connect_port call each in port order. The
    // interface takes plain pointers; input ports are only read.
    void connectAudio(const float* inputLeft, const float* inputRight, float* outputLeft, float* outputRight);
    void run(std::uint32_t frames);
    // Instantiation class; a missing activate or deactivate is a call that
    // does nothing.
    void activate();
    void deactivate();
    bool active() const { return active_; }

    const LV2_Descriptor& descriptor() const { return *descriptor_; }
    LV2_Handle handle() const { return handle_; }

    // Where calls are named (check_support's last-call record, in a checker).
    static void observeCalls(CallObserver observer);

private:
    std::shared_ptr<const Lv2Library> library_;
    const LV2_Descriptor* descriptor_;
    LV2_Handle handle_ = nullptr;
    bool active_ = false;
};

}  // namespace lv2host
