#pragma once

#include <memory>
#include <string>

#include "loaded_module.h"
#include "macho_loader.h"
#include "macos_on_linux/audio_unit_calls.h"

namespace auhost {

// A component file (the Linux build's shared object, or the macOS build's
// .component bundle or Mach-O image) loaded into this process and its entry registered with
// the Component Manager under the description the caller gives: the file
// says nothing about which component it is, the host knows what it loads.
class LoadedComponent {
public:
    // Null and a message when the file or its entry is missing.
    static std::unique_ptr<LoadedComponent> load(const std::string& path, const std::string& entryName,
                                                 const ComponentDescription& description, std::string& error);
    ~LoadedComponent();
    LoadedComponent(const LoadedComponent&) = delete;
    LoadedComponent& operator=(const LoadedComponent&) = delete;

    Component component() const { return component_; }
    ComponentRoutineUPP entry() const { return entry_; }
    const ComponentDescription& description() const { return description_; }

private:
    LoadedComponent() = default;
    std::unique_ptr<module_loading::LoadedModule> module_;
    MachOImage* image_ = nullptr;  // the macOS build, mapped by our loader
    ComponentRoutineUPP entry_ = nullptr;
    Component component_ = nullptr;
    ComponentDescription description_{};
};

// A four-character code as text, "aufx".
std::string fourCharText(OSType code);

}  // namespace auhost
