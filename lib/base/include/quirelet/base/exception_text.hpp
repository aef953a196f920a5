#pragma once
// What an unexpected exception says, for the places that contain one (an edit, a save, a
// script run, a tool call) and turn it into an error message instead of ending the program.
#include <string>

namespace quirelet::base {

// The message of the exception in flight (call inside a catch block): its what(), a thrown
// string, or "unknown error" when it carries no text.
[[nodiscard]] std::string current_exception_text();

}  // namespace quirelet::base
