// When the engine runs an XFA form's event scripts, and with which values: on opening, after an
// edit that filled fields or cleared the form, and on request for one object and trigger.
#include "xfa_script_glue.hpp"

#include <algorithm>
#include <iterator>

#include "quirelet/base/exception_text.hpp"
#include "quirelet/engine/edit_rules.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/script_host.hpp"
#include "xfa_data_write.hpp"

namespace quirelet::engine {
namespace {

struct ChangedFields {
  std::vector<std::string> names;
  bool cleared = false;
};

bool is_blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

std::string event_value(FormScriptSession& session, const std::string& name) {
  const FieldCache& cache = field_cache(session);
  const auto found = cache.find(name);
  if (found == cache.end()) return {};
  std::string value;
  for (std::size_t i = 0; i < found->second.values.size(); ++i) {
    if (i != 0) value += '\n';
    value += found->second.values[i];
  }
  return value;
}

// Runs every script of the entry list; the first write-back error ends the runs.
std::expected<void, std::string> run_entries(FormScriptSession& session,
                                             const std::vector<xfa::XfaScriptEntry>& entries, std::string_view value) {
  for (const xfa::XfaScriptEntry& entry : entries) {
    if (auto ran = execute_form_scripts(session, entry, value); !ran) return std::unexpected(ran.error());
  }
  return {};
}

std::expected<void, std::string> run_field_events(FormScriptSession& session, const std::string& name) {
  std::optional<std::string> som;
  for (const auto& [path, field] : som_map(session)) {
    if (field == name) {
      som = path;
      break;
    }
  }
  if (!som) return {};
  const std::string value = event_value(session, name);
  for (const std::string_view activity : {"change", "exit"}) {
    if (auto ran = run_entries(session, collect_field_scripts_for_event(session, *som, activity), value); !ran) {
      return ran;
    }
  }
  for (const xfa::XfaScriptEntry& entry : collect_field_scripts_for_event(session, *som, "validate")) {
    auto ran = execute_form_scripts(session, entry, value);
    if (!ran) return std::unexpected(ran.error());
    if (!*ran) continue;
    const bool rejected = (*ran)->error.has_value() || (*ran)->value_truth == false;
    if (!rejected || is_blank(value)) continue;
    append_capped(session.context.effects.messages, entry.message.value_or(name + ": the value is not valid"),
                  kMaxScriptMessages, session.texts_left_out);
  }
  return {};
}

std::expected<void, std::string> run_after_edit(FormScriptSession& session, const ChangedFields& changed) {
  // The data first takes what the edit put into the fields, so the scripts see the new values.
  std::optional<std::vector<std::string>> names;
  if (!changed.cleared) names = changed.names;
  (void)sync_data_with_fields(session, names);
  if (auto flushed = flush_script_changes(session); !flushed) return flushed;
  for (const std::string& name : changed.names) {
    if (auto ran = run_field_events(session, name); !ran) return ran;
  }
  if (auto calculated = run_session_scripts(session); !calculated) return calculated;
  if (auto finished = describe_script_outcome(std::move(session)); !finished) {
    return std::unexpected(finished.error());
  }
  return {};
}

}  // namespace

std::expected<ScriptChangeCounts, std::string> run_opening_scripts(cos::CosDocument& document,
                                                                   const xfa::XfaTemplate& xfa_template,
                                                                   FormScriptContext& context) {
  FormScriptSession session = make_form_script_session(document, xfa_template, context, kFormScriptBudgetMs);
  const std::vector<xfa::XfaScriptEntry> entries = ensure_script_node_tree(session).scripts;
  for (const xfa::XfaScriptEntry& entry : entries) {
    if (entry.activity != "initialize" && entry.activity != "docReady") continue;
    if (auto ran = execute_form_scripts(session, entry, ""); !ran) return std::unexpected(ran.error());
  }
  if (auto calculated = run_session_scripts(session); !calculated) return std::unexpected(calculated.error());
  return describe_script_outcome(std::move(session));
}

void run_form_events_after_edit(cos::CosDocument& document, const EditOperation& operation,
                                const xfa::XfaTemplate& xfa_template, FormScriptContext& context) {
  ChangedFields changed;
  collect_filled_fields(operation, changed.names, changed.cleared);
  if (changed.names.empty() && !changed.cleared) return;
  FormScriptSession session = make_form_script_session(document, xfa_template, context, kFormScriptBudgetMs);
  if (auto ran = run_after_edit(session, changed); !ran) context.effects.notices.push_back(ran.error());
}

std::expected<void, std::string> run_form_script(cos::CosDocument& document, const xfa::XfaTemplate& xfa_template,
                                                 std::string_view som_path, std::string_view trigger,
                                                 FormScriptContext& context) {
  FormScriptSession session = make_form_script_session(document, xfa_template, context, kRunFormScriptBudgetMs);
  const std::vector<xfa::XfaScriptEntry> entries = collect_field_scripts_for_event(session, som_path, trigger);
  if (entries.empty()) return std::unexpected(std::string(som_path) + " has no " + std::string(trigger) + " script");
  if (auto ran = run_entries(session, entries, ""); !ran) return ran;
  session.budget_ms = kFormScriptBudgetMs;
  session.started = std::chrono::steady_clock::now();
  if (auto calculated = run_session_scripts(session); !calculated) return calculated;
  if (auto finished = describe_script_outcome(std::move(session)); !finished) {
    return std::unexpected(finished.error());
  }
  return {};
}

std::expected<void, EngineError> run_edit_form_events(cos::CosDocument& document, const EditOperation& operation,
                                                      EditContext& context) {
  if (!context.script_state || context.script_effects == nullptr) return {};
  // The scripts read the XFA data, so it first takes what the edit put into the fields.
  if (edit_kind(operation) != EditKind::Comments) {
    auto written = write_back_xfa_data(document, context.xfa_state);
    if (!written) return std::unexpected(std::move(written.error()));
    std::ranges::move(*written, std::back_inserter(context.script_effects->notices));
  }
  FormScriptContext scripts{*context.script_effects, context.page_count, std::nullopt, false};
  if (context.xfa_state)
    scripts.datasets = cos::ObjectId{context.xfa_state->first, static_cast<std::uint16_t>(context.xfa_state->second)};
  try {
    run_form_events_after_edit(document, operation, *context.script_state, scripts);
  } catch (...) {
    context.script_effects->notices.push_back(form_scripts_panic_notice(base::current_exception_text()));
  }
  if (scripts.datasets)
    context.xfa_state = std::pair{scripts.datasets->number, std::uint32_t{scripts.datasets->generation}};
  context.timed_out = context.timed_out || scripts.ran_too_long;
  return {};
}

}  // namespace quirelet::engine
