#pragma once
// How forms operations have a field's own script run: through a runner the caller hands in,
// either the document's script host or the runner that runs nothing.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/forms/field_model.hpp"
#include "quirelet/forms/form_error.hpp"

namespace quirelet::forms {

enum class FieldEventKind : std::uint8_t { Keystroke, Validate, Calculate, Format };

// One field a script changed; absent members were not changed.
struct FieldChange {
  std::string name;
  std::optional<std::vector<std::string>> values;
  std::optional<std::uint32_t> display;
  std::optional<bool> read_only;
  std::optional<bool> required;
  friend bool operator==(const FieldChange&, const FieldChange&) = default;
};

struct FieldScriptOutcome {
  std::string value;
  std::vector<FieldChange> changes;
  std::optional<std::string> message;
  bool accepted = true;
  friend bool operator==(const FieldScriptOutcome&, const FieldScriptOutcome&) = default;
};

class FormScriptRunner {
 public:
  virtual ~FormScriptRunner() = default;
  // Runs `script` for the event; every failure inside becomes an outcome.
  [[nodiscard]] virtual FieldScriptOutcome run(FieldEventKind event, std::string_view script, const FormField& field,
                                               std::string_view value, std::span<const FormField> fields) = 0;
};

// What running no script gives: the value unchanged and accepted, nothing else changed.
[[nodiscard]] FieldScriptOutcome run_no_script(std::string_view value);

// The runner used when scripts are off: every event accepts its value unchanged.
class NoScriptRunner final : public FormScriptRunner {
 public:
  [[nodiscard]] FieldScriptOutcome run(FieldEventKind event, std::string_view script, const FormField& field,
                                       std::string_view value, std::span<const FormField> fields) override;
};

// The field's kept keystroke and then validate script, each through the runner; the value they
// leave, or the rejection as a Message.
[[nodiscard]] std::expected<std::string, FormError> run_value_events(cos::CosDocument& doc, const FormField& field,
                                                                     std::string value, FormScriptRunner& runner);
// Applies what a script changed in fields (values, visibility, read-only and required), without
// running their scripts; the value of `excluded_name`, the field whose own event ran, is left.
[[nodiscard]] std::expected<void, FormError> apply_script_changes(cos::CosDocument& doc,
                                                                  std::span<const FieldChange> changes,
                                                                  std::string_view excluded_name);
// The changes of a script the user ran, then every field recalculated through the runner.
[[nodiscard]] std::expected<void, FormError> run_script_changes(cos::CosDocument& doc,
                                                                std::span<const FieldChange> changes,
                                                                FormScriptRunner& runner);

}  // namespace quirelet::forms
