#include "descriptor.h"

#include "clap_product_checks.h"
#include "effect_info.h"

namespace tavelmorine::clap {
namespace {

namespace product = tavelmorine::info;

template <std::size_t N>
struct FeatureList {
    const char* items[N + 1];
};

// The product's features and the null that ends the list.
template <std::size_t N>
constexpr FeatureList<N> terminated(const char* const (&features)[N]) {
    FeatureList<N> list{};
    for (std::size_t i = 0; i < N; ++i) list.items[i] = features[i];
    list.items[N] = nullptr;
    return list;
}

constexpr auto kFeatures = terminated(product::clap::kFeatures);

}  // namespace

// Optional texts are blank rather than null, which hosts handle more safely.
const clap_plugin_descriptor_t kDescriptor = {
    CLAP_VERSION,
    product::clap::kId,
    product::kEffectName,
    product::kVendorName,
    "",
    "",
    "",
    product::kVersionText,
    product::kDescription,
    kFeatures.items,
};

}  // namespace tavelmorine::clap
