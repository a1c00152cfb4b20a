// What __builtin_cpu_init and __builtin_cpu_supports reach at run time: the
// compilers emit a call to __cpu_indicator_init and read feature bits from
// __cpu_model. A toolchain's own runtime library supplies these; the macOS
// cross build has none, so the component carries this one.
#include "cpu_features.h"

extern "C" {

// The layout the compilers read: vendor, type, subtype, then the first
// feature word; further words in __cpu_features2, which nothing here sets.
struct CpuModel {
    unsigned vendor;
    unsigned type;
    unsigned subtype;
    unsigned features[1];
};

__attribute__((visibility("hidden"))) CpuModel __cpu_model = {0, 0, 0, {0}};
__attribute__((visibility("hidden"))) unsigned __cpu_features2[3] = {0, 0, 0};

// Runs before any code of the image (an initialiser) and again wherever the
// code asks; the answer never changes, so repeating it is harmless.
__attribute__((visibility("hidden"), constructor(101))) int __cpu_indicator_init() {
    if (__cpu_model.vendor != 0) return 0;
    __cpu_model.features[0] = tavelmorine::runtime::readCpuFeatures();
    // Any nonzero vendor marks the model as read; "other".
    __cpu_model.vendor = 4;
    return 0;
}

}  // extern "C"
