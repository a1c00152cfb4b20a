// The host's subcommands; each takes the arguments after its name.
#pragma once

#include <string>
#include <vector>

namespace auhost {

int commandInfo(const std::vector<std::string>& arguments);
int commandRender(const std::vector<std::string>& arguments);

}  // namespace auhost
