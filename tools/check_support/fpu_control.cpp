/*
 * Turns two snapshots of the floating-point control settings into one line of text for a failed
 * case. The processor decides which version is compiled: FPCR on AArch64, MXCSR with the x87
 * control word elsewhere.
 */
#include "fpu_control.h"

#include <cstdio>

namespace check_support {

#if defined(__aarch64__)
std::string describeFpuChange(const FpuControl& before, const FpuControl& after) {
    char text[160];
    // XOR keeps just the bits that differ; a change of FZ16 or AHP gets no word of its own and
    // shows in the hex values alone.
    const std::uint64_t changed = before.fpcr ^ after.fpcr;
    std::snprintf(text, sizeof text, "FPCR %08llX->%08llX%s%s%s%s", static_cast<unsigned long long>(before.fpcr),
                  static_cast<unsigned long long>(after.fpcr), (changed & (1u << 24)) ? " (FZ)" : "",
                  (changed & (1u << 25)) ? " (default NaN)" : "", (changed & (3u << 22)) ? " (rounding)" : "",
                  (changed & 0x9F00u) ? " (traps)" : "");
    return text;
}
#else
std::string describeFpuChange(const FpuControl& before, const FpuControl& after) {
    char text[160];
    // From 1F80 to 9F80 bit 15 alone differs, which adds " (FTZ)".
    const std::uint32_t changed = before.mxcsr ^ after.mxcsr;
    std::snprintf(text, sizeof text, "MXCSR %04X->%04X%s%s%s%s, x87 control %04X->%04X",
                  static_cast<unsigned>(before.mxcsr), static_cast<unsigned>(after.mxcsr),
                  (changed & 0x8000u) ? " (FTZ)" : "", (changed & 0x0040u) ? " (DAZ)" : "",
                  (changed & 0x6000u) ? " (rounding)" : "", (changed & 0x1F80u) ? " (masks)" : "",
                  static_cast<unsigned>(before.x87), static_cast<unsigned>(after.x87));
    return text;
}
#endif

}  // namespace check_support
