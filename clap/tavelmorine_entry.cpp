// The library's entry: the exported clap_entry record and its factory of
// the one plug-in.

#include <cstring>
#include <mutex>
#include <new>

#include "clap_plugin_abi.h"
#include "descriptor.h"
#include "tavelmorine.h"

namespace {

using tavelmorine::clap::kDescriptor;

// init may be called again (by a host and a wrapper in one process); each
// call that answers true is matched by one deinit. There is nothing to set
// up, but the count keeps a late deinit from ending a user's session.
std::mutex initLock;
int initCount = 0;

bool CLAP_ABI entryInit(const char*) {
    const std::lock_guard<std::mutex> guard(initLock);
    ++initCount;
    return true;
}

void CLAP_ABI entryDeinit() {
    const std::lock_guard<std::mutex> guard(initLock);
    if (initCount > 0) --initCount;
}

// ---- factory: any thread.
std::uint32_t CLAP_ABI pluginCount(const clap_plugin_factory_t*) { return 1; }

const clap_plugin_descriptor_t* CLAP_ABI pluginDescriptor(const clap_plugin_factory_t*, std::uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}

// Null for another id, a missing host or a host of an incompatible version.
const clap_plugin_t* CLAP_ABI createPlugin(const clap_plugin_factory_t*, const clap_host_t* host,
                                           const char* pluginId) {
    if (host == nullptr || pluginId == nullptr || std::strcmp(pluginId, kDescriptor.id) != 0 ||
        !clap_version_is_compatible(host->clap_version)) {
        return nullptr;
    }
    Tavelmorine* instance = new (std::nothrow) Tavelmorine(host);
    return instance != nullptr ? instance->plugin() : nullptr;
}

constexpr clap_plugin_factory_t kFactory = {pluginCount, pluginDescriptor, createPlugin};

// any thread
const void* CLAP_ABI entryFactory(const char* factoryId) {
    if (factoryId == nullptr || std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) != 0) return nullptr;
    return &kFactory;
}

}  // namespace

// A data object, not a function: hosts read the record itself.
extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry = {CLAP_VERSION, entryInit, entryDeinit, entryFactory};
