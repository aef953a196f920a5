// "Check for updates…" and its window: the check runs on a thread of its own, the window shows
// what it found once the frame's update step has taken the answer.
#include <imgui.h>

#include "home/home_area.hpp"
#include "home/home_web_pages.hpp"
#include "quirelet/base/log.hpp"
#include "quirelet/ui/app/version.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/font_scope.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

std::string_view running_version() {
  return kVersionLine.substr(kVersionLine.find(' ') + 1);
}

}  // namespace

void HomeArea::check_for_updates() {
  if (!update_source_) {
    if (auto opened = open_web_page(help_link_address("help.check_updates")); !opened) {
      base::log(base::LogLevel::Warn, "Quirelet_ui::help", opened.error());
    }
    return;
  }
  update_window_ = true;
  // A second request while one runs only brings the window back.
  if (std::holds_alternative<UpdateRunning>(update_check_)) return;
  auto receiver = start_update_check(update_source_, app_.ui_handle());
  if (!receiver) {
    // The state stays as it was, and so the window would show an old answer or none. The
    // failure is the program's own, reported as every internal failure of a command is.
    update_window_ = false;
    app_.set_status(
        ui::fill_placeholders(tr("That didn't work: an internal error stopped it ({m}). Your documents are unchanged."),
                              {{"m", receiver.error()}}));
    return;
  }
  update_check_ = UpdateRunning{std::move(*receiver)};
}

void HomeArea::draw_update_check_window(const ui::Palette& palette) {
  if (!update_window_) return;
  ui::kit::Ui& ui = app_.ui();
  bool open = true;
  bool close = false;
  {
    const std::string title(tr("Check for updates"));
    const ui::kit::ModalScope modal(ui, "update_check", title, open);
    ImGui::Dummy(ImVec2(360, 0));
    // The modal frame has no title bar: the title heads the body, as in the other dialogs.
    {
      const ui::kit::FontScope heading(ui, ui::kSemiboldFamily, 18);
      (void)ui::kit::label(ui, title);
    }
    ImGui::Dummy(ImVec2(0, 8));
    std::string line;
    bool newer = false;
    if (std::holds_alternative<UpdateRunning>(update_check_) || std::holds_alternative<UpdateIdle>(update_check_)) {
      line = tr("Checking for updates…");
    } else if (const auto* failed = std::get_if<UpdateFailed>(&update_check_)) {
      line = ui::fill_placeholders(tr("Couldn't check for updates: {e}"), {{"e", failed->text}});
    } else if (const auto* finished = std::get_if<UpdateFinished>(&update_check_)) {
      const UpdateResult& result = finished->result;
      if (!result.latest_version) {
        line = ui::fill_placeholders(tr("Couldn't check for updates: {e}"), {{"e", result.error}});
      } else if (*result.latest_version == running_version()) {
        line = ui::fill_placeholders(tr("You have the latest version, {version}."),
                                     {{"version", std::string(running_version())}});
      } else {
        newer = true;
        line = ui::fill_placeholders(tr("Vellumor {version} is available."), {{"version", *result.latest_version}});
      }
    }
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 360);
    (void)ui::kit::label(ui, line);
    ImGui::PopTextWrapPos();
    ImGui::Dummy(ImVec2(0, 12));
    // The page says how to get the new version; nothing is fetched from here.
    if (newer) {
      if (ui::kit::dialog_button(ui, tr("Vellumor website"), false, palette).clicked) {
        (void)open_web_page(help_link_address("help.app_page"));
      }
      ImGui::SameLine();
    }
    close = ui::kit::dialog_button(ui, tr("Close"), true, palette).clicked;
    if (modal.closed_by() != ui::kit::ModalClose::None) close = true;
  }
  if (close || !open) update_window_ = false;
}

nlohmann::json HomeArea::update_check_report() const {
  nlohmann::json report{{"state", update_check_name(update_check_)}, {"window", update_window_}};
  if (const auto* failed = std::get_if<UpdateFailed>(&update_check_)) report["error"] = failed->text;
  if (const auto* finished = std::get_if<UpdateFinished>(&update_check_)) {
    const UpdateResult& result = finished->result;
    report["latest_version"] = result.latest_version ? nlohmann::json(*result.latest_version) : nlohmann::json(nullptr);
    if (!result.latest_version) report["error"] = result.error;
  }
  return report;
}

}  // namespace quirelet::gui
