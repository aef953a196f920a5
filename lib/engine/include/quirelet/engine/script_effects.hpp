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
};

// Appends each of `from`'s four lists to the end of the same list of `into`, in order.
void merge_script_outcome(PendingScriptEffects& into, PendingScriptEffects from);

}  // namespace quirelet::engine
