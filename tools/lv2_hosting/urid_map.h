#pragma once

#include <deque>
#include <mutex>
#include <string>

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

namespace lv2host {

// The features this host offers every instance: URID map and unmap, one
// table for the process, as hosts commonly pass them (a plug-in that needs
// neither ignores them). Mapping may allocate; it belongs to the
// instantiation class, never to run().
class HostFeatures {
public:
    HostFeatures();
    HostFeatures(const HostFeatures&) = delete;
    HostFeatures& operator=(const HostFeatures&) = delete;

    // The null-ended list instantiate takes.
    const LV2_Feature* const* list() const { return list_; }

private:
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmap(LV2_URID_Unmap_Handle handle, LV2_URID urid);

    std::mutex lock_;
    // A deque never moves its entries, so an unmapped text stays valid.
    std::deque<std::string> uris_;
    LV2_URID_Map map_;
    LV2_URID_Unmap unmap_;
    LV2_Feature mapFeature_;
    LV2_Feature unmapFeature_;
    const LV2_Feature* list_[3];
};

// The process's one set.
HostFeatures& hostFeatures();

}  // namespace lv2host
