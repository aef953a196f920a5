/*
 * Pairs each command word with its handler; the entry code adds these pairs with emplace, so a
 * word it already holds, such as "help", keeps its own handler.
 */
#include "commands.hpp"

namespace quirelet::cli {

std::vector<std::pair<std::string, CommandFunction>> available_commands() {
  return {{"info", run_info},       {"render", run_render},   {"text", run_text},   {"edit", run_edit},
          {"combine", run_combine}, {"extract", run_extract}, {"split", run_split}, {"tools", run_tools},
          {"run", run_run},         {"mcp", run_mcp},         {"check", run_check}, {"check-one", run_check_one},
          {"ui", ui_client}};
}

}  // namespace quirelet::cli
