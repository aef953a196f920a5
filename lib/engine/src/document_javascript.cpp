// Console and button JavaScript: one run against a snapshot of the document, and what the
// script changed applied as one undoable edit.
#include <algorithm>

#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/form_scripts.hpp"
#include "quirelet/engine/script_host.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/js/script_engine.hpp"
#include "quirelet/xfa/overrides.hpp"

namespace quirelet::engine {
namespace {

bool names_field(std::string_view requested, std::string_view full_name) {
  return full_name == requested || (full_name.size() > requested.size() && full_name.starts_with(requested) &&
                                    full_name[requested.size()] == '.');
}

// The clearing a reset request stands for: every field, or those the names cover in field order.
EditOperation clearing_for(const js::ResetFormRequest& reset, std::span<const forms::FormField> fields) {
  if (reset.names.empty()) return EditOperation::ClearForm{std::nullopt};
  std::vector<std::string> matched;
  for (const forms::FormField& field : fields)
    if (std::any_of(reset.names.begin(), reset.names.end(),
                    [&](const std::string& name) { return names_field(name, field.name); }))
      matched.push_back(field.name);
  return EditOperation::ClearForm{std::move(matched)};
}

// The SOM path of a button whose XFA form gives it a click script of its own; such a press runs
// that script, so the form behaves as its author wrote it rather than as the AcroForm shadow.
std::optional<std::string> xfa_click_target(const cos::CosDocument& document, const xfa::XfaTemplate& xfa_template,
                                            std::string_view field) {
  const xfa::FieldSomMap map = xfa::map_fields_by_som(document);
  const auto entry = std::find_if(map.begin(), map.end(), [&](const auto& pair) { return pair.second == field; });
  if (entry == map.end()) return std::nullopt;
  cos::CosDocument scratch = clone_cos_document(document);
  PendingScriptEffects unused;
  FormScriptContext context{unused, 0, std::nullopt, false};
  FormScriptSession session = make_form_script_session(scratch, xfa_template, context, kFormScriptBudgetMs);
  if (collect_field_scripts_for_event(session, entry->first, "click").empty()) return std::nullopt;
  return entry->first;
}

// The click script's effects and notices, as a JavaScript run reports them.
JavaScriptOutcome outcome_of_click(PendingScriptEffects effects) {
  JavaScriptOutcome outcome;
  outcome.alerts = std::move(effects.messages);
  outcome.console_lines = std::move(effects.console_lines);
  outcome.requests = std::move(effects.requests);
  if (!effects.notices.empty()) outcome.error = std::move(effects.notices.front());
  return outcome;
}

}  // namespace

std::expected<JavaScriptOutcome, EngineError> run_document_javascript(Engine& engine, std::uint64_t id,
                                                                      std::string_view script,
                                                                      const std::optional<std::string>& field) {
  if (engine.javascript_off)
    return std::unexpected(EngineError::Script{"JavaScript is turned off (Preferences ▸ JavaScript)"});
  DocumentSession* session = engine.find(id);
  if (session == nullptr) return std::unexpected(EngineError::NoSuchDocument{});
  if (!session->document) return std::unexpected(EngineError::CannotEdit{session->read_only_reason.value_or("")});

  if (field && session->script_state) {
    if (std::optional<std::string> som = xfa_click_target(*session->document, *session->script_state, *field)) {
      // What earlier scripts produced (the opening scripts' messages, say) is not this click's
      // outcome: it stays pending for whoever takes the scripts' output.
      PendingScriptEffects earlier = std::exchange(session->script_outcome, {});
      auto ran = apply_session_edit(engine, id, EditOperation::RunFormScript{std::move(*som), "click"});
      DocumentSession& after = *engine.find(id);
      PendingScriptEffects click = std::exchange(after.script_outcome, std::move(earlier));
      if (!ran) {
        merge_script_outcome(after.script_outcome, std::move(click));
        return std::unexpected(std::move(ran.error()));
      }
      return outcome_of_click(std::move(click));
    }
  }

  const SessionScriptHost host(gather_script_document_info(*session->document, session->display_name));
  const std::vector<forms::FormField> fields = forms::collect_fields(host.document);
  std::vector<js::ScriptField> before;
  before.reserve(fields.size());
  for (const forms::FormField& f : fields) before.push_back(build_script_field(host.document, f));
  js::ScriptEvent event = js::console_event();
  if (field) {
    event = js::new_field_event("Mouse Up", *field, "");
    event.will_commit = false;
  }
  JavaScriptOutcome outcome =
      js::start_script_engine(script, event, host.document_info(), before, host.document_scripts, js::ScriptLimits{});

  // Whatever the script changed before it stopped is applied, even when it failed.
  std::vector<js::ScriptField> after = before;
  for (js::ScriptField& record : after) {
    const auto changed = std::find_if(outcome.changed_fields.begin(), outcome.changed_fields.end(),
                                      [&](const js::ScriptField& r) { return r.name == record.name; });
    if (changed != outcome.changed_fields.end()) record = *changed;
  }
  std::vector<EditOperation> operations;
  if (std::vector<forms::FieldChange> changes = collect_script_fields(before, after); !changes.empty())
    operations.emplace_back(EditOperation::RunJavaScript{std::move(changes)});
  std::vector<HostRequest> kept;
  for (HostRequest& request : outcome.requests) {
    if (const auto* reset = std::get_if<js::ResetFormRequest>(&request))
      operations.push_back(clearing_for(*reset, fields));
    else
      kept.push_back(std::move(request));
  }
  outcome.requests = std::move(kept);
  if (!operations.empty()) {
    if (auto applied = apply_session_edit(engine, id, EditOperation::Batch{"Run JavaScript", std::move(operations)});
        !applied)
      return std::unexpected(std::move(applied.error()));
  }
  return outcome;
}

PendingScriptEffects take_script_effects(Engine& engine, std::uint64_t id) {
  DocumentSession* session = engine.find(id);
  if (session == nullptr) return {};
  return std::exchange(session->script_outcome, {});
}

}  // namespace quirelet::engine
