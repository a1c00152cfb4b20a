#include "tavelmorine.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string_view>

#include "bounded_string.h"
#include "core/stereo_block.h"
#include "core/stereo_seeds.h"
#include "effect_info.h"
#include "vst2_text_limits.h"
#include "vst_product_checks.h"

namespace product = tavelmorine::info;

namespace {

constexpr VstInt32 kChunkSize = product::kChunkSize;
constexpr VstInt32 kAsymIndex = product::kParameterAsym;
// A plain effect: no programs of its own, the chunk carries the setting.
constexpr VstInt32 kNumPrograms = 0;
constexpr const product::ParameterInfo& kAsym = product::kParameters[kAsymIndex];

}  // namespace

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) {
    // Running out of memory in the object or its strings answers null; the
    // partly built object is released by the unwinding.
    try {
        return new Tavelmorine(audioMaster);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

Tavelmorine::Tavelmorine(audioMasterCallback master)
    : AudioEffectX(master, kNumPrograms, product::kParameterCount), canDoSet(), asym(kAsym.defaultValue), left(), right() {
    // Seeds from the creating thread's rand sequence.
    tavelmorine::startChannels(tavelmorine::drawStereoSeeds(), left, right);
    for (const char* capability : product::vst::kCanDo) canDoSet.emplace(capability);
    setNumInputs(product::vst::kNumInputs);
    setNumOutputs(product::vst::kNumOutputs);
    setUniqueID(product::vst::kUniqueID);
    canProcessReplacing(true);
    canDoubleReplacing(true);
    programsAreChunks(true);
    copyBoundedString(programName, product::vst::kDefaultProgramName, kVstMaxProgNameLen);
}

Tavelmorine::~Tavelmorine() = default;

void Tavelmorine::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    tavelmorine::processStereoFloat(inputs, outputs, sampleFrames, asym.load(std::memory_order_relaxed), left,
                                    right, noiseCarry);
}

void Tavelmorine::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) {
    tavelmorine::processStereoDouble(inputs, outputs, sampleFrames, asym.load(std::memory_order_relaxed), left,
                                     right, noiseCarry);
}

void Tavelmorine::setParameter(VstInt32 index, float value) {
    // There is only Asym: writes to any other index are ignored. A NaN holds
    // no setting and would turn every output sample into NaN until the host
    // sent another value: it keeps the current one, as a NaN chunk does.
    if (index == kAsymIndex && !std::isnan(value)) asym.store(value, std::memory_order_relaxed);
}

float Tavelmorine::getParameter(VstInt32 index) {
    return index == kAsymIndex ? asym.load(std::memory_order_relaxed) : 0.0f;
}

void Tavelmorine::setProgramName(char* name) {
    const std::lock_guard<tavelmorine::SpinLock> lock(programNameLock);
    copyBoundedString(programName, name, kVstMaxProgNameLen);
}

void Tavelmorine::getProgramName(char* name) {
    const std::lock_guard<tavelmorine::SpinLock> lock(programNameLock);
    copyBoundedString(name, programName, textLimit(effGetProgramName));
}

void Tavelmorine::getParameterLabel(VstInt32 index, char* label) {
    if (index == kAsymIndex) copyBoundedString(label, kAsym.label, textLimit(effGetParamLabel));
}

void Tavelmorine::getParameterDisplay(VstInt32 index, char* text) {
    if (index == kAsymIndex) float2string(asym.load(std::memory_order_relaxed), text, textLimit(effGetParamDisplay));
}

void Tavelmorine::getParameterName(VstInt32 index, char* text) {
    if (index == kAsymIndex) copyBoundedString(text, kAsym.name, textLimit(effGetParamName));
}

VstInt32 Tavelmorine::getChunk(void** data, bool /*isPreset*/) {
    // Banks and programs share one chunk: asym in native byte order.
    const float value = asym.load(std::memory_order_relaxed);
    void* block = chunks.handOut(&value, kChunkSize);
    *data = block;
    return block != nullptr ? kChunkSize : 0;
}

VstInt32 Tavelmorine::setChunk(void* data, VstInt32 byteSize, bool /*isPreset*/) {
    // A missing or short chunk holds no value to read; longer ones are
    // accepted and their bytes past the fourth ignored.
    if (data == nullptr || byteSize < kChunkSize) return 0;
    float value;
    std::memcpy(&value, data, sizeof value);
    // A NaN holds no setting and would silence the effect with NaN output
    // for good; it leaves the current value as it is.
    if (std::isnan(value)) return 0;
    if (value < kAsym.minValue) value = kAsym.minValue;
    else if (value > kAsym.maxValue) value = kAsym.maxValue;
    asym.store(value, std::memory_order_relaxed);
    return 0;
}

bool Tavelmorine::getEffectName(char* name) {
    copyBoundedString(name, product::kEffectName, textLimit(effGetEffectName));
    return true;
}

bool Tavelmorine::getVendorString(char* text) {
    copyBoundedString(text, product::kVendorName, textLimit(effGetVendorString));
    return true;
}

bool Tavelmorine::getProductString(char* text) {
    copyBoundedString(text, product::kProductName, textLimit(effGetProductString));
    return true;
}

VstInt32 Tavelmorine::getVendorVersion() { return product::vst::kVendorVersion; }

VstInt32 Tavelmorine::canDo(char* text) {
    return canDoSet.find(std::string_view(text)) != canDoSet.end() ? 1 : -1;
}

VstInt32 Tavelmorine::getPlugCategory() { return kPlugCategEffect; }
