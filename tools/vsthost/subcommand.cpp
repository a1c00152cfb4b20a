#include "subcommand.h"

namespace vsthost {

namespace {

// Built on first use, so registrations from any file's static
// initialisation find it ready.
std::vector<Subcommand>& table() {
    static std::vector<Subcommand> entries;
    return entries;
}

}  // namespace

std::span<const Subcommand> subcommands() { return table(); }

const Subcommand* findSubcommand(std::string_view name) {
    for (const Subcommand& subcommand : table()) {
        if (subcommand.name == name) return &subcommand;
    }
    return nullptr;
}

SubcommandRegistration::SubcommandRegistration(const Subcommand& subcommand) { table().push_back(subcommand); }

}  // namespace vsthost
