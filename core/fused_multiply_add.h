#pragma once

namespace tavelmorine {

// a * b + c rounded once, to nearest even. Uses the CPU's FMA unit when it has
// one and a correctly rounded integer emulation otherwise, so that every build
// of the effect produces the same bits. (Some C libraries' fma rounds twice.)
double fusedMultiplyAdd(double a, double b, double c) noexcept;

// The integer emulation on its own, exposed so tests can exercise it on
// machines whose CPU would never select it.
double softwareFma(double a, double b, double c) noexcept;

// True when fusedMultiplyAdd runs on the FMA instruction.
bool fmaUsesHardware() noexcept;

}  // namespace tavelmorine
