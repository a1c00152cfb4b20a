/*
 * Builds a variable-length buffer list in aligned storage and points its entries at sample memory
 * held here. The extra storage element rounds the size up, so the last entry always fits.
 */
#include "host_buffers.h"

#include <algorithm>

namespace auhost {

HostBuffers::HostBuffers(UInt32 channels, UInt32 maxFrames)
    : list_((offsetof(AudioBufferList, mBuffers) + std::max<UInt32>(channels, 1) * sizeof(AudioBuffer)) /
                sizeof(std::max_align_t) +
            1),
      samples_(channels, std::vector<float>(maxFrames)) {
    list().mNumberBuffers = channels;
}

AudioBufferList& HostBuffers::prepare(UInt32 frames, bool nullData) {
    AudioBufferList& buffers = list();
    // Rewritten for every block, because the previous render may have replaced the pointers.
    buffers.mNumberBuffers = static_cast<UInt32>(samples_.size());
    for (UInt32 i = 0; i < buffers.mNumberBuffers; ++i) {
        AudioBuffer& buffer = (&buffers.mBuffers[0])[i];
        buffer.mNumberChannels = 1;
        buffer.mDataByteSize = frames * static_cast<UInt32>(sizeof(float));
        buffer.mData = nullData ? nullptr : samples_[i].data();
    }
    return buffers;
}

const float* HostBuffers::delivered(UInt32 index) {
    return static_cast<const float*>((&list().mBuffers[0])[index].mData);
}

}  // namespace auhost
