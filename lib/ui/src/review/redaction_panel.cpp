#include "review/redaction_panel.hpp"

#include <imgui.h>

#include <algorithm>
#include <string>

#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

// A pill's width: its label between 13 points of padding on each side.
float pill_width(std::string_view label) {
  return ImGui::CalcTextSize(label.data(), label.data() + label.size()).x + 26;
}

}  // namespace

std::optional<std::string_view> redaction_mark_row(ui::kit::Ui& ui, const ui::Palette& palette, std::uint64_t marks) {
  ImGui::Dummy(ImVec2(0, 8));
  const float start = ImGui::GetCursorPosX();
  const float right = start + ImGui::GetContentRegionAvail().x;
  if (marks > 0) {
    const std::string count = ui::plural(ui::current_language(), marks, "{n} mark", "{n} marks");
    const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::color(palette.text_secondary));
    ImGui::AlignTextToFramePadding();
    ui::kit::label(ui, count);
    ImGui::SameLine();
  }
  const std::string apply(ui::tr("Redact all"));
  const std::string clear(ui::tr("Clear all"));
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float buttons = pill_width(apply) + spacing + pill_width(clear);
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), right - buttons));
  ui::kit::WidgetOptions options;
  options.enabled = marks > 0;
  std::optional<std::string_view> command;
  if (ui::kit::pill_button(ui, apply, true, palette, options).clicked && options.enabled) command = "redact.apply";
  ImGui::SameLine();
  if (ui::kit::pill_button(ui, clear, false, palette, options).clicked && options.enabled) command = "redact.clear";
  return command;
}

}  // namespace quirelet::gui
