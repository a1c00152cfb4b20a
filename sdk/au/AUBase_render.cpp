// The render call's checks and delivery, and the scheduled parameter events.
#include <algorithm>
#include <cstring>

#include "AUBase.h"

// Render works on the output element's list, not on the host's: the list is aimed at its buffers
// first, Render fills or re-points it, and whatever it then holds is delivered. All argument
// checks come before Render, which can therefore rely on the frame limit.
OSStatus AUBase::DoRender(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& timeStamp, UInt32 bus,
                          UInt32 frames, AudioBufferList& ioData) {
    if (!mInitialized) return kAudioUnitErr_Uninitialized;
    if (frames > mMaxFramesPerSlice) return kAudioUnitErr_TooManyFramesToProcess;
    AUElement* busElement = mOutput.GetElement(bus);
    if (busElement == nullptr) return kAudioUnitErr_InvalidElement;
    auto* output = static_cast<AUOutputElement*>(busElement);

    // The host's list must match the output format: one buffer per channel,
    // each either null (take ours) or large enough for the block.
    const UInt32 bytes = frames * static_cast<UInt32>(sizeof(Float32));
    if (ioData.mNumberBuffers != output->NumberChannels()) return paramErr;
    bool hostBuffers = true;
    for (UInt32 i = 0; i < ioData.mNumberBuffers; ++i) {
        const AudioBuffer& buffer = AUBufferListShape::BufferAt(ioData, i);
        if (buffer.mData == nullptr) {
            hostBuffers = false;
        } else if (buffer.mDataByteSize < bytes) {
            return paramErr;
        }
    }
    // One null buffer is enough to send the whole block to the element's own memory; any buffers
    // the host did supply then get a copy below.
    if (hostBuffers) {
        output->SetBufferList(ioData);
    } else {
        output->PrepareBuffer(frames);
    }

    const OSStatus result = Render(ioActionFlags, timeStamp, frames);
    // Comes before the result is examined, so that a failed render does not leave its events to
    // act on a later block.
    ClearScheduledEvents();
    if (result != noErr) return result;

    // Fetched after Render because an in-place effect points this list at its input's buffers.
    const AudioBufferList& rendered = output->GetBufferList();
    for (UInt32 i = 0; i < ioData.mNumberBuffers; ++i) {
        AudioBuffer& destination = AUBufferListShape::BufferAt(ioData, i);
        const AudioBuffer& source = AUBufferListShape::BufferAt(rendered, i);
        if (destination.mData == nullptr) {
            destination.mData = source.mData;  // valid until the next render
        } else if (destination.mData != source.mData) {
            std::memcpy(destination.mData, source.mData, bytes);
        }
        // Tells the host how much is valid: a 4096-byte buffer comes back from a 512-frame block
        // marked as 2048.
        destination.mDataByteSize = bytes;
    }
    return noErr;
}

OSStatus AUBase::Render(AudioUnitRenderActionFlags&, const AudioTimeStamp&, UInt32) { return noErr; }

OSStatus AUBase::ScheduleParameter(const AudioUnitParameterEvent* events, UInt32 count) {
    // Check every event before keeping any; the storage never grows here.
    if (count > kMaxScheduledEvents - mScheduledEvents.size()) return paramErr;
    for (UInt32 i = 0; i < count; ++i) {
        const AudioUnitParameterEvent& event = events[i];
        if (event.eventType != kParameterEvent_Immediate && event.eventType != kParameterEvent_Ramped)
            return paramErr;
        if (!GetElement(event.scope, event.element)->HasParameterID(event.parameter))
            return kAudioUnitErr_InvalidParameter;
    }
    for (UInt32 i = 0; i < count; ++i) {
        const AudioUnitParameterEvent& event = events[i];
        // The sequence is the list's length before the push, hence the order of arrival.
        ScheduledEvent scheduled{GetElement(event.scope, event.element), event.parameter, 0.0f, 0,
                                 static_cast<UInt32>(mScheduledEvents.size())};
        if (event.eventType == kParameterEvent_Immediate) {
            scheduled.value = event.eventValues.immediate.value;
            scheduled.offset = event.eventValues.immediate.bufferOffset;
        } else {
            // A ramp holds its start value for the piece it starts.
            scheduled.value = event.eventValues.ramp.startValue;
            // A ramp's start is signed and may lie before the block; -64 becomes 0.
            scheduled.offset = static_cast<UInt32>(std::max<SInt32>(event.eventValues.ramp.startBufferOffset, 0));
        }
        mScheduledEvents.push_back(scheduled);
    }
    return noErr;
}

// Sorts in place, without allocating. std::sort is not stable, so the sequence breaks ties:
// offsets 64, 0, 64 come out as second, first, third, and the later of two events at one offset is
// applied last and wins. The pointer holds only until the list changes.
AUBase::ScheduledEvent* AUBase::SortScheduledEvents(UInt32& count) {
    std::sort(mScheduledEvents.begin(), mScheduledEvents.end(), [](const ScheduledEvent& a, const ScheduledEvent& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.sequence < b.sequence;
    });
    count = static_cast<UInt32>(mScheduledEvents.size());
    return mScheduledEvents.data();
}
