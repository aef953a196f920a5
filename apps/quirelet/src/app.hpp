#pragma once
// The window program's application object, as far as the window's foundation goes: it owns the
// widget kit's state, draws the home area, carries the status notice and, with --control FILE,
// answers the control channel.
#include <memory>
#include <optional>
#include <string>

#include "quirelet/ui/control/control_bridge.hpp"
#include "quirelet/ui/control/ui_automation.hpp"
#include "quirelet/ui/kit/access.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/shell/shell.hpp"

namespace quirelet::gui {

class App : public ui::shell::Application, public ui::control::AutomationTarget {
 public:
  explicit App(ui::shell::CreationContext& context);

  // Files dropped on the window ask for a frame to handle them.
  void raw_input_hook(ui::shell::Context& context, ui::shell::InputBatch& input) override;
  void update(ui::shell::Context& context) override;
  void layout(ui::shell::Context& context) override;

  // The one status notice; a new one replaces the last.
  void set_status(std::string text) { status_ = std::move(text); }
  [[nodiscard]] const std::string& status() const noexcept { return status_; }
  // Starts the control server and publishes its port and token in `file`.
  [[nodiscard]] std::expected<void, std::string> start_control(const std::string& file);

  nlohmann::json state_report() override;
  nlohmann::json command_rows() override;
  std::expected<void, std::string> run_command(const std::string& id) override;
  std::expected<void, std::string> set_option(const std::string& key, const std::string& value) override;
  std::expected<bool, std::string> open_path(const std::string& path) override;

 private:
  ui::kit::AccessRegistry registry_;
  ui::kit::Ui ui_{registry_};
  std::shared_ptr<ui::shell::UiHandle> handle_;
  std::uint64_t frames_ = 0;
  bool drawn_once_ = false;
  std::string status_;
  // Present only with --control FILE.
  std::optional<ui::control::ControlBridge> control_;
  ui::control::UiAutomation automation_{registry_, *this};
};

}  // namespace quirelet::gui
