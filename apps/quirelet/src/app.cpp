#include "app.hpp"

#include <imgui.h>

#include "quirelet/ui/control/control_server.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/widgets.hpp"

namespace quirelet::gui {

App::App(ui::shell::CreationContext& context) : handle_(context.handle) {}

void App::raw_input_hook(ui::shell::Context& context, ui::shell::InputBatch&) {
  if (!context.dropped_files().empty()) context.request_repaint();
}

void App::update(ui::shell::Context& context) {
  // The first frame only settles the window; drawing starts with the second.
  if (++frames_ >= 2) drawn_once_ = true;
  if (control_) {
    control_->run(context, [this](const ui::control::ControlCall& call, ui::shell::Context& frame) {
      return automation_.handle(call, frame);
    });
  }
}

std::expected<void, std::string> App::start_control(const std::string& file) {
  auto calls = std::make_shared<ui::control::ControlCalls>(handle_);
  auto server = ui::control::start_control_server(calls);
  if (!server) return std::unexpected(server.error());
  control_.emplace(calls);
  return ui::control::write_control_file(file, *server);
}

// The window of this build has no documents, dialogs or prompts yet: the report says so.
nlohmann::json App::state_report() {
  return nlohmann::json{{"active", nullptr},
                        {"close_prompt", false},
                        {"dialog", nullptr},
                        {"documents", nlohmann::json::array()},
                        {"home", true},
                        {"notice", status_.empty() ? nlohmann::json(nullptr) : nlohmann::json(status_)},
                        {"palette_open", false},
                        {"password_prompt", false},
                        {"progress", nullptr}};
}

// The command table is empty in this build, so every id is unknown.
nlohmann::json App::command_rows() { return nlohmann::json::array(); }

std::expected<void, std::string> App::run_command(const std::string& id) {
  return std::unexpected("unknown command " + ui::control::debug_quoted(id) + " (see ui.commands)");
}

std::expected<void, std::string> App::set_option(const std::string& key, const std::string&) {
  return std::unexpected("unknown option " + key);
}

std::expected<bool, std::string> App::open_path(const std::string& path) {
  return std::unexpected("couldn't open " + path + ": opening documents is not available in this build");
}

void App::layout(ui::shell::Context& context) {
  ui_.begin_frame(context, "Vellumor");
  if (drawn_once_) {
    ui::kit::Panels panels(ui_);
    {
      const auto top = panels.top("top_bar", 40);
      ui::kit::label(ui_, "Vellumor");
    }
    {
      const auto bottom = panels.bottom("status_bar", 28);
      if (!status_.empty()) ui::kit::label(ui_, status_);
    }
    const auto home = panels.central("home");
    const ui::kit::FrameScope card(ui_, {.fill = IM_COL32(255, 255, 255, 255),
                                         .stroke = IM_COL32(220, 223, 228, 255),
                                         .stroke_width = 1,
                                         .radius = 8,
                                         .inner_margin = 16,
                                         .outer_margin = 24,
                                         .shadow = {0, 8, IM_COL32(0, 0, 0, 40)}});
    const ui::kit::StyleColorGuard text(ImGuiCol_Text, IM_COL32(30, 32, 36, 255));
    ui::kit::label(ui_, "Home");
    ui::kit::label(ui_, "Open a PDF document to start.");
  }
  ui_.end_frame();
}

}  // namespace quirelet::gui
