#include "urid_map.h"

#include <algorithm>

namespace lv2host {

HostFeatures::HostFeatures()
    : map_{this, &HostFeatures::map},
      unmap_{this, &HostFeatures::unmap},
      mapFeature_{LV2_URID__map, &map_},
      unmapFeature_{LV2_URID__unmap, &unmap_},
      list_{&mapFeature_, &unmapFeature_, nullptr} {}

// Numbers start at 1: 0 means "no number" to a plug-in.
LV2_URID HostFeatures::map(LV2_URID_Map_Handle handle, const char* uri) {
    if (uri == nullptr) return 0;
    auto* self = static_cast<HostFeatures*>(handle);
    const std::lock_guard<std::mutex> guard(self->lock_);
    const auto found = std::find(self->uris_.begin(), self->uris_.end(), uri);
    if (found != self->uris_.end()) return static_cast<LV2_URID>(found - self->uris_.begin() + 1);
    self->uris_.emplace_back(uri);
    return static_cast<LV2_URID>(self->uris_.size());
}

// The text stays valid for the life of the process: entries are never
// removed or moved.
const char* HostFeatures::unmap(LV2_URID_Unmap_Handle handle, LV2_URID urid) {
    auto* self = static_cast<HostFeatures*>(handle);
    const std::lock_guard<std::mutex> guard(self->lock_);
    if (urid == 0 || urid > self->uris_.size()) return nullptr;
    return self->uris_[urid - 1].c_str();
}

HostFeatures& hostFeatures() {
    static HostFeatures features;
    return features;
}

}  // namespace lv2host
