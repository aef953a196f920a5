#include "commands.hpp"

namespace quirelet::cli {

std::vector<std::pair<std::string, CommandFunction>> available_commands() {
  return {{"info", run_info}, {"render", run_render}, {"text", run_text},          {"tools", run_tools},
          {"run", run_run},   {"check", run_check},   {"check-one", run_check_one}};
}

}  // namespace quirelet::cli
