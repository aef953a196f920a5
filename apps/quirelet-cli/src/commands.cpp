#include "commands.hpp"

namespace quirelet::cli {

std::vector<std::pair<std::string, CommandFunction>> available_commands() { return {{"info", run_info}, {"render", run_render}, {"text", run_text}}; }

}  // namespace quirelet::cli
