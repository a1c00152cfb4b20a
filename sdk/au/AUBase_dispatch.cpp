// The Audio Unit selectors, unpacked from ComponentParameters (LP64 layout:
// the instance in slot 0, the arguments after it in declaration order).
#include <cstring>
#include <vector>

#include "AUBase.h"
#include "component_arguments.h"

namespace {

// Property data moves through an aligned copy: hosts may hand any address,
// and a record a request only partly writes keeps the host's other bytes.
class PropertyScratch {
public:
    // Up to 256 bytes use the inline array and need no allocation. Beyond that the size is rounded
    // up to whole max_align_t units: 300 bytes with 16-byte units gives (300 + 15) / 16 = 19
    // units, or 304 bytes.
    explicit PropertyScratch(std::size_t size) : mSize(size) {
        if (size > sizeof mInline) mHeap.resize((size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
    }
    // An empty heap vector is the mark that the inline array is in use.
    void* data() { return mHeap.empty() ? static_cast<void*>(mInline) : static_cast<void*>(mHeap.data()); }
    std::size_t size() const { return mSize; }

private:
    // Not cleared on construction, so the selectors copy the host's bytes in before passing it on.
    // Its alignment is what lets DispatchGetProperty cast the address to typed pointers.
    alignas(std::max_align_t) unsigned char mInline[256];
    std::vector<std::max_align_t> mHeap;
    std::size_t mSize;
};

// The first three arguments of the property and parameter selectors: which
// property or parameter, in which scope and element.
struct Address {
    UInt32 id;
    AudioUnitScope scope;
    AudioUnitElement element;
};

// Fits selectors whose arguments begin with an ID; others, such as reset and render, read their
// slots directly.
Address addressIn(ComponentParameters* params) {
    return {componentSlot<UInt32>(params, 1), componentSlot<AudioUnitScope>(params, 2),
            componentSlot<AudioUnitElement>(params, 3)};
}

// Answers the can-do request. Keep it in step with the switch in ComponentEntryDispatch, or hosts
// will be told the wrong thing about a selector.
bool handlesSelector(SInt16 selector) {
    switch (selector) {
        case kComponentOpenSelect:
        case kComponentCloseSelect:
        case kComponentCanDoSelect:
        case kComponentVersionSelect:
        case kAudioUnitInitializeSelect:
        case kAudioUnitUninitializeSelect:
        case kAudioUnitGetPropertyInfoSelect:
        case kAudioUnitGetPropertySelect:
        case kAudioUnitSetPropertySelect:
        case kAudioUnitGetParameterSelect:
        case kAudioUnitSetParameterSelect:
        case kAudioUnitResetSelect:
        case kAudioUnitRenderSelect:
        case kAudioUnitScheduleParametersSelect:
            return true;
        default:
            return false;
    }
}

}  // namespace

OSStatus AUBase::ComponentEntryDispatch(ComponentParameters* params, AUBase* This) {
    switch (params->what) {
        case kAudioUnitInitializeSelect:  // any thread, not during render
            return This->DoInitialize();

        case kAudioUnitUninitializeSelect:  // any thread, not during render
            This->DoCleanup();
            return noErr;

        case kAudioUnitGetPropertyInfoSelect: {  // any thread
            const auto [id, scope, element] = addressIn(params);
            auto* outDataSize = componentSlot<UInt32*>(params, 4);
            auto* outWritable = componentSlot<Boolean*>(params, 5);
            UInt32 size = 0;
            Boolean writable = false;
            const OSStatus result = This->DispatchGetPropertyInfo(id, scope, element, size, writable);
            if (result == noErr) {
                // Either pointer may be null when the host wants just one of the two answers.
                if (outDataSize) std::memcpy(outDataSize, &size, sizeof size);
                if (outWritable) *outWritable = writable;
            }
            return result;
        }

        case kAudioUnitGetPropertySelect: {  // any thread
            const auto [id, scope, element] = addressIn(params);
            auto* outData = componentSlot<void*>(params, 4);
            auto* ioDataSize = componentSlot<UInt32*>(params, 5);
            // Needed in both uses of this selector: it receives the size in a query and supplies
            // the capacity in a read.
            if (ioDataSize == nullptr) return paramErr;
            UInt32 size = 0;
            Boolean writable = false;
            // Makes the scope checks that DispatchGetProperty leaves out, and gives the number of
            // bytes to move.
            OSStatus result = This->DispatchGetPropertyInfo(id, scope, element, size, writable);
            if (result != noErr) return result;
            // No destination means the host is asking for the size.
            if (outData == nullptr) {
                std::memcpy(ioDataSize, &size, sizeof size);
                return noErr;
            }
            UInt32 hostSize = 0;
            std::memcpy(&hostSize, ioDataSize, sizeof hostSize);
            // Part of a record is no use to anyone, and part of a pointer to a
            // new object would leak it.
            if (hostSize < size) return paramErr;
            // Exactly size bytes travel, even if the host offers more: for a 40-byte
            // AudioStreamBasicDescription and a 64-byte buffer, 40 are copied and the host's size
            // becomes 40.
            PropertyScratch scratch(size);
            std::memcpy(scratch.data(), outData, size);
            result = This->DispatchGetProperty(id, scope, element, scratch.data());
            // Done on failure too. As the scratch began with the host's bytes, a getter that wrote
            // nothing leaves them as they were.
            std::memcpy(outData, scratch.data(), size);
            if (result == noErr) std::memcpy(ioDataSize, &size, sizeof size);
            return result;
        }

        case kAudioUnitSetPropertySelect: {  // any thread, not during render
            const auto [id, scope, element] = addressIn(params);
            const auto* inData = componentSlot<const void*>(params, 4);
            const auto inDataSize = componentSlot<UInt32>(params, 5);
            // Null data goes on with size 0 whatever size the host gave; for a connection or
            // render callback it clears the source.
            if (inData == nullptr) return This->DispatchSetProperty(id, scope, element, nullptr, 0);
            PropertyScratch scratch(inDataSize);
            std::memcpy(scratch.data(), inData, inDataSize);
            return This->DispatchSetProperty(id, scope, element, scratch.data(), inDataSize);
        }

        case kAudioUnitGetParameterSelect: {  // any thread
            const auto [id, scope, element] = addressIn(params);
            auto* outValue = componentSlot<AudioUnitParameterValue*>(params, 4);
            if (outValue == nullptr) return paramErr;
            AudioUnitParameterValue value = 0.0f;
            const OSStatus result = This->GetParameter(id, scope, element, value);
            // The host's value is left alone on failure, and memcpy allows for an unaligned
            // address.
            if (result == noErr) std::memcpy(outValue, &value, sizeof value);
            return result;
        }

        case kAudioUnitSetParameterSelect: {  // any thread
            const auto [id, scope, element] = addressIn(params);
            const auto value = componentSlot<AudioUnitParameterValue>(params, 4);
            const auto offset = componentSlot<UInt32>(params, 5);
            return This->SetParameter(id, scope, element, value, offset);
        }

        case kAudioUnitResetSelect:  // any thread, not during render
            // Scope and element sit in slots 1 and 2, as this selector has no ID in front.
            return This->DoReset(componentSlot<AudioUnitScope>(params, 1), componentSlot<AudioUnitElement>(params, 2));

        case kAudioUnitRenderSelect: {  // audio thread
            auto* ioActionFlags = componentSlot<AudioUnitRenderActionFlags*>(params, 1);
            const auto* timeStamp = componentSlot<const AudioTimeStamp*>(params, 2);
            const auto bus = componentSlot<UInt32>(params, 3);
            const auto frames = componentSlot<UInt32>(params, 4);
            auto* ioData = componentSlot<AudioBufferList*>(params, 5);
            if (timeStamp == nullptr || ioData == nullptr) return paramErr;
            // The host may leave out the flags; DoRender then works on a local zero.
            AudioUnitRenderActionFlags flags = 0;
            if (ioActionFlags) std::memcpy(&flags, ioActionFlags, sizeof flags);
            const OSStatus result = This->DoRender(flags, *timeStamp, bus, frames, *ioData);
            // Copied back whatever the result, so flags changed by a failing render reach the host
            // too.
            if (ioActionFlags) std::memcpy(ioActionFlags, &flags, sizeof flags);
            return result;
        }

        case kAudioUnitScheduleParametersSelect: {  // audio thread, before render
            const auto* events = componentSlot<const AudioUnitParameterEvent*>(params, 1);
            const auto count = componentSlot<UInt32>(params, 2);
            // A null list with a count of 0 is let through as an empty request.
            if (events == nullptr && count > 0) return paramErr;
            return This->ScheduleParameter(events, count);
        }

        case kComponentCanDoSelect:
            // Gives 1 or 0 as the answer, not an error code.
            return handlesSelector(componentSlot<SInt16>(params, 1));

        default:
            // Close and version requests end up here, along with selectors not listed above.
            return ComponentBase::ComponentEntryDispatch(params, This);
    }
}
