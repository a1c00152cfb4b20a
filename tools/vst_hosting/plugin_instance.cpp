/*
 * Wraps the AEffect record in calls that go either to the audit hook or straight to the plug-in's
 * function pointers. The constructor accepts a record only after checking it, and close gives it
 * up by clearing effect_. In between, runBlocks cuts a signal into blocks and feeds parameter
 * changes in between them, using the same single-block calls that are open to other code.
 */
#include "plugin_instance.h"

#include <algorithm>
#include <cstring>

#include "host_callback.h"
#include "host_error.h"
#include "vst2_text_limits.h"

namespace vsthost {

namespace {

// Host buffers are generous beyond the interface's limits, as real hosts'
// are; the slack lets a check notice a plug-in that writes past its limit.
constexpr std::size_t kTextBufferSize = 256;

}  // namespace

// The library is copied, not moved: arguments may be evaluated in any order, and a move could
// empty the pointer before entry() is read through it.
PluginInstance::PluginInstance(std::shared_ptr<PluginLibrary> library, AuditHook* audit)
    : PluginInstance(library, library->entry(), audit) {}

// The parameter is empty once moved from, so the body uses library_. Holding that shared pointer
// keeps the module loaded for as long as the instance exists.
PluginInstance::PluginInstance(std::shared_ptr<PluginLibrary> library, VstPluginMainProc entry, AuditHook* audit)
    : library_(std::move(library)), audit_(audit) {
    effect_ = audit_ != nullptr ? audit_->create(entry) : entry(hostCallback);
    if (effect_ == nullptr) {
        throw HostError(library_->path() + ": the plug-in declined to start (its entry point " +
                        library_->entryName() +
                        " returned no effect; plug-ins do so when the host's VST version is too old for them or "
                        "memory runs out)");
    }
    // The mark is tested before any other field is used. A record that fails gets no effClose,
    // since its dispatcher field cannot be relied on to be one.
    if (effect_->magic != kEffectMagic) {
        effect_ = nullptr;
        throw HostError(library_->path() + " is not a VST 2.4 plug-in: its entry point returned a record " +
                        "without the VST mark");
    }
    if (effect_->dispatcher == nullptr) {
        effect_ = nullptr;
        throw HostError(library_->path() + ": the plug-in's effect record has no dispatcher");
    }
    dispatch(effOpen);
}

PluginInstance::~PluginInstance() { close(); }

// The pointer is cleared before the call, so a second close, or the destructor after an explicit
// one, returns 0 without reaching the plug-in. That is also why the call goes through the local
// copy and not through dispatch, which reads effect_. Nothing else may be called on the instance
// afterwards, because the other methods use effect_ without a null test.
VstIntPtr PluginInstance::close() {
    if (effect_ == nullptr) return 0;
    AEffect* effect = effect_;
    effect_ = nullptr;
    if (audit_ != nullptr) return audit_->dispatch(effect, effClose, 0, 0, nullptr, 0.0f);
    return effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

VstIntPtr PluginInstance::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
    if (audit_ != nullptr) return audit_->dispatch(effect_, opcode, index, value, ptr, opt);
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

// The buffer starts zeroed, so a plug-in that writes nothing yields an empty string. The
// terminator is set after the call: with a limit of 8, buffer[8] becomes zero and at most 8
// characters come back. The cut never lies beyond the buffer's last byte, 255.
std::string PluginInstance::readText(VstInt32 opcode, VstInt32 index) {
    char buffer[kTextBufferSize] = {};
    dispatch(opcode, index, 0, buffer);
    buffer[std::min<std::size_t>(static_cast<std::size_t>(textLimit(opcode)), kTextBufferSize - 1)] = '\0';
    return buffer;
}

std::string PluginInstance::effectName() { return readText(effGetEffectName); }
std::string PluginInstance::vendorString() { return readText(effGetVendorString); }
std::string PluginInstance::productString() { return readText(effGetProductString); }
std::string PluginInstance::programName() { return readText(effGetProgramName); }
std::string PluginInstance::parameterName(VstInt32 index) { return readText(effGetParamName, index); }
std::string PluginInstance::parameterDisplay(VstInt32 index) { return readText(effGetParamDisplay, index); }
std::string PluginInstance::parameterLabel(VstInt32 index) { return readText(effGetParamLabel, index); }

void PluginInstance::setParameter(VstInt32 index, float value) {
    if (audit_ != nullptr) audit_->setParameter(effect_, index, value);
    else effect_->setParameter(effect_, index, value);
}

float PluginInstance::getParameter(VstInt32 index) {
    if (audit_ != nullptr) return audit_->getParameter(effect_, index);
    return effect_->getParameter(effect_, index);
}

// The plug-in keeps ownership of the memory it points to, so the bytes are copied at once. An
// empty result stands for no chunk, a size of zero or below, or a null pointer.
std::vector<unsigned char> PluginInstance::getChunk(bool isPreset) {
    void* data = nullptr;
    const VstIntPtr size = dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
    if (size <= 0 || data == nullptr) return {};
    const auto* bytes = static_cast<const unsigned char*>(data);
    return std::vector<unsigned char>(bytes, bytes + size);
}

// The cast is there only because the dispatcher takes a plain void pointer; the plug-in gets the
// caller's bytes directly, not a copy.
VstIntPtr PluginInstance::setChunk(std::span<const unsigned char> chunk, bool isPreset) {
    return dispatch(effSetChunk, isPreset ? 1 : 0, static_cast<VstIntPtr>(chunk.size()),
                    const_cast<unsigned char*>(chunk.data()));
}

// Rate and block size go first because VST 2 effects expect them while suspended. No suspend is
// sent here, so a running effect should be suspended by the caller before its settings change.
void PluginInstance::resume(float sampleRate, VstInt32 maxBlockSize) {
    dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
    dispatch(effSetBlockSize, 0, maxBlockSize);
    dispatch(effMainsChanged, 0, 1);
}

void PluginInstance::suspend() { dispatch(effMainsChanged, 0, 0); }

void PluginInstance::processReplacing(float** inputs, float** outputs, VstInt32 frames) {
    if (audit_ != nullptr) audit_->processReplacing(effect_, inputs, outputs, frames);
    else effect_->processReplacing(effect_, inputs, outputs, frames);
}

void PluginInstance::processDoubleReplacing(double** inputs, double** outputs, VstInt32 frames) {
    if (audit_ != nullptr) audit_->processDoubleReplacing(effect_, inputs, outputs, frames);
    else effect_->processDoubleReplacing(effect_, inputs, outputs, frames);
}

// Changes must be sorted by block, as nextChange only moves forward: with blocks 0, 3, 1 the last
// waits until block 3. Several changes for one block are applied in their order, so the last value
// for an index wins. Changes for blocks past the end are not sent.
template <typename Sample>
void PluginInstance::runBlocks(const StereoSignal<Sample>& input, StereoSignal<Sample>& output, VstInt32 blockSize,
                               std::span<const ParameterChange> changes) {
    if (blockSize <= 0) throw HostError("The block size must be at least 1 frame");
    // Exactly two channel pointers are passed per side, so an effect with more channels would read
    // past the arrays.
    if (effect_->numInputs != 2 || effect_->numOutputs != 2) {
        throw HostError("This host runs stereo effects only; the plug-in has " + std::to_string(effect_->numInputs) +
                        " inputs and " + std::to_string(effect_->numOutputs) + " outputs");
    }
    if (output.frames() != input.frames()) throw HostError("Output and input lengths differ");
    const std::int64_t frames = static_cast<std::int64_t>(input.frames());
    std::size_t nextChange = 0;
    std::int64_t block = 0;
    for (std::int64_t start = 0; start < frames; start += blockSize, ++block) {
        while (nextChange < changes.size() && changes[nextChange].block <= block) {
            setParameter(changes[nextChange].index, changes[nextChange].value);
            ++nextChange;
        }
        // The last block takes what is left: 1000 frames in blocks of 512 run as 512 and then 488.
        const auto count = static_cast<VstInt32>(std::min<std::int64_t>(blockSize, frames - start));
        const auto offset = static_cast<std::size_t>(start);
        // The plug-in takes non-const pointers; it only reads the inputs.
        Sample* inputs[2] = {const_cast<Sample*>(input.left.data()) + offset,
                             const_cast<Sample*>(input.right.data()) + offset};
        Sample* outputs[2] = {output.left.data() + offset, output.right.data() + offset};
        // Overload resolution on the sample type picks the float or the double callback.
        process(inputs, outputs, count);
    }
}

// Both the flag and the pointer must be there, since a record may announce one without the other.
// The test comes before runBlocks, so a refused run leaves the parameters untouched.
void PluginInstance::processBlocks(const StereoSignal<float>& input, StereoSignal<float>& output,
                                   VstInt32 blockSize, std::span<const ParameterChange> changes) {
    if ((effect_->flags & effFlagsCanReplacing) == 0 || effect_->processReplacing == nullptr) {
        throw HostError("The plug-in cannot process 32-bit audio (no processReplacing)");
    }
    runBlocks(input, output, blockSize, changes);
}

// Double precision is optional in VST 2.4, so an otherwise usable effect may be refused here.
void PluginInstance::processBlocks(const StereoSignal<double>& input, StereoSignal<double>& output,
                                   VstInt32 blockSize, std::span<const ParameterChange> changes) {
    if ((effect_->flags & effFlagsCanDoubleReplacing) == 0 || effect_->processDoubleReplacing == nullptr) {
        throw HostError("The plug-in cannot process 64-bit audio (no processDoubleReplacing)");
    }
    runBlocks(input, output, blockSize, changes);
}

}  // namespace vsthost
