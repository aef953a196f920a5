// The About dialog and the offer to recover unsaved documents, and the one of the home area's
// dialogs shown in a frame.
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <chrono>

#include "home/home_area.hpp"
#include "home/home_paint.hpp"
#include "home/home_web_pages.hpp"
#include "quirelet/ui/app/version.hpp"
#include "quirelet/ui/kit/button_row.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

using ui::tr;

std::uint64_t seconds_now() {
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

// Moves the cursor so that an item `width` points wide sits in the middle of the body that
// starts at `left` and is `body` points wide.
void centre_next(float left, float body, float width) {
  ImGui::SetCursorScreenPos(ImVec2(left + std::max(0.0F, (body - width) / 2), ImGui::GetCursorScreenPos().y));
}

// A body-sized line in the middle of the body.
void centred_label(ui::kit::Ui& ui, std::string_view text, float left, float body) {
  centre_next(left, body, text_width(text, kBodySize));
  (void)ui::kit::label(ui, text);
}

}  // namespace

void HomeArea::draw_dialogs(double now) {
  keep_recovery_copies(now);
  switch (state_.dialog) {
    case HomeDialog::None: break;
    case HomeDialog::Preferences:
      if (!preferences_.draw()) state_.dialog = HomeDialog::None;
      break;
    case HomeDialog::About: draw_about(); break;
    case HomeDialog::Recovery: draw_recovery(); break;
  }
}

void HomeArea::draw_about() {
  ui::kit::Ui& ui = app_.ui();
  bool open = true;
  bool close = false;
  std::optional<std::string_view> command;
  {
    const ui::kit::ModalScope modal(ui, "about", tr("About Vellumor"), open);
    const float body = 380 - 2 * ImGui::GetStyle().WindowPadding.x;
    const float left = ImGui::GetCursorScreenPos().x;
    ImGui::Dummy(ImVec2(body, 0));
    centre_next(left, body, 112);
    (void)ui::kit::app_logo(ui, 112);
    ImGui::Dummy(ImVec2(0, 8));
    const ImU32 tint = ImGui::GetColorU32(ImGuiCol_Text);
    constexpr std::string_view kName = "Vellumor";
    const ImFont* heading = ui.context().font(ui::kSemiboldFamily, 24);
    centre_next(left, body,
                heading != nullptr ? heading->CalcTextSizeA(24, FLT_MAX, 0, kName.data(), kName.data() + kName.size()).x
                                   : text_width(kName, 24));
    sized_label(ui, kName, 24, tint, ui::kSemiboldFamily);
    centred_label(ui, std::string(tr("Version ")) + std::string(kVersionLine.substr(kVersionLine.find(' ') + 1)), left,
                  body);
    centred_label(ui, tr("Made by the Vellumor developers"), left, body);
    const ImU32 link = colour(app_.palette().link);
    for (const std::string_view id : {"help.website", "help.app_page"}) {
      const std::string_view address = help_link_address(id);
      centre_next(left, body, text_width(address, kBodySize));
      if (text_link(ui, address, link)) command = id;
    }
    centred_label(ui, "MIT License", left, body);
    ImGui::Dummy(ImVec2(0, 8));
    const ui::kit::RowButton close_button[] = {{tr("Close"), true}};
    close = ui::kit::button_row(ui, close_button, body, app_.palette()) == 0;
  }
  // The dialog stays open while a link opens its page.
  if (command) (void)app_.dispatch_command(*command);
  if (close || !open) state_.dialog = HomeDialog::None;
}

void HomeArea::draw_recovery() {
  ui::kit::Ui& ui = app_.ui();
  const ImU32 title = ImGui::GetColorU32(ImGuiCol_Text);
  bool open = true;
  std::optional<bool> recover;
  {
    const ui::kit::ModalScope modal(ui, "recovery", tr("Recover unsaved documents?"), open);
    ImGui::Dummy(ImVec2(520 - 2 * ImGui::GetStyle().WindowPadding.x, 0));
    const ui::Palette palette = app_.palette();
    const ImVec2 icon_at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(22, 22));
    ui::kit::paint_icon(ui, icon_at, ImVec2(icon_at.x + 22, icon_at.y + 22), "clock-3", 22, palette.accent);
    ImGui::SameLine();
    sized_label(ui, tr("Recover unsaved documents?"), 18, title, ui::kSemiboldFamily);
    ImGui::Dummy(ImVec2(0, 6));
    (void)ui::kit::label(ui,
                         tr("Vellumor didn't shut down normally. These documents had changes that were autosaved:"));
    ImGui::Dummy(ImVec2(0, 8));
    const std::uint64_t now = seconds_now();
    {
      // Names in one column, their ages lined up in the next.
      const ui::kit::StyleVarGuard gap(ImGuiStyleVar_CellPadding, ImVec2(9, 3));
      if (ImGui::BeginTable("recoverable", 2, ImGuiTableFlags_SizingFixedFit)) {
        for (const RecoveryMeta& record : state_.pending_recovery) {
          ImGui::TableNextRow();
          ImGui::TableNextColumn();
          sized_label(ui, record.name, 13, title, ui::kMediumFamily);
          ImGui::TableNextColumn();
          std::string age = recovery_age_label(record.saved_at, now);
          if (record.encrypted) age += tr(" \u00B7 password-protected");
          sized_label(ui, age, kBodySize, colour(palette.text_secondary));
        }
        ImGui::EndTable();
      }
    }
    ImGui::Dummy(ImVec2(0, 8));
    const ui::kit::RowButton buttons[] = {{tr("Recover"), true}, {tr("Discard")}};
    const int clicked = ui::kit::button_row(ui, buttons, 520 - 2 * ImGui::GetStyle().WindowPadding.x, app_.palette());
    if (clicked >= 0) recover = clicked == 0;
  }
  if (recover) {
    state_.dialog = HomeDialog::None;
    if (*recover) {
      recover_documents();
    } else {
      discard_recovered();
    }
  } else if (!open) {
    // Closed without a choice: the copies stay and are offered again at the next start.
    state_.dialog = HomeDialog::None;
  }
}

}  // namespace quirelet::gui
