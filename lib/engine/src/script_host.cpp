// The session script host: field scripts of one edit run in the JavaScript worker against a
// snapshot of the document, and what they asked of the window program is collected.
#include "quirelet/engine/script_host.hpp"

#include <algorithm>

#include "quirelet/js/script_engine.hpp"

namespace quirelet::engine {
namespace {

// Gives the event name that goes into the script event; `run` uses it for each field event.
const char* event_name(forms::FieldEventKind kind) {
  switch (kind) {
    case forms::FieldEventKind::Keystroke: return "Keystroke";
    case forms::FieldEventKind::Validate: return "Validate";
    case forms::FieldEventKind::Calculate: return "Calculate";
    case forms::FieldEventKind::Format: return "Format";
  }
  // Reached only when `kind` holds a value outside the four enumerators; such an event is then run
  // as a keystroke.
  return "Keystroke";
}

}  // namespace

SessionScriptHost::SessionScriptHost(ScriptDocumentInfo gathered)
    : document_name(std::move(gathered.info.file_name)),
      info_entries(std::move(gathered.info.info)),
      page_count(gathered.info.page_count),
      current_page(gathered.info.current_page),
      document_scripts(std::move(gathered.document_scripts)),
      document(std::move(gathered.document)) {}

js::ScriptDocumentInfo SessionScriptHost::document_info() const {
  return {document_name, info_entries, page_count, current_page};
}

forms::FieldScriptOutcome SessionScriptHost::run(forms::FieldEventKind event, std::string_view script,
                                                 const forms::FormField& field, std::string_view value,
                                                 std::span<const forms::FormField> fields) {
  std::vector<js::ScriptField> records;
  records.reserve(fields.size());
  // `records` stays untouched after this loop, because it is the "before" side of the comparison
  // at the end of the method.
  for (const forms::FormField& f : fields) records.push_back(build_script_field(document, f));
  const js::ScriptEvent script_event = js::new_field_event(event_name(event), field.name, std::string(value));
  JavaScriptOutcome outcome =
      js::start_script_engine(script, script_event, document_info(), records, document_scripts, js::ScriptLimits{});
  PendingScriptEffects collected;
  // The alerts are copied while the other two lists are moved, since the last alert is read again
  // below for the rejection message.
  collected.messages = outcome.alerts;
  collected.console_lines = std::move(outcome.console_lines);
  collected.requests = std::move(outcome.requests);
  // Merged before the error check, so alerts, console lines and requests from a script that then
  // failed are still kept.
  merge_script_outcome(effects, std::move(collected));
  // On an error the field changes and the return code are dropped: the error becomes a notice, and
  // the outcome is the one for a field without a script.
  if (outcome.error) {
    effects.notices.push_back(*outcome.error);
    return forms::run_no_script(value);
  }
  std::vector<js::ScriptField> after = records;
  for (js::ScriptField& record : after) {
    // The worker's changed fields are matched by name, and one whose name is not in `records` is
    // ignored. `after` keeps the order and length of `records`.
    const auto changed = std::find_if(outcome.changed_fields.begin(), outcome.changed_fields.end(),
                                      [&](const js::ScriptField& r) { return r.name == record.name; });
    if (changed != outcome.changed_fields.end()) record = *changed;
  }
  forms::FieldScriptOutcome result;
  result.value = std::move(outcome.value);
  result.changes = collect_script_fields(records, after);
  result.accepted = outcome.rc;
  // Only a refused value carries a message: with alerts "A" and "B" it is "B", and without alerts
  // it stays unset.
  if (!outcome.rc && !outcome.alerts.empty()) result.message = outcome.alerts.back();
  return result;
}

}  // namespace quirelet::engine
