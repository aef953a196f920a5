// Arbitrary script text through the JavaScript host with tight limits: every input ends with an
// outcome, never a crash or a hang. The first byte picks the event, the rest is the script.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "quirelet/js/script_engine.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirelet::js;
  if (size == 0 || size > 8192) return 0;
  static const std::vector<ScriptField> fields = [] {
    ScriptField text;
    text.name = "a.b";
    text.values = {"12.5"};
    ScriptField box;
    box.name = "box";
    box.kind = ScriptFieldKind::CheckBox;
    box.items = {{"Yes", "Yes"}, {"No", "No"}};
    ScriptField list;
    list.name = "list";
    list.kind = ScriptFieldKind::List;
    list.values = {"x", "y"};
    list.items = {{"x", "X"}, {"y", "Y"}, {"z", "Z"}};
    return std::vector<ScriptField>{text, box, list};
  }();
  static const std::vector<std::string> document_scripts{"function helper(v) { return String(v).length; }"};
  static const char* const kEvents[] = {"Keystroke", "Validate", "Calculate", "Format"};
  const std::string source(reinterpret_cast<const char*>(data) + 1, size - 1);
  const ScriptEvent event = (data[0] & 4) != 0 ? console_event() : new_field_event(kEvents[data[0] & 3], "a.b", "12.5");
  const ScriptDocumentInfo document{"fuzz.pdf", {{"Title", "Fuzz"}}, 3, 0};
  const ScriptLimits limits{10'000, 32, 250, std::uint64_t{16} << 20};
  const ScriptOutcome outcome = start_script_engine(source, event, document, fields, document_scripts, limits);
  // Every outcome is either a result or an error text; both are plain texts.
  if (outcome.error && outcome.error->empty()) __builtin_trap();
  return 0;
}
