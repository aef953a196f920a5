// The command palette: a search field over the commands and tools, up to twelve results; the
// chosen one runs its command or opens its tool.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <optional>
#include <span>

#include "chrome/chrome_area.hpp"
#include "quirelet/ui/kit/containers.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/font_scope.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/shell/font_set.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

using ui::kit::color;

constexpr float kWidth = 560;
constexpr float kMargin = 12;
constexpr float kRowHeight = 36;
constexpr float kTitleSize = 13.5F;
constexpr float kLabelSize = 12;
constexpr float kSearchFont = 15;
constexpr float kSearchIcon = 18;

bool pressed(ImGuiKey key) {
  return ImGui::IsKeyPressed(ImGui::GetKeyIndex(key), false);
}

// The search icon and a frameless field over the rest of the row. The field takes the keyboard
// focus back whenever it lost it the frame before (`focused` carries that from frame to frame),
// but not while the pointer's button is held or let go: a result row pressed with it must stay
// the active item through the release, which is what chooses it. Enter in the field, or in the frame it lets
// go of the focus, chooses the first result.
void tool_search_field(ui::kit::Ui& ui, ui::Rgba tint, std::string& query, std::span<const PaletteResult> results,
                       std::optional<PaletteTarget>& chosen, bool& focused) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float height = kSearchFont + 2 * ImGui::GetStyle().FramePadding.y;
  const float top = at.y + (height - kSearchIcon) / 2;
  ui::kit::paint_icon(ui, ImVec2(at.x, top), ImVec2(at.x + kSearchIcon, top + kSearchIcon), "search", kSearchIcon,
                      tint);
  ImGui::Dummy(ImVec2(kSearchIcon, height));
  ImGui::SameLine();
  // The field fills the rest of the content's fixed width. The room left in the area would not
  // do: the area sizes itself to what it holds, so every edit would widen it further.
  const float field_width = std::max(kWidth - kSearchIcon - ImGui::GetStyle().ItemSpacing.x, 1.0F);
  const ui::kit::StyleColorGuard no_fill(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
  const ui::kit::StyleVarGuard no_border(ImGuiStyleVar_FrameBorderSize, 0.0F);
  ImGui::SetWindowFontScale(kSearchFont / std::max(ImGui::GetFontSize(), 1.0F));
  const bool pointer_held = ImGui::IsMouseDown(ImGuiMouseButton_Left) || ImGui::IsMouseReleased(ImGuiMouseButton_Left);
  const ui::kit::TextFieldOptions field{.hint = std::string(ui::tr("Search tools and commands…")),
                                        .request_focus = !focused && !pointer_held,
                                        .width = field_width,
                                        .edge = false,
                                        .key = "palette-search"};
  const ui::kit::Response search = ui::kit::text_field(ui, ui::tr("Find tools and commands"), query, field);
  ImGui::SetWindowFontScale(1);
  const bool had_focus = focused;
  focused = search.has_focus;
  // Any number of presses in one frame choose once.
  if ((search.has_focus || had_focus) && pressed(ImGuiKey_Enter) && !results.empty()) {
    chosen = PaletteTarget{results.front().tool_id, results.front().command_id};
  }
}

// The palette floats like a window: the window's own shadow of the current theme.
ui::kit::Shadow window_shadow(bool dark) {
  const ui::Shadow shadow = ui::theme_visuals(dark).window_shadow;
  return {shadow.offset_y, shadow.blur, color(shadow.colour)};
}

// The popup's body: the search row and the result rows. A row chosen by pointer, or the first
// one by Enter, fills `target`.
void command_palette_popup(ui::kit::Ui& ui, const ui::Palette& palette, std::string& query, bool& field_focused,
                           std::span<const PaletteResult> results, std::optional<PaletteTarget>& target) {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  const ImVec2 at(viewport->WorkPos.x + viewport->WorkSize.x / 2 - kWidth / 2 - kMargin, viewport->WorkPos.y + 96);
  const PaletteResult* chosen = nullptr;
  {
    const ui::kit::StyleVarGuard padding(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    const ui::kit::StyleColorGuard clear(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
    const ui::kit::AreaScope area(ui, "palette", at, ui::kit::Layer::Foreground);
    const ui::kit::FrameScope frame(ui, {.fill = color(palette.window),
                                         .stroke = color(palette.border),
                                         .stroke_width = 1,
                                         .radius = 10,
                                         .inner_margin = kMargin,
                                         .shadow = window_shadow(palette.dark)});
    tool_search_field(ui, palette.icon, query, results, target, field_focused);
    ImGui::Separator();
    if (results.empty()) {
      const ui::kit::StyleColorGuard ink(ImGuiCol_Text, color(palette.text_secondary));
      ui::kit::label(ui, ui::tr("No matching tools"));
    }
    ImDrawList* list = ImGui::GetWindowDrawList();
    for (std::size_t i = 0; i < results.size(); ++i) {
      const PaletteResult& row = results[i];
      // Disabled rows can be chosen too; the dispatcher then says why the command is refused.
      const ui::kit::Response r = ui::kit::custom_widget(ui, {.id = "palette_row" + std::to_string(i),
                                                              .size = {kWidth, kRowHeight},
                                                              .label = row.title,
                                                              .reported_enabled = row.enabled});
      const ImVec2 min(static_cast<float>(r.rect.x0), static_cast<float>(r.rect.y0));
      const ImVec2 max(static_cast<float>(r.rect.x1), static_cast<float>(r.rect.y1));
      if (r.hovered) list->AddRectFilled(min, max, color(palette.hover), 6);
      // The icon's 18-point square sits at the row's top-left corner, clear of the title.
      const ImVec2 icon_min(min.x + 8, min.y + 9);
      ui::kit::paint_icon(ui, icon_min, ImVec2(icon_min.x + 18, icon_min.y + 18), row.icon, 17, palette.icon);
      {
        const ui::kit::FontScope face(ui, ui::shell::kProportionalFamily, kTitleSize);
        list->AddText(ImVec2(min.x + 36, (min.y + max.y - ImGui::GetFontSize()) / 2),
                      color(row.enabled ? palette.text : palette.text_weak), row.title.c_str());
      }
      {
        const ui::kit::FontScope face(ui, ui::shell::kProportionalFamily, kLabelSize);
        const float label_w = ImGui::CalcTextSize(row.label.c_str()).x;
        list->AddText(ImVec2(max.x - 10 - label_w, (min.y + max.y - ImGui::GetFontSize()) / 2),
                      color(palette.text_weak), row.label.c_str());
      }
      if (r.clicked) chosen = &row;
    }
    ui::kit::space_between(2);
  }
  if (chosen != nullptr) target = PaletteTarget{chosen->tool_id, chosen->command_id};
}

}  // namespace

void ChromeArea::draw_command_palette() {
  if (!state_.palette_open) return;
  if (pressed(ImGuiKey_Escape)) {
    // The typed text stays for the next opening.
    state_.palette_open = false;
    state_.palette_field_focused = false;
    ImGui::ClearActiveID();
    return;
  }
  const std::vector<PaletteResult> results =
      build_palette_results(state_.palette_query, command_lookup(), engine::tool_infos());
  std::optional<PaletteTarget> target;
  command_palette_popup(app_.ui(), this->palette(), state_.palette_query, state_.palette_field_focused, results,
                        target);
  if (!target) {
    app_.ui().note_layer_over_modals();
    return;
  }
  state_.palette_open = false;
  state_.palette_field_focused = false;
  state_.palette_query.clear();
  // The field lets go of its own copy of the text, so the emptied query stays empty.
  ImGui::ClearActiveID();
  if (target->tool_id) {
    state_.tools_panel_open = true;
    state_.selected_tool_id = target->tool_id;
  }
  if (target->command_id) invoke_command(*target->command_id);
}

}  // namespace quirelet::gui
