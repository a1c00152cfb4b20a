#pragma once

#include "audio_file_error.h"

namespace tavelmorine::render {

// A failure the user can act on, e.g. "in.wav: no such file". Render and
// audio file failures reach the user the same way, so they are one type.
using RenderError = audio_file::AudioFileError;

}  // namespace tavelmorine::render
