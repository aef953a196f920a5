#pragma once
// The commands this build of Vellumor-cli can run, by command word.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cli.hpp"

namespace quirelet::cli {

using CommandFunction = std::function<CommandResult(Words)>;

[[nodiscard]] std::vector<std::pair<std::string, CommandFunction>> available_commands();

// `info <file.pdf> [--password PW]`: the document summary as JSON.
[[nodiscard]] CommandResult run_info(Words words);

}  // namespace quirelet::cli
