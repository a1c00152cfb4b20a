#pragma once

#include <cstddef>

namespace tavelmorine {

// The implementations a signal kernel can run on. Each kernel (the stereo
// block processors in stereo_paths.h, the one-channel kernel in
// channel_paths.h) lists the ones it has and runs the best one the CPU
// supports, chosen once when the module loads; all of them give the literal
// form's bits and final states.
enum class KernelPath {
    literal,  // one frame at a time, as the kernel is defined
    sse2,     // two samples per vector, fused multiply-add built from exact double arithmetic
    avx2,     // four samples per vector, hardware fused multiply-add
    neon,     // two samples per vector on 64-bit ARM, hardware fused multiply-add
};

inline const char* kernelPathName(KernelPath path) noexcept {
    switch (path) {
        case KernelPath::literal: return "literal";
        case KernelPath::sse2: return "sse2";
        case KernelPath::avx2: return "avx2";
        case KernelPath::neon: return "neon";
    }
    return "unknown";
}

// The best of a kernel's paths (listed from the literal form up) that
// available says this build and CPU can run.
template <std::size_t Count>
KernelPath bestPath(const KernelPath (&paths)[Count], bool (*available)(KernelPath) noexcept) noexcept {
    for (std::size_t i = Count; i-- > 0;) {
        if (available(paths[i])) return paths[i];
    }
    return KernelPath::literal;
}

}  // namespace tavelmorine
