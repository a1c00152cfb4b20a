#include "loaded_component.h"

namespace auhost {

std::unique_ptr<LoadedComponent> LoadedComponent::load(const std::string& path, const std::string& entryName,
                                                       const ComponentDescription& description, std::string& error) {
    std::unique_ptr<LoadedComponent> loaded(new LoadedComponent);
    loaded->module_ = module_loading::LoadedModule::open(path, error);
    if (loaded->module_ == nullptr) return nullptr;
    void* symbol = loaded->module_->findSymbol(entryName.c_str());
    if (symbol == nullptr) {
        error = "no " + entryName + " in " + path;
        return nullptr;
    }
    loaded->entry_ = reinterpret_cast<ComponentRoutineUPP>(symbol);
    loaded->description_ = description;
    loaded->component_ = RegisterComponent(&loaded->description_, loaded->entry_, 0, nullptr, nullptr, nullptr);
    if (loaded->component_ == nullptr) {
        error = "registration failed";
        return nullptr;
    }
    return loaded;
}

// Unregistered before the module closes.
LoadedComponent::~LoadedComponent() {
    if (component_) UnregisterComponent(component_);
}

std::string fourCharText(OSType code) {
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

}  // namespace auhost
