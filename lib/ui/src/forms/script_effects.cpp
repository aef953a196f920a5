// Running console scripts in the engine's sandboxed script host and carrying out what scripts
// asked of the window: transcript lines, printing, going to a page, opening an address (after
// the user's confirmation), form submission (never sent) and Save As.
#include <variant>

#include "app/app.hpp"
#include "forms/scripts_logic.hpp"
#include "quirelet/engine/script_host.hpp"

namespace quirelet::gui {

void App::run_console_script() {
  const DocumentTab* tab = active_tab();
  if (tab == nullptr) return;
  const std::uint64_t document = tab->document_id;
  const std::optional<std::string> echo = console_echo(scripts_.console_input);
  if (!echo) return;
  std::vector<std::string>& log = scripts_.console_output;
  log.push_back(*echo);
  // The host receives the text as typed; only the echo is trimmed.
  const auto outcome = engine::run_document_javascript(engine_, document, scripts_.console_input, std::nullopt);
  if (!outcome) {
    log.push_back("Error: " + outcome.error().describe());
    return;
  }
  apply_script_effects(document, effects_of_run(*outcome, false));
  if (std::optional<std::string> line = console_result_line(*outcome)) log.push_back(std::move(*line));
}

bool App::run_button_script(std::uint64_t document, const std::string& field, const std::string& script) {
  const auto outcome = engine::run_document_javascript(engine_, document, script, field);
  if (!outcome) {
    set_status(field + ": " + outcome.error().describe());
    return false;
  }
  apply_script_effects(document, effects_of_run(*outcome, true));
  return true;
}

void App::apply_script_effects(std::uint64_t document, const engine::PendingScriptEffects& effects) {
  const ScriptEffectPlan plan = plan_script_effects(effects);
  scripts_.console_output.insert(scripts_.console_output.end(), plan.log.begin(), plan.log.end());
  const std::optional<std::size_t> tab = tab_of(document);
  for (const ScriptAction& action : plan.actions) {
    if (std::holds_alternative<script_action::Print>(action)) {
      if (active_tab() != nullptr) (void)dispatch_command("print.dialog");
    } else if (const auto* page = std::get_if<script_action::GoToPage>(&action)) {
      const engine::DocumentSession* session = engine_.find(document);
      if (tab && session != nullptr) tabs_[*tab].go_to_page(page->page, session->inspection.pages.size());
    } else if (const auto* address = std::get_if<script_action::OpenAddress>(&action)) {
      request_open_address(address->address, AddressRequester::Script);
    } else if (std::holds_alternative<script_action::SaveAs>(action)) {
      invoke_command("file.save_as");
    }
  }
  if (plan.notice) set_status(*plan.notice);
}

void App::take_engine_script_effects() {
  // Taken for every tab first: carrying out one document's effects may change the tabs.
  std::vector<std::pair<std::uint64_t, engine::PendingScriptEffects>> arrived;
  for (const DocumentTab& tab : tabs_) {
    engine::PendingScriptEffects effects = engine::take_script_effects(engine_, tab.document_id);
    if (!effects.messages.empty() || !effects.console_lines.empty() || !effects.requests.empty() ||
        !effects.notices.empty())
      arrived.emplace_back(tab.document_id, std::move(effects));
  }
  for (const auto& [document, effects] : arrived) apply_script_effects(document, effects);
}

nlohmann::json App::scripts_report() const {
  nlohmann::json stamps = nlohmann::json::array();
  for (const ui::CustomStamp& stamp : home_.settings.custom_stamps)
    stamps.push_back({{"category", stamp.category}, {"name", stamp.name}, {"file", stamp.file}});
  return {{"console", scripts_.console_output},
          {"console_input", scripts_.console_input},
          {"script_name", scripts_.script_name},
          {"custom_stamps", std::move(stamps)},
          {"pending_stamp",
           {{"file", scripts_.pending_stamp.file},
            {"category", scripts_.pending_stamp.category},
            {"name", scripts_.pending_stamp.name}}}};
}

}  // namespace quirelet::gui
