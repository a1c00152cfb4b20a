// Storage for AudioBufferLists: the list record with n buffers, and the
// sample memory behind an element's own buffers. Allocated outside the render
// path; render only re-points and re-sizes.
#pragma once

#include <cstddef>
#include <memory>

#include "au_platform.h"

// An AudioBufferList with room for a fixed number of buffers.
class AUBufferListShape {
public:
    // Strong guarantee: on bad_alloc the old list stays.
    void Allocate(UInt32 numberBuffers);
    void Deallocate();
    AudioBufferList* Get() const { return mList; }
    UInt32 Capacity() const { return mCapacity; }

    static AudioBuffer& BufferAt(AudioBufferList& list, UInt32 index) { return (&list.mBuffers[0])[index]; }
    static const AudioBuffer& BufferAt(const AudioBufferList& list, UInt32 index) {
        return (&list.mBuffers[0])[index];
    }

private:
    std::unique_ptr<std::byte[]> mStorage;
    AudioBufferList* mList = nullptr;
    UInt32 mCapacity = 0;
};

// An element's own non-interleaved buffers: one channel per buffer.
class AUBufferList {
public:
    void Allocate(UInt32 channels, UInt32 maxFrames);
    void Deallocate();
    bool IsAllocated() const { return mShape.Get() != nullptr; }
    UInt32 MaxFrames() const { return mMaxFrames; }

    // Points every buffer at the element's own memory, sized for frames. audio thread
    AudioBufferList& PrepareBuffer(UInt32 frames);
    // Points the list at another list's buffers (in-place processing). audio thread
    AudioBufferList& SetBufferList(const AudioBufferList& other);
    AudioBufferList& GetBufferList() const { return *mShape.Get(); }

private:
    AUBufferListShape mShape;
    std::unique_ptr<Float32[]> mSamples;
    UInt32 mChannels = 0;
    UInt32 mMaxFrames = 0;
};
