#include "review/redaction_panel.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// "Redact all", the primary pill of the row; drawn off while there is no mark to apply.
ui::kit::Response redact_all_button(ui::kit::Ui& ui, const ui::Palette& palette, bool enabled) {
  ui::kit::WidgetOptions options;
  options.enabled = enabled;
  return ui::kit::text_pill_button(ui, ui::tr("Redact all"), true, palette, options);
}

}  // namespace

std::optional<std::string_view> redaction_mark_row(ui::kit::Ui& ui, const ui::Palette& palette, std::uint64_t marks) {
  ui::kit::space_between(8);
  const float top = ImGui::GetCursorPosY();
  if (marks > 0) {
    // One plural entry rather than a "1 mark" and a "{n} marks" text: Czech, Russian and
    // Ukrainian need more than two forms for the count to read right.
    const std::string count = ui::plural(ui::current_language(), marks, "{n} mark", "{n} marks");
    const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::color(palette.text_secondary));
    // On the middle of the 28 point buttons.
    ImGui::SetCursorPosY(top + (28 - ImGui::GetTextLineHeight()) / 2);
    ui::kit::label(ui, count);
  }
  ImGui::SameLine();
  ImGui::SetCursorPosY(top);
  return redaction_panel_actions(ui, palette, marks);
}

std::optional<std::string_view> redaction_panel_actions(ui::kit::Ui& ui, const ui::Palette& palette,
                                                        std::uint64_t marks) {
  const float top = ImGui::GetCursorPosY();
  const float right = ImGui::GetCursorPosX() + ImGui::GetContentRegionAvail().x;
  // The buttons are laid out from the row's right edge, measured in the face and size the pills
  // draw with so the pair ends on that edge.
  const std::string redact(ui::tr("Redact all"));
  const std::string clear(ui::tr("Clear all"));
  const float widths = ui::kit::text_pill_button_width(ui, redact) + ui::kit::text_pill_button_width(ui, clear) +
                       ImGui::GetStyle().ItemSpacing.x;
  ImGui::SetCursorPos(ImVec2(std::max(ImGui::GetCursorPosX(), right - widths), top));
  ui::kit::WidgetOptions options;
  options.enabled = marks > 0;
  std::optional<std::string_view> chosen;
  if (redact_all_button(ui, palette, options.enabled).clicked && options.enabled) chosen = "redact.apply";
  ImGui::SameLine();
  if (ui::kit::text_pill_button(ui, clear, false, palette, options).clicked && options.enabled) chosen = "redact.clear";
  return chosen;
}

}  // namespace quirelet::gui
