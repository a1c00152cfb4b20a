/*
 * Loads a component binary by one of two routes, the Mach-O loader or the module loader, and
 * registers its entry point. Both routes yield a plain symbol address, so the steps after the
 * lookup are shared. A failed step returns null with the reason in error, and the destructor
 * undoes whatever had succeeded.
 */
#include "loaded_component.h"

#include "macho_loader.h"

namespace auhost {

std::unique_ptr<LoadedComponent> LoadedComponent::load(const std::string& path, const std::string& entryName,
                                                       const ComponentDescription& description, std::string& error) {
    std::unique_ptr<LoadedComponent> loaded(new LoadedComponent);
    void* symbol = nullptr;
    if (machoIsImagePath(path.c_str())) {
        // The macOS build itself: a .component bundle or its Mach-O image.
        char reason[512];
        loaded->image_ = machoOpen(path.c_str(), reason, sizeof reason);
        if (loaded->image_ == nullptr) {
            error = reason;
            return nullptr;
        }
        symbol = machoSymbol(loaded->image_, entryName.c_str());
    } else {
        loaded->module_ = module_loading::LoadedModule::open(path, error);
        if (loaded->module_ == nullptr) return nullptr;
        symbol = loaded->module_->findSymbol(entryName.c_str());
    }
    if (symbol == nullptr) {
        error = "no " + entryName + " in " + path;
        return nullptr;
    }
    loaded->entry_ = reinterpret_cast<ComponentRoutineUPP>(symbol);
    loaded->description_ = description;
    // The description passed is the member, not the caller's argument, so its address lasts as
    // long as the registration.
    loaded->component_ = RegisterComponent(&loaded->description_, loaded->entry_, 0, nullptr, nullptr, nullptr);
    if (loaded->component_ == nullptr) {
        error = "registration failed";
        return nullptr;
    }
    return loaded;
}

// Unregistered before the module closes.
LoadedComponent::~LoadedComponent() {
    // Each handle is tested because a load that failed halfway also ends here. module_ is a
    // member, so it is released after this body.
    if (component_) UnregisterComponent(component_);
    if (image_) machoClose(image_);
}

std::string fourCharText(OSType code) {
    std::string text(4, ' ');
    // The high byte comes first: 0x61756678 gives 'a' (0x61) at shift 24 and 'x' (0x78) at shift
    // 0.
    for (int i = 0; i < 4; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

}  // namespace auhost
