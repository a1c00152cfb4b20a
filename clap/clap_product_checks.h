// The plug-in's code against the product description: a description this
// code cannot serve stops the build here instead of misleading a host.
#pragma once

#include <string_view>

#include "clap_types.h"
#include "effect_info.h"

namespace tavelmorine::info::checks {

// One parameter, Asym, with id 0; the state is that one float.
static_assert(kParameterCount == 1 && kParameterAsym == 0, "the plug-in stores Asym and nothing else");
static_assert(kChunkSize == sizeof(float), "the state holds Asym as one float");
// Parameter names go out whole in the info record.
static_assert(std::string_view(kParameters[kParameterAsym].name).size() < CLAP_NAME_SIZE);
// The id and the name are mandatory and must not be blank.
static_assert(!std::string_view(clap::kId).empty() && !std::string_view(kEffectName).empty());

}  // namespace tavelmorine::info::checks
