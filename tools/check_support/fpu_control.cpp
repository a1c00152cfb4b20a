#include "fpu_control.h"

#include <cstdio>

namespace check_support {

std::string describeFpuChange(const FpuControl& before, const FpuControl& after) {
    char text[160];
    const std::uint32_t changed = before.mxcsr ^ after.mxcsr;
    std::snprintf(text, sizeof text, "MXCSR %04X->%04X%s%s%s%s, x87 control %04X->%04X",
                  static_cast<unsigned>(before.mxcsr), static_cast<unsigned>(after.mxcsr),
                  (changed & 0x8000u) ? " (FTZ)" : "", (changed & 0x0040u) ? " (DAZ)" : "",
                  (changed & 0x6000u) ? " (rounding)" : "", (changed & 0x1F80u) ? " (masks)" : "",
                  static_cast<unsigned>(before.x87), static_cast<unsigned>(after.x87));
    return text;
}

}  // namespace check_support
