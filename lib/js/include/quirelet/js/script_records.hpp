#pragma once
// The records that cross between a caller and the JavaScript worker: the event a script sees,
// the field records and document information it reads, what it asks of the host, and what one
// run returns.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quirelet::js {

struct ScriptEvent {
  std::string name;
  std::string type;
  std::string value;
  std::string change;
  std::optional<std::string> target;  // full name of the field; absent for console runs
  bool will_commit = true;
  friend bool operator==(const ScriptEvent&, const ScriptEvent&) = default;
};

// The event of a field or button: type "Field", the target present, an empty change.
[[nodiscard]] ScriptEvent new_field_event(std::string name, std::string target, std::string value);
// The event of a console or document run: "Console", type "Doc", no target, nothing to commit.
[[nodiscard]] ScriptEvent console_event();

struct ScriptFieldItem {
  std::string export_text;
  std::string display_text;
  friend bool operator==(const ScriptFieldItem&, const ScriptFieldItem&) = default;
};

// Kind codes of `ScriptField::kind`.
enum class ScriptFieldKind : std::uint8_t { Text, CheckBox, Radio, Combo, List, PushButton, Signature };

// The host's record of one terminal form field.
struct ScriptField {
  std::optional<std::uint64_t> char_limit;
  std::string name;
  std::vector<std::string> values;
  std::vector<std::string> default_values;
  std::vector<ScriptFieldItem> items;
  std::optional<std::vector<std::string>> text_color;
  std::optional<std::vector<std::string>> fill_color;
  std::int32_t display = 0;  // 0 visible, 1 hidden, 2 noPrint, 3 noView
  bool readonly = false;
  bool required = false;
  ScriptFieldKind kind = ScriptFieldKind::Text;
  friend bool operator==(const ScriptField&, const ScriptField&) = default;
};

struct ScriptDocumentInfo {
  std::string file_name;
  std::vector<std::pair<std::string, std::string>> info;
  std::uint64_t page_count = 0;
  std::uint64_t current_page = 0;
};

// One thing a script asked the host to do, in the order of the tags.
struct ResetFormRequest {
  std::vector<std::string> names;  // empty: every field
  friend bool operator==(const ResetFormRequest&, const ResetFormRequest&) = default;
};
struct PrintRequest {
  friend bool operator==(const PrintRequest&, const PrintRequest&) = default;
};
struct GoToPageRequest {
  std::uint64_t page = 0;
  friend bool operator==(const GoToPageRequest&, const GoToPageRequest&) = default;
};
struct LaunchUrlRequest {
  std::string url;
  friend bool operator==(const LaunchUrlRequest&, const LaunchUrlRequest&) = default;
};
struct SubmitFormRequest {
  std::string url;
  friend bool operator==(const SubmitFormRequest&, const SubmitFormRequest&) = default;
};
struct SetFocusRequest {
  std::string field;
  friend bool operator==(const SetFocusRequest&, const SetFocusRequest&) = default;
};
struct BeepRequest {
  friend bool operator==(const BeepRequest&, const BeepRequest&) = default;
};
struct SaveRequest {
  friend bool operator==(const SaveRequest&, const SaveRequest&) = default;
};
using ScriptRequest = std::variant<ResetFormRequest, PrintRequest, GoToPageRequest, LaunchUrlRequest, SubmitFormRequest,
                                   SetFocusRequest, BeepRequest, SaveRequest>;

struct ScriptOutcome {
  std::string value;
  std::string change;
  std::vector<ScriptField> changed_fields;  // the records the script changed, in ascending field index
  std::vector<std::string> alerts;          // what app.alert showed
  std::vector<std::string> console_lines;
  std::vector<ScriptRequest> requests;
  std::optional<std::string> error;
  std::optional<std::string> result;
  bool rc = true;
};

// What a run may use. The loop and call limits are those the callers fix; the time and memory
// limits end runs that would otherwise hang or exhaust the process (a loop-free script can still
// compute for a long time inside one built-in, or build one huge string).
struct ScriptLimits {
  std::uint64_t loop_iteration_limit = 1'000'000;
  std::uint64_t recursion_limit = 256;
  std::uint64_t milliseconds = 10'000;
  std::uint64_t memory_bytes = std::uint64_t{256} << 20;
};

}  // namespace quirelet::js
