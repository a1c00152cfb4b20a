// The DLL's own entry: the effect needs nothing at load or unload, and a
// failure here would stop the host from loading the plug-in at all.
#if defined(_WIN32)

#include "vst2_abi.h"

extern "C" VST_HOST_ENTRY int __stdcall DllMain(void* instance, unsigned long reason, void* reserved);

int DllMain(void* /*instance*/, unsigned long /*reason*/, void* /*reserved*/) { return 1; }

#endif
