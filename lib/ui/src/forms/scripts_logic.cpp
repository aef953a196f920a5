/*
 * Turns script outcomes and dialog fields into plain values that ScriptsArea then acts on; nothing
 * here touches the window or the document. A run's outcome passes through effects_of_run into the
 * same shape after_page_view takes from the engine, so plan_script_effects serves both.
 * ScriptsArea appends the plan's log, performs its actions in order and shows its notice last.
 * Saving and deleting build the same kind of edit, and an empty optional means there is nothing to
 * apply.
 */
#include "forms/scripts_logic.hpp"

#include <algorithm>

#include "quirelet/base/utf.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

std::optional<std::string> console_echo(std::string_view input) {
  const std::string_view trimmed = base::trim_unicode_white_space(input);
  if (trimmed.empty()) return std::nullopt;
  return "> " + std::string(trimmed);
}

std::optional<std::string> console_result_line(const js::ScriptOutcome& outcome) {
  if (outcome.error) return "Error: " + *outcome.error;
  return outcome.result;
}

engine::PendingScriptEffects effects_of_run(const js::ScriptOutcome& outcome, bool with_error) {
  engine::PendingScriptEffects effects;
  effects.messages = outcome.alerts;
  effects.console_lines = outcome.console_lines;
  effects.requests = outcome.requests;
  // Console runs pass false because console_result_line logs the error afterwards; passing true
  // there would put it in the transcript twice.
  if (with_error && outcome.error) effects.notices.push_back(*outcome.error);
  return effects;
}

std::string submit_notice(std::string_view address) {
  return ui::fill_placeholders(ui::tr("The form asks to be submitted to {u}; Vellumor doesn't send form data. Save the "
                                      "document to keep your entries."),
                               {{"u", std::string(address)}});
}

ScriptEffectPlan plan_script_effects(const engine::PendingScriptEffects& effects) {
  ScriptEffectPlan plan;
  plan.log = effects.console_lines;
  // Errors follow all console lines: lines {"a"} with notices {"x"} log "a", then "Error: x".
  for (const std::string& error : effects.notices) plan.log.push_back("Error: " + error);
  for (const js::ScriptRequest& request : effects.requests) {
    if (std::holds_alternative<js::PrintRequest>(request)) {
      plan.actions.emplace_back(script_action::Print{});
    } else if (const auto* page = std::get_if<js::GoToPageRequest>(&request)) {
      plan.actions.emplace_back(script_action::GoToPage{page->page});
    } else if (const auto* url = std::get_if<js::LaunchUrlRequest>(&request)) {
      plan.actions.emplace_back(script_action::OpenAddress{url->url});
    } else if (const auto* submit = std::get_if<js::SubmitFormRequest>(&request)) {
      plan.actions.emplace_back(script_action::Notice{submit_notice(submit->url)});
    } else if (std::holds_alternative<js::SaveRequest>(request)) {
      plan.actions.emplace_back(script_action::SaveAs{});
    }
  }
  // Alerts "a" then "b" leave only "b", and "a" is not logged either. An empty last alert still
  // sets the notice, unlike a run without alerts.
  if (!effects.messages.empty()) plan.notice = effects.messages.back();
  return plan;
}

std::optional<engine::EditOperation> save_document_script(std::string_view name, const std::string& source) {
  const std::string_view trimmed = base::trim_unicode_white_space(name);
  if (trimmed.empty()) return std::nullopt;
  return engine::EditOperation{engine::EditOperation::SetDocumentJavaScript{std::string(trimmed), source}};
}

std::optional<engine::EditOperation> delete_document_script(std::string_view name,
                                                            std::span<const forms::DocumentScript> listed) {
  const std::string_view trimmed = base::trim_unicode_white_space(name);
  if (trimmed.empty()) return std::nullopt;
  const bool listed_name =
      std::ranges::any_of(listed, [&](const forms::DocumentScript& script) { return script.name == trimmed; });
  if (!listed_name) return std::nullopt;
  // The absent source marks the removal; a save always carries a string, even an empty one.
  return engine::EditOperation{engine::EditOperation::SetDocumentJavaScript{std::string(trimmed), std::nullopt}};
}

}  // namespace quirelet::gui
