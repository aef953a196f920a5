// Running console scripts in the engine's sandboxed script host and carrying out what scripts
// asked of the window: transcript lines, printing, going to a page, opening an address (after
// the user's confirmation), form submission (never sent) and Save As.
#include <utility>
#include <variant>

#include "forms/scripts_area.hpp"
#include "forms/scripts_logic.hpp"
#include "quirelet/engine/script_host.hpp"

namespace quirelet::gui {

void ScriptsArea::run_console_script() {
  const DocumentTab* tab = app_.active_tab();
  if (tab == nullptr) return;
  const std::uint64_t document = tab->document_id;
  const std::optional<std::string> echo = console_echo(state_.console_entry);
  if (!echo) return;
  std::vector<std::string>& log = state_.console_log;
  log.push_back(*echo);
  // The host receives the text as typed; only the echo is trimmed.
  const auto outcome = engine::run_document_javascript(app_.engine(), document, state_.console_entry, std::nullopt);
  if (!outcome) {
    log.push_back("Error: " + outcome.error().describe());
    return;
  }
  apply_script_effects(document, effects_of_run(*outcome, false));
  if (std::optional<std::string> line = console_result_line(*outcome)) log.push_back(std::move(*line));
}

bool ScriptsArea::run_button_script(std::uint64_t document, const std::string& field, const std::string& script) {
  const auto outcome = engine::run_document_javascript(app_.engine(), document, script, field);
  if (!outcome) {
    app_.set_status(field + ": " + outcome.error().describe());
    return false;
  }
  apply_script_effects(document, effects_of_run(*outcome, true));
  return true;
}

void ScriptsArea::apply_script_effects(std::uint64_t document, const engine::PendingScriptEffects& effects) {
  const ScriptEffectPlan plan = plan_script_effects(effects);
  state_.console_log.insert(state_.console_log.end(), plan.log.begin(), plan.log.end());
  for (const ScriptAction& action : plan.actions) {
    if (std::holds_alternative<script_action::Print>(action)) {
      if (app_.active_tab() != nullptr) (void)app_.run_command("print.dialog");
    } else if (const auto* page = std::get_if<script_action::GoToPage>(&action)) {
      app_.go_to_page_of(document, page->page);
    } else if (const auto* address = std::get_if<script_action::OpenAddress>(&action)) {
      app_.open_address_for_script(address->address);
    } else if (std::holds_alternative<script_action::SaveAs>(action)) {
      (void)app_.run_command("file.save_as");
    } else if (const auto* notice = std::get_if<script_action::Notice>(&action)) {
      app_.show_error(notice->text);
    }
  }
  // A script's alert is its own words, never a catalogue key; the submission notice is translated already.
  if (plan.notice) app_.show_error(*plan.notice);
}

void ScriptsArea::after_page_view() {
  // Taken for every tab first: carrying out one document's effects may change the tabs.
  std::vector<std::pair<std::uint64_t, engine::PendingScriptEffects>> arrived;
  for (const std::uint64_t document : app_.tab_documents()) {
    engine::PendingScriptEffects effects = engine::take_script_effects(app_.engine(), document);
    if (!effects.messages.empty() || !effects.console_lines.empty() || !effects.requests.empty() ||
        !effects.notices.empty())
      arrived.emplace_back(document, std::move(effects));
  }
  for (const auto& [document, effects] : arrived) apply_script_effects(document, effects);
  if (auto edit = std::exchange(state_.pending_edit, std::nullopt)) (void)app_.apply_edit(*edit);
}

nlohmann::json ScriptsArea::report() const {
  nlohmann::json stamps = nlohmann::json::array();
  for (const ui::CustomStamp& stamp : app_.custom_stamps())
    stamps.push_back({{"category", stamp.category}, {"name", stamp.name}, {"file", stamp.file}});
  return {{"console", state_.console_log},
          {"console_input", state_.console_entry},
          {"script_name", state_.script_name},
          {"custom_stamps", std::move(stamps)},
          {"pending_stamp",
           {{"file", state_.pending_custom_stamp.file},
            {"category", state_.pending_custom_stamp.category},
            {"name", state_.pending_custom_stamp.name}}}};
}

}  // namespace quirelet::gui
