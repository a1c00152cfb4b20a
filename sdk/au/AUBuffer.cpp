/*
 * Builds buffer lists and the samples behind them in one allocation step, so that the later calls
 * only rewrite pointers and sizes. PrepareBuffer aims the list at the element's own samples,
 * SetBufferList at someone else's, and either can follow the other. Both need a prior Allocate, as
 * they use the list without a null check.
 */
#include "AUBuffer.h"

#include <algorithm>
#include <new>

void AUBufferListShape::Allocate(UInt32 numberBuffers) {
    // AudioBufferList already declares one buffer, so even a count of 0 gets room for the full
    // struct.
    const std::size_t bytes = offsetof(AudioBufferList, mBuffers) + std::max<UInt32>(numberBuffers, 1) * sizeof(AudioBuffer);
    std::unique_ptr<std::byte[]> storage(new std::byte[bytes]());
    auto* list = new (storage.get()) AudioBufferList;
    list->mNumberBuffers = numberBuffers;
    for (UInt32 i = 0; i < numberBuffers; ++i) BufferAt(*list, i) = AudioBuffer{1, 0, nullptr};
    mStorage = std::move(storage);
    mList = list;
    mCapacity = numberBuffers;
}

void AUBufferListShape::Deallocate() {
    mStorage.reset();
    mList = nullptr;
    mCapacity = 0;
}

void AUBufferList::Allocate(UInt32 channels, UInt32 maxFrames) {
    AUBufferListShape shape;
    shape.Allocate(channels);
    std::unique_ptr<Float32[]> samples(new Float32[static_cast<std::size_t>(channels) * maxFrames]());
    // Nothing from here on can throw. The list pointer stays valid because the move hands over the
    // heap block without relocating it.
    mShape = std::move(shape);
    mSamples = std::move(samples);
    mChannels = channels;
    mMaxFrames = maxFrames;
    PrepareBuffer(0);
}

void AUBufferList::Deallocate() {
    mShape.Deallocate();
    mSamples.reset();
    mChannels = 0;
    mMaxFrames = 0;
}

// The caller keeps frames within MaxFrames. Channels lie maxFrames apart whatever the block size:
// with 512, channel 1 starts at sample 512.
AudioBufferList& AUBufferList::PrepareBuffer(UInt32 frames) {
    AudioBufferList& list = *mShape.Get();
    list.mNumberBuffers = mChannels;
    for (UInt32 i = 0; i < mChannels; ++i) {
        AudioBuffer& buffer = AUBufferListShape::BufferAt(list, i);
        buffer.mNumberChannels = 1;
        buffer.mDataByteSize = frames * static_cast<UInt32>(sizeof(Float32));
        buffer.mData = mSamples.get() + static_cast<std::size_t>(i) * mMaxFrames;
    }
    return list;
}

// Copies the buffer records, not the samples, so the other list's memory must outlive the use of
// this one.
AudioBufferList& AUBufferList::SetBufferList(const AudioBufferList& other) {
    AudioBufferList& list = *mShape.Get();
    const UInt32 count = std::min(other.mNumberBuffers, mShape.Capacity());
    list.mNumberBuffers = count;
    for (UInt32 i = 0; i < count; ++i) AUBufferListShape::BufferAt(list, i) = AUBufferListShape::BufferAt(other, i);
    return list;
}
