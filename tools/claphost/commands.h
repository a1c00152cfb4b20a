// The host's subcommands; each takes the arguments after its name.
#pragma once

#include <string>
#include <vector>

namespace claphost {

int commandInfo(const std::vector<std::string>& arguments);
int commandRender(const std::vector<std::string>& arguments);
int commandCheck(const std::vector<std::string>& arguments);

}  // namespace claphost
