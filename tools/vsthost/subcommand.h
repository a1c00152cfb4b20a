#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vsthost {

// One subcommand of the vsthost program. Each lives in its own file under
// commands/ and registers itself with a SubcommandRegistration at namespace
// scope; main finds it by name. run returns the process exit code and may
// throw HostError.
struct Subcommand {
    std::string_view name;
    std::string_view usage;    // arguments after the name, e.g. "PLUGIN INPUT OUTPUT [options]"
    std::string_view summary;  // one line for the help text
    int (*run)(std::span<const std::string> arguments);
};

// The table main dispatches from, in registration order.
std::span<const Subcommand> subcommands();
const Subcommand* findSubcommand(std::string_view name);

struct SubcommandRegistration {
    explicit SubcommandRegistration(const Subcommand& subcommand);
};

}  // namespace vsthost
