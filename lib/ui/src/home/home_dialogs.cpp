// The bodies of the About dialog and of the offer to recover unsaved documents, drawn in the
// dialog host's frame.
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <chrono>

#include "home/home_area.hpp"
#include "home/home_paint.hpp"
#include "home/home_web_pages.hpp"
#include "quirelet/ui/app/version.hpp"
#include "quirelet/ui/kit/dialog_footer.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"
#include "quirelet/ui/theme/interface_fonts.hpp"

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

void HomeArea::draw_about_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  ui::kit::Ui& ui = app_.ui();
  const float left = ImGui::GetCursorScreenPos().x;
  {
    // 8 points between the logo and the name, not 8 more beside the spacing after each.
    const ui::kit::StyleVarGuard tight(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
    centre_next(left, width, 112);
    (void)ui::kit::app_logo(ui, 112);
    ImGui::Dummy(ImVec2(0, 8));
  }
  const ImU32 tint = ImGui::GetColorU32(ImGuiCol_Text);
  constexpr std::string_view kName = "Vellumor";
  const ImFont* heading = ui::theme::semibold_font(ui.context(), 24);
  centre_next(left, width,
              heading != nullptr ? heading->CalcTextSizeA(24, FLT_MAX, 0, kName.data(), kName.data() + kName.size()).x
                                 : text_width(kName, 24));
  sized_label(ui, kName, 24, tint, ui::kSemiboldFamily);
  // The name, the version line, the addresses and the licence read the same in every language.
  // No credit line of its own: the maker is named by the first link, to the maker's site.
  centred_label(ui, "Version " + std::string(kVersionLine.substr(kVersionLine.find(' ') + 1)), left, width);
  const ImU32 link = colour(palette.link);
  // A link opens its page through the command the hub runs; the dialog stays open meanwhile.
  for (const std::string_view id : {"help.website", "help.app_page"}) {
    const std::string_view address = help_link_address(id);
    centre_next(left, width, text_width(address, kBodySize));
    if (text_link(ui, address, link)) outcome.command = std::string(id);
  }
  centred_label(ui, "MIT License", left, width);
}

void HomeArea::draw_recovery_dialog(const ui::Palette& palette) {
  ui::kit::Ui& ui = app_.ui();
  const ImU32 title = ImGui::GetColorU32(ImGuiCol_Text);
  {
    // The 6 and 8 points under the heading and the sentence are given here alone: the toolkit's
    // item spacing would add itself on both sides of each.
    const ui::kit::StyleVarGuard tight(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
    const ImVec2 icon_at = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(22, 22));
    ui::kit::paint_icon(ui, icon_at, ImVec2(icon_at.x + 22, icon_at.y + 22), "clock-3", 22, palette.accent);
    ImGui::SameLine();
    sized_label(ui, tr("Recover unsaved documents?"), 18, title, ui::kSemiboldFamily);
    ImGui::Dummy(ImVec2(0, 6));
    (void)ui::kit::label(ui,
                         tr("Vellumor didn't shut down normally. These documents had changes that were autosaved:"));
    ImGui::Dummy(ImVec2(0, 8));
  }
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
}

}  // namespace quirelet::gui
