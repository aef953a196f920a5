#pragma once
// The twelve "ui." methods of the control channel, carried out on the UI thread: inspection of
// the widget tree, synthetic input, screenshots, and the methods that act through the
// application (state, commands, options, opening files), which the application answers.
#include <expected>
#include <nlohmann/json.hpp>
#include <string>

#include "quirelet/ui/control/control_bridge.hpp"
#include "quirelet/ui/kit/access.hpp"
#include "quirelet/ui/shell/shell.hpp"

namespace quirelet::ui::control {

// What the methods need of the application behind the window.
class AutomationTarget {
 public:
  virtual ~AutomationTarget() = default;
  [[nodiscard]] virtual nlohmann::json state_report() = 0;
  // One {"id", "label", "menu", "enabled", "shortcut"} per command, in table order.
  [[nodiscard]] virtual nlohmann::json command_rows() = 0;
  // Errors are the texts the client sees ("unknown command ..." and the like).
  [[nodiscard]] virtual std::expected<void, std::string> run_control_command(const std::string& id) = 0;
  [[nodiscard]] virtual std::expected<void, std::string> set_option(const std::string& key,
                                                                    const std::string& value) = 0;
  // True when the document waits for its password.
  [[nodiscard]] virtual std::expected<bool, std::string> open_path(const std::string& path) = 0;
};

// Whether the window was started with QUIRELET_TEST_HOOKS=1, which lets it take what only its own
// tests and the tools/ scripts send: test-only options, and members of the "ui." methods beyond
// those a driving script names.
[[nodiscard]] bool test_hooks_switched_on();

// The value written between double quotes with backslash escapes, as messages quote what the
// client sent.
[[nodiscard]] std::string debug_quoted(std::string_view text);

// ui.inspect's result over one tree.
[[nodiscard]] nlohmann::json inspect_widgets(const kit::AccessTree& tree, const std::optional<std::string>& query,
                                             const std::optional<std::string>& role, std::uint64_t limit);

struct ClickTarget {
  std::uint64_t id = 0;
  std::optional<std::string> label;
};

// The widget ui.click names by "id" (a decimal text or an unsigned integer) or else by "label"
// (the one enabled clickable widget so labelled, letter case aside), or the error text.
[[nodiscard]] std::expected<ClickTarget, std::string> resolve_click_target(const kit::AccessTree& tree,
                                                                           const nlohmann::json& params);

class UiAutomation {
 public:
  UiAutomation(const kit::AccessRegistry& registry, AutomationTarget& target) : registry_(registry), target_(target) {}
  [[nodiscard]] ControlOutcome handle(const ControlCall& call, shell::Context& context);

 private:
  const kit::AccessRegistry& registry_;
  AutomationTarget& target_;
};

}  // namespace quirelet::ui::control
