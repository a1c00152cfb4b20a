/*
 * Copies the next block of the stored signal into the caller's buffers and moves one read
 * position, shared by the channels, forward by the block length.
 */
#include "signal_input.h"

namespace auhost {

OSStatus SignalInput::fill(AudioUnitRenderActionFlags& flags, const AudioTimeStamp&, UInt32 frames,
                           AudioBufferList& buffers) {
    ++calls;
    lastFrames = frames;
    for (UInt32 i = 0; i < buffers.mNumberBuffers && i < channels_.size(); ++i) {
        // mBuffers is declared with one element but extends past it, hence the pointer arithmetic.
        AudioBuffer& buffer = (&buffers.mBuffers[0])[i];
        auto* samples = static_cast<float*>(buffer.mData);
        const std::vector<float>& source = channels_[i];
        for (UInt32 frame = 0; frame < frames; ++frame) {
            const std::size_t position = position_ + frame;
            samples[frame] = position < source.size() ? source[position] : 0.0f;
        }
    }
    position_ += frames;
    // Only the flag changes; the samples copied above stay in the buffers.
    if (reportSilence) flags |= kAudioUnitRenderAction_OutputIsSilence;
    return noErr;
}

}  // namespace auhost
