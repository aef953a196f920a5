// The session script host: field scripts of one edit run in the JavaScript worker against a
// snapshot of the document, and what they asked of the window program is collected.
#include "quirelet/engine/script_host.hpp"

#include <algorithm>

#include "quirelet/js/script_engine.hpp"

namespace quirelet::engine {
namespace {

const char* event_name(forms::FieldScriptKind kind) {
  switch (kind) {
    case forms::FieldScriptKind::Keystroke: return "Keystroke";
    case forms::FieldScriptKind::Validate: return "Validate";
    case forms::FieldScriptKind::Calculate: return "Calculate";
    case forms::FieldScriptKind::Format: return "Format";
  }
  return "Keystroke";
}

}  // namespace

SessionScriptHost::SessionScriptHost(ScriptDocumentInfo gathered) : gathered_(std::move(gathered)) {}

forms::FieldScriptResult SessionScriptHost::run_field_script(forms::FieldScriptKind event, std::string_view script,
                                                             const forms::FormField& field, std::string_view value,
                                                             std::span<const forms::FormField> fields) {
  std::vector<js::ScriptField> records;
  records.reserve(fields.size());
  for (const forms::FormField& f : fields) records.push_back(build_script_field(gathered_.document, f));
  const js::ScriptEvent script_event = js::new_field_event(event_name(event), field.name, std::string(value));
  js::JavaScriptOutcome outcome = js::start_script_engine(script, script_event, gathered_.info, records,
                                                          gathered_.document_scripts, js::ScriptLimits{});
  PendingScriptEffects collected;
  collected.messages = outcome.alerts;
  collected.console_lines = std::move(outcome.console_lines);
  collected.requests = std::move(outcome.requests);
  effects_.append(std::move(collected));
  if (outcome.error) {
    effects_.notices.push_back(*outcome.error);
    return {std::string(value), {}, std::nullopt, true};
  }
  std::vector<js::ScriptField> after = records;
  for (js::ScriptField& record : after) {
    const auto changed = std::find_if(outcome.changed_fields.begin(), outcome.changed_fields.end(),
                                      [&](const js::ScriptField& r) { return r.name == record.name; });
    if (changed != outcome.changed_fields.end()) record = *changed;
  }
  forms::FieldScriptResult result;
  result.value = std::move(outcome.value);
  result.changes = collect_script_fields(records, after);
  result.accepted = outcome.rc;
  if (!outcome.rc && !outcome.alerts.empty()) result.message = outcome.alerts.back();
  return result;
}

}  // namespace quirelet::engine
