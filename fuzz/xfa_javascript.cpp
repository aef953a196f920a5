// Fuzz target for XFA JavaScript: the input is a script, run through the worker over a small
// fixed node tree with tight loop, recursion and time limits.
// Invariants: every run ends with a result; a failure carries a non-empty text and no value;
// the effect and console lists stay within their limits; only an abandoned run is timed out.
#include "quirelet/js/xfa_javascript.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formcalc_tree.hpp"

namespace {

using namespace quirelet::js;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// Scripts longer than this add nothing new and only slow each input down.
constexpr std::size_t kMaxInput = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  const XfaScriptResult result =
      run_xfa_javascript_worker(source, {"click", "form1[0].page1[0].a[0]", "n", "p"}, {"t", 0, 2},
                                quirelet::fuzzing::fuzz_tree(), 10'000, 32, std::chrono::milliseconds(300));
  if (result.error) {
    check(!result.error->empty());
    check(!result.value_text && !result.value_truth);
  }
  check(!result.timed_out || result.error == "the script ran longer than 0.3 s and was abandoned");
  check(result.effects.size() <= kMaxEffects);
  check(result.console_lines.size() <= kMaxConsoleLines);
  return 0;
}
