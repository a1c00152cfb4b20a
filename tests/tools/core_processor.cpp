/*
 * Float and double blocks go to the core's stereo functions with the same asym_ and the same two
 * channel states, so changing width between blocks starts no fresh state.
 */
#include "core_processor.h"

#include "core/stereo_block.h"

namespace tavelmorine::render {

CoreStereoProcessor::CoreStereoProcessor(RandomDraw draw) noexcept {
    seedNoise(left_, draw);
    seedNoise(right_, draw);
}

void CoreStereoProcessor::processFloat(const float* const* inputs, float* const* outputs, int frames) {
    processStereoFloat(inputs, outputs, frames, asym_, left_, right_);
}

void CoreStereoProcessor::processDouble(const double* const* inputs, double* const* outputs, int frames) {
    processStereoDouble(inputs, outputs, frames, asym_, left_, right_);
}

}  // namespace tavelmorine::render
