// Host-legal call sequences against one effect instance: dispatcher opcodes
// with random index, value and option; text requests into buffers of exactly
// the documented size (ASan sees one byte too many); chunks of random bytes
// and length; parameter values including NaN, infinities and subnormals;
// both process callbacks with random frame counts and samples.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "audioeffect.h"
#include "vst2_text_limits.h"

namespace {

// The effect under test gets an answer only to the version query; every other request to the host
// returns 0, so it runs as if the host offered no service at all.
VstIntPtr VSTCALLBACK fuzzHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// Opcodes whose ptr a host leaves null or points at a record it owns.
constexpr VstInt32 kPlainOpcodes[] = {effOpen, effSetProgram, effGetProgram, effSetSampleRate, effSetBlockSize,
                                      effMainsChanged, effEditClose, effEditIdle, effCanBeAutomated,
                                      effGetPlugCategory, effSetBypass, effGetVendorVersion, effGetTailSize,
                                      effGetVstVersion, effStartProcess, effStopProcess, effSetProcessPrecision};

// Draws 4 to 7 all reach the default case, so about half the values are ordinary settings from 0
// to 1 and the rest are extremes. Once the input is used up the draw gives 0, which yields NaN.
float parameterValue(FuzzedDataProvider& data) {
    switch (data.ConsumeIntegralInRange(0, 7)) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return std::numeric_limits<float>::infinity();
        case 2: return -std::numeric_limits<float>::infinity();
        case 3: return std::numeric_limits<float>::denorm_min();
        case 4: {
            // Any 32-bit pattern can come out here, including negative zero, NaNs with odd
            // payloads and finite values far outside 0 to 1.
            const auto bits = data.ConsumeIntegral<std::uint32_t>();
            float value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        default: return data.ConsumeFloatingPointInRange(0.0f, 1.0f);
    }
}

template <typename Sample>
void processRandom(AEffect* effect, FuzzedDataProvider& data) {
    // Counts from -8 to 0 reach the callback unchanged but with empty buffers, so an effect that
    // touches even one sample then is caught.
    const auto frames = data.ConsumeIntegralInRange<VstInt32>(-8, 2048);
    // A negative count must become 0 before the cast; cast directly, -1 would ask for the largest
    // possible size.
    const std::size_t size = frames > 0 ? static_cast<std::size_t>(frames) : 0;
    std::vector<Sample> channels[4];
    for (auto& channel : channels) channel.resize(size);
    for (int c = 0; c < 2; ++c) {
        // When the input runs short, the remaining samples keep the zeros from resize. A block of
        // 2048 float frames needs 8192 bytes per channel, so the second channel is often silent.
        for (std::size_t i = 0; i < size && data.remaining_bytes() >= sizeof(Sample); ++i) {
            const auto raw = data.ConsumeBytes<unsigned char>(sizeof(Sample));
            std::memcpy(&channels[c][i], raw.data(), sizeof(Sample));
        }
    }
    const int layout = data.ConsumeIntegralInRange(0, 2);  // separate, in place, crossed
    Sample* inputs[2] = {channels[0].data(), channels[1].data()};
    Sample* outputs[2] = {channels[2].data(), channels[3].data()};
    if (layout == 1) {
        outputs[0] = inputs[0];
        outputs[1] = inputs[1];
    } else if (layout == 2) {
        // With crossed buffers, an effect that finishes one channel before reading the other would
        // read its own output as input.
        outputs[0] = inputs[1];
        outputs[1] = inputs[0];
    }
    // The branch must be if constexpr: the arrays hold Sample pointers, and the callback of the
    // other precision would not compile with them.
    if constexpr (sizeof(Sample) == 4) effect->processReplacing(effect, inputs, outputs, frames);
    else effect->processDoubleReplacing(effect, inputs, outputs, frames);
}

}  // namespace

// Each input is decoded into one sequence of host calls on a single instance, so state left by one
// call, such as a restored chunk or a changed sample rate, is there for the next.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    AudioEffect* created = createEffectInstance(fuzzHost);
    if (created == nullptr) return 0;
    AEffect* effect = created->getAeffect();
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    // Every round takes at least one byte for the choice of operation, so the loop ends.
    while (data.remaining_bytes() > 0) {
        switch (data.ConsumeIntegralInRange(0, 8)) {
            case 0: {
                const VstTextRequest& text =
                    kVstTextRequests[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kVstTextRequests) - 1)];
                // Exactly limit + 1 bytes on the heap: one more is an ASan report.
                auto buffer = std::make_unique<char[]>(static_cast<std::size_t>(text.maxChars) + 1);
                effect->dispatcher(effect, text.opcode, data.ConsumeIntegral<VstInt32>(), data.ConsumeIntegral<VstIntPtr>(),
                                   buffer.get(), data.ConsumeFloatingPoint<float>());
                break;
            }
            case 1: {
                const VstInt32 opcode = kPlainOpcodes[data.ConsumeIntegralInRange<std::size_t>(0, std::size(kPlainOpcodes) - 1)];
                // The float argument comes from parameterValue, so a sample rate, for instance,
                // may arrive as NaN or infinity.
                effect->dispatcher(effect, opcode, data.ConsumeIntegral<VstInt32>(), data.ConsumeIntegral<VstIntPtr>(),
                                   nullptr, parameterValue(data));
                break;
            }
            case 2: {
                // Unknown and deprecated numbers, with a record-sized scratch ptr.
                std::vector<unsigned char> scratch(256);
                const auto opcode = data.ConsumeIntegralInRange<VstInt32>(-4, 200);
                // These opcodes would break the host's side of the contract with random arguments:
                // effSetChunk takes value as the byte count of ptr, which could exceed the 256
                // scratch bytes, effSetSpeakerArrangement takes value as a pointer, and effClose
                // would end the instance while the loop still uses it.
                if (opcode == effClose || opcode == effGetChunk || opcode == effSetChunk || opcode == effSetSpeakerArrangement) break;
                // Opcodes that write or read text have their own cases, where the buffer has the
                // right size or holds a terminated string.
                const bool textual = findTextRequest(opcode) != nullptr;
                if (textual || opcode == effCanDo || opcode == effSetProgramName || opcode == effString2Parameter) break;
                effect->dispatcher(effect, opcode, data.ConsumeIntegral<VstInt32>(), data.ConsumeIntegral<VstIntPtr>(),
                                   scratch.data(), data.ConsumeFloatingPoint<float>());
                break;
            }
            case 3: {
                // Host texts: NUL-terminated, program names within their limit.
                const bool name = data.ConsumeBool();
                std::string text = data.ConsumeRandomLengthString(name ? kVstMaxProgNameLen : 64);
                const VstInt32 opcode = name ? effSetProgramName : (data.ConsumeBool() ? effCanDo : effString2Parameter);
                effect->dispatcher(effect, opcode, data.ConsumeIntegral<VstInt32>(), 0, text.data(), 0.0f);
                break;
            }
            case 4: {
                // Half the draws stay within 16 bytes, so very short chunks come up often.
                const auto length = data.ConsumeIntegralInRange<std::size_t>(0, data.ConsumeBool() ? 16 : 70000);
                // Fewer bytes than length come back when the input runs out, so the size announced
                // below is chunk.size().
                std::vector<unsigned char> chunk = data.ConsumeBytes<unsigned char>(length);
                // Exactly the bytes announced, on the heap.
                auto exact = std::make_unique<unsigned char[]>(chunk.size() + (chunk.empty() ? 1 : 0));
                if (!chunk.empty()) std::memcpy(exact.get(), chunk.data(), chunk.size());
                // Only an empty chunk may come with a null pointer; otherwise it points at one
                // allocated byte with a size of 0.
                effect->dispatcher(effect, effSetChunk, data.ConsumeIntegral<VstInt32>(),
                                   static_cast<VstIntPtr>(chunk.size()), chunk.empty() && data.ConsumeBool() ? nullptr : exact.get(),
                                   0.0f);
                break;
            }
            case 5: {
                void* chunk = nullptr;
                const VstIntPtr bytesOut = effect->dispatcher(effect, effGetChunk, data.ConsumeIntegral<VstInt32>(), 0, &chunk, 0.0f);
                if (bytesOut > 0 && chunk != nullptr) {
                    // The chunk memory belongs to the effect, which may change it while restoring,
                    // so the bytes are copied before they are handed back.
                    std::vector<unsigned char> copy(static_cast<unsigned char*>(chunk),
                                                    static_cast<unsigned char*>(chunk) + bytesOut);
                    effect->dispatcher(effect, effSetChunk, 0, bytesOut, copy.data(), 0.0f);
                }
                break;
            }
            case 6:
                // Half the calls use index 0; a random 32-bit index would almost never hit an
                // existing parameter, but it does test negative and oversized ones.
                effect->setParameter(effect, data.ConsumeBool() ? 0 : data.ConsumeIntegral<VstInt32>(), parameterValue(data));
                (void)effect->getParameter(effect, data.ConsumeBool() ? 0 : data.ConsumeIntegral<VstInt32>());
                break;
            case 7: processRandom<float>(effect, data); break;
            default: processRandom<double>(effect, data); break;
        }
    }
    // In the VST 2 SDK closing also deletes the object, so nothing here frees it and effect must
    // not be used afterwards.
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    return 0;
}
