#pragma once
// Running one FormCalc script of an XFA form on a worker thread of its own, waited for with a
// time limit; and what the XFA script workers share.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/js/xfa_host.hpp"

namespace quirelet::js {

// Longest script text a worker runs, in bytes.
inline constexpr std::size_t kMaxXfaScriptBytes = 262'144;

struct XfaScriptResult {
  std::vector<XfaScriptEffect> effects;
  std::vector<std::string> console_lines;
  std::vector<std::string> notes;
  std::optional<std::string> error;
  std::optional<std::string> value_text;
  bool timed_out = false;
  std::optional<bool> value_truth;
};

// Never fails as a call: every failure is a result with an error text. Blocks for at most about
// the time limit; a run that passes it is abandoned (its thread runs on until its own limits end it).
[[nodiscard]] XfaScriptResult run_formcalc_worker(std::string_view source, const XfaEventTexts& event,
                                                  const XfaPageInfo& page, xfa::ScriptNode tree,
                                                  std::uint64_t loop_limit, std::uint64_t nesting_limit,
                                                  std::chrono::nanoseconds time_limit);

// The over-long value text cut, with a note.
void cut_result_text(XfaScriptResult& result);

}  // namespace quirelet::js
