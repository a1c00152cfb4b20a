#pragma once

#include <cstddef>
#include <iterator>

#include "kernel_paths.h"

namespace tavelmorine {

// One implementation of a kernel, for the kernel's dispatcher: the path it
// runs on and whether this CPU can run it. A dispatcher lists the ones its
// build contains, the literal form first; a path it does not list is not
// available.
template <typename Kernel>
struct PathKernel {
    KernelPath path;
    bool (*cpuRuns)() noexcept;
    Kernel kernel;
};

// For the literal form, which runs everywhere.
inline bool runsEverywhere() noexcept { return true; }

// True when the list holds the path and this CPU can run it.
template <const auto& Built>
bool availableIn(KernelPath path) noexcept {
    for (const auto& entry : Built) {
        if (entry.path == path) return entry.cpuRuns();
    }
    return false;
}

// The implementation on the path, or the literal form where the path is not
// available. Each entry, from the last down, is tested by an instantiation of
// its own, so the code is the chain of ifs one would write by hand, asking
// the CPU directly (the benchmarks count this choice on every block).
template <const auto& Built, std::size_t Entry = std::size(Built) - 1>
auto kernelOnPath(KernelPath path) noexcept {
    if constexpr (Entry == 0) {
        return Built[0].kernel;
    } else {
        constexpr auto entry = Built[Entry];
        if (entry.path == path && entry.cpuRuns()) return entry.kernel;
        return kernelOnPath<Built, Entry - 1>(path);
    }
}

}  // namespace tavelmorine
