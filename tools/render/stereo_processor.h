#pragma once

namespace tavelmorine::render {

// What the render loop needs from an effect: two channels in, two out, one
// parameter. Each host wraps a loaded plug-in in this (VstStereoProcessor,
// AuStereoProcessor); the tests also drive the signal core through it.
class StereoProcessor {
public:
    virtual ~StereoProcessor() = default;

    // Called once before the first block, as a host announces rate and block
    // size before it resumes an effect.
    virtual void prepare(double sampleRate, int maxBlockFrames) {
        (void)sampleRate;
        (void)maxBlockFrames;
    }

    // Asym, 0..1. Takes effect from the next block on.
    virtual void setAsym(float asym) = 0;

    // inputs/outputs: two channel pointers each (left, right); frames >= 1.
    virtual void processFloat(const float* const* inputs, float* const* outputs, int frames) = 0;
    virtual void processDouble(const double* const* inputs, double* const* outputs, int frames) = 0;

    // False for effects with a 32-bit path only (an Audio Unit, for one).
    virtual bool canProcessDouble() const { return true; }
};

}  // namespace tavelmorine::render
