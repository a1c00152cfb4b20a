// The arm64 form of DenormalModes, the render's flush-to-zero scope: built
// for Linux on arm64 and run under qemu-user, as the universal bundle's
// arm64 slice is never run here. Exits non-zero, naming the failed check.
#include <cstdint>
#include <cstdio>

#include "denormal_modes.h"

namespace {

std::uint64_t fpcr() {
    std::uint64_t value;
    __asm__ volatile("mrs %0, fpcr" : "=r"(value));
    return value;
}
void setFpcr(std::uint64_t value) { __asm__ volatile("msr fpcr, %0" : : "r"(value)); }

int failures = 0;
void check(bool ok, const char* what) {
    if (!ok) {
        std::printf("FAIL %s\n", what);
        ++failures;
    }
}

}  // namespace

int main() {
    constexpr std::uint64_t kFz = std::uint64_t{1} << 24;
    volatile double subnormal = 1e-310;   // below the smallest normal double, 2.2e-308
    volatile double small = 1e-300;
    volatile double one = 1.0;
    volatile float subnormalFloat = 1e-40f;
    check((fpcr() & kFz) == 0, "a process starts without flush-to-zero");
    check(subnormal * one == 1e-310, "subnormal operands count without the scope");
    {
        const DenormalModes modes;
        check((fpcr() & kFz) != 0, "the scope sets FZ");
        check(subnormal * one == 0.0, "a subnormal operand is read as zero");
        check(small * 1e-10 == 0.0, "a subnormal result is flushed to zero");
        check(subnormalFloat * 1.0f == 0.0f, "single precision is flushed too");
        check(small * 1e-8 == 1e-308, "normal results stay");
    }
    check((fpcr() & kFz) == 0, "the caller's FPCR comes back");
    check(subnormal * one == 1e-310, "and subnormals count again");
    // A host that flushes already keeps flushing after the scope.
    setFpcr(fpcr() | kFz);
    { const DenormalModes modes; }
    check((fpcr() & kFz) != 0, "a host's own FZ survives the scope");
    std::printf("%s\n", failures == 0 ? "denormal modes: all checks passed" : "denormal modes: checks failed");
    return failures == 0 ? 0 : 1;
}
