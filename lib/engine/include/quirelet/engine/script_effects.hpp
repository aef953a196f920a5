#pragma once
// What scripts asked of the window program, kept by a document session until it is taken.
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/js/script_records.hpp"

namespace quirelet::engine {

// A request of a script to the window program is the record the script worker fills; the
// session keeps it as it came.
using HostRequest = js::ScriptRequest;
// What one run of document JavaScript returns, as the worker built it.
using JavaScriptOutcome = js::ScriptOutcome;

struct PendingScriptEffects {
  std::vector<std::string> messages;
  std::vector<std::string> console_lines;
  std::vector<HostRequest> requests;
  std::vector<std::string> notices;
};

// Told when a form script had to be abandoned and the form's scripts are off from then on.
inline constexpr std::string_view kScriptsAbandonedNotice =
    "A script of this form ran too long and was abandoned; the form's scripts are off for this document "
    "(reopen it to run them again)";

// Appends each of `from`'s four lists to the end of the same list of `into`, in order.
void merge_script_outcome(PendingScriptEffects& into, PendingScriptEffects from);

}  // namespace quirelet::engine
