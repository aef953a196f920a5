#pragma once
// The edit pass of `check-one --edit`: the object layer loads, decodes, changes and saves the
// file three ways, then loads each result again. It reports nothing; only a crash or a hang in
// it shows, through the batch check.
#include <string>

#include "cli.hpp"

namespace quirelet::cli {

// Fails only when the file cannot be read a second time, with the system error's text.
[[nodiscard]] CommandResult run_edit_pass(const std::string& path);

}  // namespace quirelet::cli
