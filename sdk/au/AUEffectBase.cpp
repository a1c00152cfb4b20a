/*
 * Runs an effect block by block: input is pulled and checked, the block is cut at the scheduled
 * parameter events, and each piece goes through one kernel per channel. Initialize makes the
 * kernels that Render later drives, and the piece lists must be allocated for the current channel
 * counts before rendering. In-place mode makes the output list share the input's memory. A count
 * of silent input frames, kept across blocks, tells the kernels when latency and tail have run
 * out.
 */
#include "AUEffectBase.h"

#include <algorithm>
#include <cstring>


AUEffectBase::AUEffectBase(ComponentInstance instance, bool inProcessesInPlace)
    : AUBase(instance, 1, 1), mProcessesInPlace(inProcessesInPlace) {}

AUEffectBase::~AUEffectBase() { DeleteKernels(); }

// Null entries are harmless to delete. Clearing the list lets Cleanup and the destructor both call
// this without deleting a kernel twice.
void AUEffectBase::DeleteKernels() {
    for (AUKernelBase* kernel : mKernelList) delete kernel;
    mKernelList.clear();
}

// Can be called again after a format change: kernels that still have a channel are kept, and only
// the difference is made or deleted.
OSStatus AUEffectBase::Initialize() {  // any thread, not during render
    const UInt32 inputChannels = GetInput(0)->NumberChannels();
    const UInt32 outputChannels = GetOutput(0)->NumberChannels();
    if (inputChannels == 0 || outputChannels == 0 || inputChannels != outputChannels)
        return kAudioUnitErr_FormatNotSupported;
    const AUChannelInfo* table = nullptr;
    if (const UInt32 count = SupportedNumChannels(&table); count > 0 && table != nullptr) {
        const bool listed = std::any_of(table, table + count, [&](const AUChannelInfo& info) {
            const auto matches = [](SInt16 declared, UInt32 channels) {
                // A negative entry accepts any channel count. With equal counts already required,
                // a pair of -1 and 2 admits only 2 in, 2 out.
                return declared < 0 || static_cast<UInt32>(declared) == channels;
            };
            return matches(info.inChannels, inputChannels) && matches(info.outChannels, outputChannels);
        });
        if (!listed) return kAudioUnitErr_FormatNotSupported;
    }

    // Reserve first, so that a kernel once made always finds its place.
    mKernelList.reserve(outputChannels);
    while (mKernelList.size() < outputChannels) mKernelList.push_back(NewKernel());
    while (mKernelList.size() > outputChannels) {
        delete mKernelList.back();
        mKernelList.pop_back();
    }
    for (UInt32 channel = 0; channel < outputChannels; ++channel) {
        // NewKernel may return null. Such an entry keeps its place, so an index in the list is
        // always the channel number.
        if (mKernelList[channel]) mKernelList[channel]->SetChannelNum(channel);
    }
    mSilentFrames = 0;
    return noErr;
}

void AUEffectBase::Cleanup() { DeleteKernels(); }

// Clears the kernels' history and the silence count together, since the count stands for how much
// of that history has died away.
OSStatus AUEffectBase::Reset(AudioUnitScope, AudioUnitElement) {  // any thread, not during render
    for (AUKernelBase* kernel : mKernelList) {
        if (kernel) kernel->Reset();
    }
    mSilentFrames = 0;
    return noErr;
}

// The piece lists need a record for every channel, as ProcessPiece fills them without checking
// their capacity.
void AUEffectBase::ReallocateBuffers() {
    AUBase::ReallocateBuffers();
    mInputPiece.Allocate(GetInput(0)->NumberChannels());
    mOutputPiece.Allocate(GetOutput(0)->NumberChannels());
}

void AUEffectBase::DeallocateBuffers() {
    AUBase::DeallocateBuffers();
    mInputPiece.Deallocate();
    mOutputPiece.Deallocate();
}

// ---- bypass and in-place processing, global scope

OSStatus AUEffectBase::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                       UInt32& outDataSize, Boolean& outWritable) {
    if (scope == kAudioUnitScope_Global &&
        (id == kAudioUnitProperty_BypassEffect || id == kAudioUnitProperty_InPlaceProcessing)) {
        outDataSize = sizeof(UInt32);
        outWritable = true;
        return noErr;
    }
    return AUBase::GetPropertyInfo(id, scope, element, outDataSize, outWritable);
}

OSStatus AUEffectBase::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                   void* outData) {
    if (scope == kAudioUnitScope_Global) {
        if (id == kAudioUnitProperty_BypassEffect || id == kAudioUnitProperty_InPlaceProcessing) {
            // The flag is widened to the 4 bytes that GetPropertyInfo announced.
            const UInt32 value = id == kAudioUnitProperty_BypassEffect ? IsBypassEffect() : ProcessesInPlace();
            std::memcpy(outData, &value, sizeof value);
            return noErr;
        }
    }
    return AUBase::GetProperty(id, scope, element, outData);
}

OSStatus AUEffectBase::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                   const void* inData, UInt32 inDataSize) {
    if (scope == kAudioUnitScope_Global &&
        (id == kAudioUnitProperty_BypassEffect || id == kAudioUnitProperty_InPlaceProcessing)) {
        if (inData == nullptr || inDataSize < sizeof(UInt32)) return kAudioUnitErr_InvalidPropertyValue;
        UInt32 value = 0;
        std::memcpy(&value, inData, sizeof value);
        if (id == kAudioUnitProperty_InPlaceProcessing) {
            SetProcessesInPlace(value != 0);
            return noErr;
        }
        const bool wasBypassed = IsBypassEffect();
        // The old state is read before this, so that setting the same value again does not reset
        // the kernels. Before initialization there is nothing to reset.
        SetBypassEffect(value != 0);
        // Coming back from bypass, the channels start afresh rather than from
        // a history that no longer matches the audio.
        if (wasBypassed && !IsBypassEffect() && IsInitialized()) Reset(kAudioUnitScope_Global, 0);
        return noErr;
    }
    return AUBase::SetProperty(id, scope, element, inData, inDataSize);
}

// ---- rendering

bool AUEffectBase::IsInputSilent(AudioUnitRenderActionFlags actionFlags, UInt32 frames) {
    if ((actionFlags & kAudioUnitRenderAction_OutputIsSilence) == 0) {
        mSilentFrames = 0;
        return false;
    }
    // The output falls silent once the input has been silent for longer than
    // anything the unit delays or rings on.
    const Float64 timeoutFrames = GetSampleRate() * (GetLatency() + GetTailTime());
    UInt32 timeout = 0;
    // Limits the value before the cast, since converting a double beyond the range of UInt32 is
    // undefined; a very long or infinite tail lands here.
    if (timeoutFrames >= 4294967295.0) {
        timeout = 0xFFFFFFFFu;
    } else if (timeoutFrames > 0.0) {
        timeout = static_cast<UInt32>(timeoutFrames);
    }
    // Compares before adding the current block. At 48000 Hz with 0.5 s of latency and tail the
    // timeout is 24000; with 512-frame blocks the count is 23552 at the 47th silent block and
    // 24064 at the 48th, the first to be reported silent. A timeout of 0 reports the very first
    // one.
    const bool silent = mSilentFrames >= timeout;
    // The sum stops at the maximum; wrapping to a small number would make a long silence look like
    // a recent one.
    mSilentFrames = frames > 0xFFFFFFFFu - mSilentFrames ? 0xFFFFFFFFu : mSilentFrames + frames;
    return silent;
}

namespace {

// The input must be the element's format: one buffer per channel, each
// holding the whole block. A callback may hand its own buffers instead.
bool validInput(const AudioBufferList& list, UInt32 channels, UInt32 frames) {
    if (list.mNumberBuffers != channels) return false;
    for (UInt32 i = 0; i < channels; ++i) {
        const AudioBuffer& buffer = AUBufferListShape::BufferAt(list, i);
        if (buffer.mNumberChannels != 1 || buffer.mData == nullptr ||
            buffer.mDataByteSize < frames * sizeof(Float32))
            return false;
    }
    return true;
}

void setSilence(AudioUnitRenderActionFlags& flags, bool silent) {
    if (silent) {
        flags |= kAudioUnitRenderAction_OutputIsSilence;
    } else {
        flags &= ~kAudioUnitRenderAction_OutputIsSilence;
    }
}

}  // namespace

OSStatus AUEffectBase::Render(AudioUnitRenderActionFlags& ioActionFlags, const AudioTimeStamp& timeStamp,
                              UInt32 frames) {  // audio thread
    AUInputElement* input = GetInput(0);
    if (!input->IsActive()) return kAudioUnitErr_NoConnection;
    // The silence flag is cleared for the pull, so that if it is set afterwards, it was set by the
    // source and not left over from the caller.
    AudioUnitRenderActionFlags inputFlags = ioActionFlags & ~kAudioUnitRenderAction_OutputIsSilence;
    const OSStatus result = input->PullInput(inputFlags, timeStamp, 0, frames);
    if (result != noErr) return result;
    const AudioBufferList& inList = input->GetBufferList();
    if (!validInput(inList, input->NumberChannels(), frames)) return paramErr;

    AUOutputElement* output = GetOutput(0);
    // From here the kernels write into the input's memory, and DoRender copies the result to any
    // buffers the host supplied. Must follow the pull, which decides where the input lies.
    if (ProcessesInPlace()) output->SetBufferList(inList);
    AudioBufferList& outList = output->GetBufferList();

    // Evaluated here for the whole block and stored, because ProcessBufferLists may run several
    // times per block and would count the frames piecewise.
    mBlockInputSilent = IsInputSilent(inputFlags, frames);

    UInt32 eventCount = 0;
    ScheduledEvent* events = SortScheduledEvents(eventCount);
    if (IsBypassEffect()) {
        if (!ProcessesInPlace()) {
            for (UInt32 i = 0; i < outList.mNumberBuffers; ++i) {
                const void* source = AUBufferListShape::BufferAt(inList, i).mData;
                void* destination = AUBufferListShape::BufferAt(outList, i).mData;
                // In-place mode has no need of this copy. Otherwise the buffers may be the same or
                // overlap, which memmove permits.
                if (source != destination) std::memmove(destination, source, frames * sizeof(Float32));
            }
        }
        setSilence(ioActionFlags, (inputFlags & kAudioUnitRenderAction_OutputIsSilence) != 0);
        // Parameters keep following the schedule during bypass, so the effect resumes with current
        // values. Offsets do not matter here, but the sorted order does: the last event for a
        // parameter wins.
        for (UInt32 i = 0; i < eventCount; ++i) events[i].element->SetParameter(events[i].id, events[i].value);
        return noErr;
    }

    // Cut the block at the events' offsets; each piece runs with the values
    // in force at its first frame. A block of 0 frames is still one piece.
    UInt32 next = 0;
    UInt32 start = 0;
    do {
        // Takes every event due by now, so the next one lies beyond start and each piece before
        // the end has at least one frame. With 512 frames and events at 0, 100 and 600, the pieces
        // are 0 to 100 and 100 to 512; the third event is applied after the loop.
        while (next < eventCount && events[next].offset <= start) {
            events[next].element->SetParameter(events[next].id, events[next].value);
            ++next;
        }
        const UInt32 end = next < eventCount && events[next].offset < frames ? events[next].offset : frames;
        ProcessPiece(ioActionFlags, inList, outList, start, end - start);
        start = end;
    } while (start < frames);
    // Events at or past the end of the block hold from the next one.
    for (; next < eventCount; ++next) events[next].element->SetParameter(events[next].id, events[next].value);
    return noErr;
}

// Describes a part of the block by moved pointers, without copying samples: start 100 and 412
// frames give a pointer 100 floats on and 1648 bytes for a mono buffer. The two lists are members
// so that the audio thread need not allocate.
OSStatus AUEffectBase::ProcessPiece(AudioUnitRenderActionFlags& ioActionFlags, const AudioBufferList& input,
                                    AudioBufferList& output, UInt32 start, UInt32 frames) {
    auto offsetList = [start, frames](const AudioBufferList& whole, AudioBufferList& piece) {
        piece.mNumberBuffers = whole.mNumberBuffers;
        for (UInt32 i = 0; i < whole.mNumberBuffers; ++i) {
            const AudioBuffer& buffer = AUBufferListShape::BufferAt(whole, i);
            AudioBuffer& part = AUBufferListShape::BufferAt(piece, i);
            part.mNumberChannels = buffer.mNumberChannels;
            part.mData = static_cast<Float32*>(buffer.mData) + static_cast<std::size_t>(start) * buffer.mNumberChannels;
            part.mDataByteSize = frames * buffer.mNumberChannels * static_cast<UInt32>(sizeof(Float32));
        }
    };
    offsetList(input, *mInputPiece.Get());
    offsetList(output, *mOutputPiece.Get());
    return ProcessBufferLists(ioActionFlags, *mInputPiece.Get(), *mOutputPiece.Get(), frames);
}

OSStatus AUEffectBase::ProcessBufferLists(AudioUnitRenderActionFlags& ioActionFlags, const AudioBufferList& inBuffer,
                                          AudioBufferList& outBuffer, UInt32 frames) {  // audio thread
    const bool silentInput = mBlockInputSilent;
    setSilence(ioActionFlags, silentInput);
    for (UInt32 channel = 0; channel < mKernelList.size(); ++channel) {
        AUKernelBase* kernel = mKernelList[channel];
        if (kernel == nullptr) continue;
        const Float32* source;
        Float32* destination;
        UInt32 channelCount;
        // A single buffer may hold interleaved channels: in stereo, channel 1 starts at sample 1
        // and steps by 2. For mono this comes to offset 0 and step 1.
        if (inBuffer.mNumberBuffers == 1) {
            const AudioBuffer& buffer = AUBufferListShape::BufferAt(inBuffer, 0);
            source = static_cast<const Float32*>(buffer.mData) + channel;
            destination = static_cast<Float32*>(AUBufferListShape::BufferAt(outBuffer, 0).mData) + channel;
            channelCount = buffer.mNumberChannels;
        } else {
            source = static_cast<const Float32*>(AUBufferListShape::BufferAt(inBuffer, channel).mData);
            destination = static_cast<Float32*>(AUBufferListShape::BufferAt(outBuffer, channel).mData);
            channelCount = 1;
        }
        // Each kernel gets its own copy, so one channel's answer does not reach the next. A kernel
        // with a tail still sounding clears it.
        bool silence = silentInput;
        kernel->Process(source, destination, frames, channelCount, silence);
        if (!silence) ioActionFlags &= ~kAudioUnitRenderAction_OutputIsSilence;
    }
    if ((ioActionFlags & kAudioUnitRenderAction_OutputIsSilence) && !ProcessesInPlace()) {
        // Fills separate output memory with real zeros, as it may hold old samples and a reader
        // may ignore the flag.
        for (UInt32 i = 0; i < outBuffer.mNumberBuffers; ++i) {
            AudioBuffer& buffer = AUBufferListShape::BufferAt(outBuffer, i);
            std::memset(buffer.mData, 0, buffer.mDataByteSize);
        }
    }
    return noErr;
}
