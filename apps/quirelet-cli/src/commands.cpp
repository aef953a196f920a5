#include "commands.hpp"

namespace quirelet::cli {

std::vector<std::pair<std::string, CommandFunction>> available_commands() { return {{"info", run_info}}; }

}  // namespace quirelet::cli
