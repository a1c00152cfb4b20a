/*
 * Owns one running LV2 plug-in instance, from instantiate to cleanup, and passes calls on through
 * the descriptor's function pointers. The constructor either ends with a usable handle or throws,
 * so the other methods use it untested. Each step is first announced by name to an optional
 * observer, which all instances share.
 */
#include "lv2_instance.h"

#include <atomic>

#include "lv2_host_error.h"
#include "urid_map.h"

namespace lv2host {

namespace {

std::atomic<Lv2Instance::CallObserver> observer{nullptr};

// Loads the pointer once, so the one tested is the one called even if observeCalls swaps it
// meanwhile.
void note(const char* name) {
    if (const Lv2Instance::CallObserver current = observer.load(std::memory_order_relaxed)) current(name);
}

}  // namespace

// An empty string means usable. activate and deactivate are not required here because LV2 lets a
// plug-in leave them null; they are tested when called.
std::string unusableReason(const LV2_Descriptor* descriptor) {
    if (descriptor == nullptr) return "lv2_descriptor(0) answered null";
    if (descriptor->URI == nullptr || descriptor->URI[0] == '\0') return "the descriptor has no URI";
    if (descriptor->instantiate == nullptr) return "the descriptor has no instantiate";
    if (descriptor->connect_port == nullptr) return "the descriptor has no connect_port";
    if (descriptor->run == nullptr) return "the descriptor has no run";
    if (descriptor->cleanup == nullptr) return "the descriptor has no cleanup";
    return {};
}

void Lv2Instance::observeCalls(CallObserver callObserver) { observer.store(callObserver); }

Lv2Instance::Lv2Instance(std::shared_ptr<const Lv2Library> library, double sampleRate) : library_(std::move(library)) {
    note("lv2_descriptor");
    descriptor_ = library_->descriptor(0);
    const std::string reason = unusableReason(descriptor_);
    if (!reason.empty()) throw Lv2HostError(library_->binaryPath() + ": " + reason);
    note("instantiate");
    handle_ = descriptor_->instantiate(descriptor_, sampleRate, library_->bundlePath().c_str(), hostFeatures().list());
    // A throwing constructor skips the destructor, so cleanup is never called with a null handle.
    if (handle_ == nullptr) throw Lv2HostError(library_->binaryPath() + ": instantiate answered null");
}

Lv2Instance::~Lv2Instance() {
    // LV2 wants deactivate before cleanup. library_ is released only after this body, so the
    // plug-in's code is still loaded for both calls.
    if (active_) deactivate();
    note("cleanup");
    descriptor_->cleanup(handle_);
}

void Lv2Instance::connect(std::uint32_t port, void* data) {
    note("connect_port");
    descriptor_->connect_port(handle_, port, data);
}

void Lv2Instance::connectAudio(const float* inputLeft, const float* inputRight, float* outputLeft,
                               float* outputRight) {
    // connect_port takes a plain void pointer for inputs and outputs alike, hence the cast.
    connect(kInputLeft, const_cast<float*>(inputLeft));
    connect(kInputRight, const_cast<float*>(inputRight));
    connect(kOutputLeft, outputLeft);
    connect(kOutputRight, outputRight);
}

void Lv2Instance::run(std::uint32_t frames) {
    note("run");
    descriptor_->run(handle_, frames);
}

void Lv2Instance::activate() {
    note("activate");
    if (descriptor_->activate != nullptr) descriptor_->activate(handle_);
    // Set even when the plug-in has no activate, so the destructor still pairs it with a
    // deactivate.
    active_ = true;
}

void Lv2Instance::deactivate() {
    note("deactivate");
    if (descriptor_->deactivate != nullptr) descriptor_->deactivate(handle_);
    active_ = false;
}

}  // namespace lv2host
