#pragma once
// What scripts asked of the window program, kept by a document session until it is taken.
#include <string>
#include <vector>

#include "quirelet/js/script_records.hpp"

namespace quirelet::engine {

struct PendingScriptEffects {
  std::vector<std::string> messages;
  std::vector<std::string> console_lines;
  std::vector<js::ScriptRequest> requests;
  std::vector<std::string> notices;

  // Appends the other's four lists to these.
  void append(PendingScriptEffects other);
};

}  // namespace quirelet::engine
