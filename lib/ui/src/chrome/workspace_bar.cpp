// The workspace bar: the Menu button with the main menu, the five workspace modes and the
// launcher of the command palette.
#include <imgui.h>

#include "chrome/chrome_area.hpp"
#include "chrome/chrome_widgets.hpp"
#include "chrome/quick_action_buttons.hpp"
#include "chrome/tab_strip_layout.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/font_scope.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/menus.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/shell/font_set.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

using ui::kit::color;

constexpr float kBarHeight = 48;
constexpr float kLauncherWidth = 260;
constexpr float kLauncherHeight = 32;
constexpr float kQuickButton = 32;

// The end pointer is passed because a string_view need not end in a zero byte. The width is that
// of the font current at the call, so measure inside the same font scope that draws the text.
float text_width(std::string_view text) {
  return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

// `text` cut to `room` points with "…", and whether it was cut.
std::pair<std::string, bool> fit_text(std::string_view text, float room) {
  if (text_width(text) <= room) return {std::string(text), false};
  // Tries the longest prefix first: of 10 characters, 9 plus the ellipsis, then 8, and so on. At 0
  // the bare ellipsis is returned even if it is wider than the room, so a text that was cut never
  // comes back empty.
  for (std::size_t kept = utf8_length(text); kept-- > 0;) {
    std::string candidate = std::string(utf8_prefix(text, kept)) + "\u2026";
    if (kept == 0 || text_width(candidate) <= room) return {candidate, true};
  }
  return {"\u2026", true};
}

}  // namespace

void ChromeArea::workspace_bar() {
  const ui::Palette palette = this->palette();
  const ui::kit::StyleVarGuard spacing(ImGuiStyleVar_ItemSpacing, ImVec2(2, 0));
  // Two measures of height are kept: `top` is relative to the window, for the cursor calls, while
  // `bar_top` is in screen coordinates, which the draw list needs.
  const float top = ImGui::GetCursorPosY();
  const float bar_top = ImGui::GetWindowPos().y;

  ImGui::SetCursorPosY(top + (kBarHeight - 30) / 2);
  const std::string_view menu_label = ui::tr("Menu");
  const ui::kit::Response menu_button =
      ui::kit::icon_label_button(app_.ui(), "panel-left", menu_label, palette, ui::kit::WidgetOptions{.id = "menu"});
  // The popup's name must match the one given to the PopupScope below, which draws the menu while
  // it is open.
  if (menu_button.clicked) ui::kit::toggle_popup("main_menu");
  {
    // Menus keep the toolkit's own margins and spacing, not the bar's.
    constexpr float kMenuMargin = 8;
    const ui::kit::StyleVarGuard margins(ImGuiStyleVar_WindowPadding, ImVec2(kMenuMargin, kMenuMargin));
    const ui::kit::StyleVarGuard rows(ImGuiStyleVar_ItemSpacing, ImVec2(8, 6));
    // The 230 points are the menu's contents; the window adds its margins on both sides.
    const ui::kit::PopupScope menu(
        app_.ui(), "main_menu", 230 + 2 * kMenuMargin,
        ImVec2(static_cast<float>(menu_button.rect.x0), static_cast<float>(menu_button.rect.y1) + 10));
    if (menu.open()) main_menu(palette);
  }

  // The divider is an item of its own 1 point wide, so that the tabs start 10 points after it.
  ImGui::SameLine(0, 6);
  const ImVec2 divider = ImGui::GetCursorScreenPos();
  // Runs from 12 to 36 points below the bar's top. Drawing takes up no layout space; the Dummy
  // after it does that.
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(divider.x, bar_top + 12),
                                            ImVec2(divider.x + 1, bar_top + kBarHeight - 12), color(palette.separator));
  ImGui::Dummy(ImVec2(1, 1));
  bool first = true;
  for (const WorkspaceModeInfo& mode : kWorkspaceModes) {
    // A spacing of -1 makes ImGui use the current ItemSpacing, so the later tabs stand 2 points
    // apart.
    ImGui::SameLine(0, first ? 10 : -1);
    first = false;
    // SameLine goes back to the height of the previous item, which began lower in the bar, so each
    // tab is set to `top` again.
    ImGui::SetCursorPosY(top);
    const std::string label(ui::tr(mode.label));
    const bool selected = state_.workspace_mode == mode.mode;
    // The identity comes from the mode's key rather than its label, so it stays the same when the
    // language changes.
    const ui::kit::Response tab = ui::kit::choice_button(app_.ui(), label, selected, palette,
                                                         {true, std::string("mode_") + std::string(mode.key)});
    // `selected` was read before this click, so the highlight moves to the new tab on the next
    // frame.
    if (tab.clicked) choose_workspace_mode(mode);
  }
  workspace_bar_right(palette, top);
}

// Also runs for the mode already chosen, which opens the tools panel again. A mode without a tool
// clears the selection, so that the previous mode's tool does not stay selected.
void ChromeArea::choose_workspace_mode(const WorkspaceModeInfo& mode) {
  state_.workspace_mode = mode.mode;
  state_.tools_panel_open = true;
  if (mode.tool) {
    state_.selected_tool_id = std::string(*mode.tool);
  } else {
    state_.selected_tool_id.reset();
  }
}

void ChromeArea::workspace_bar_right(const ui::Palette& palette, float top) {
  // Laid out from the right edge: the print, save and properties quick actions end there, and
  // the launcher ends 8 points before them.
  const float right = ImGui::GetWindowContentRegionMax().x;
  constexpr float kItemSpacing = 4;
  const ui::kit::StyleVarGuard spacing(ImGuiStyleVar_ItemSpacing, ImVec2(kItemSpacing, 0));
  ImGui::SameLine();
  constexpr float kQuickGroup = 3 * kQuickButton + 2 * kItemSpacing;
  // With `right` at 1200 the launcher starts at 1200 - 104 - 8 - 260 = 828. If the tabs already
  // reach further than that, it starts after them instead, and the group runs past the right edge
  // rather than over the tabs.
  const float launcher_x = std::max(ImGui::GetCursorPosX(), right - kQuickGroup - 8 - kLauncherWidth);
  ImGui::SetCursorPos(ImVec2(launcher_x + kLauncherWidth + 8 + kQuickGroup, top + (kBarHeight - kQuickButton) / 2));
  quick_action_buttons(app_, app_.active_tab() != nullptr);
  ImGui::SameLine(launcher_x);
  ImGui::SetCursorPosY(top + (kBarHeight - kLauncherHeight) / 2);
  const std::string placeholder(ui::tr("Find tools and commands"));
  // The widget supplies the rectangle and the hover and click state; the look is painted by hand
  // over that rectangle below.
  const ui::kit::Response box = ui::kit::custom_widget(
      app_.ui(), {.id = "palette_launcher", .size = {kLauncherWidth, kLauncherHeight}, .label = placeholder});
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 min(static_cast<float>(box.rect.x0), static_cast<float>(box.rect.y0));
  const ImVec2 max(static_cast<float>(box.rect.x1), static_cast<float>(box.rect.y1));
  // The radius of 16 is half the launcher's height, which makes its ends half circles. Change both
  // together.
  list->AddRectFilled(min, max, color(box.hovered ? palette.hover : palette.field), 16);
  list->AddRect(min, max, color(palette.border), 16);
  ui::kit::paint_icon(app_.ui(), ImVec2(min.x + 10, min.y + 8), ImVec2(min.x + 26, min.y + 24), "search", 15,
                      palette.text_secondary);
  const std::string hint = "Ctrl+K";
  float hint_x = 0;
  {
    // The hint is measured and drawn in the small font. The scope must close before the
    // placeholder is measured, while `hint_x` outlives it to bound the placeholder's room.
    const ui::kit::FontScope small(app_.ui(), ui::shell::kProportionalFamily, 11.5F);
    hint_x = max.x - 12 - text_width(hint);
    list->AddText(ImVec2(hint_x, (min.y + max.y - ImGui::GetFontSize()) / 2), color(palette.text_weak), hint.c_str());
  }
  const float text_y = (min.y + max.y - ImGui::GetFontSize()) / 2;
  const float start = min.x + 34;
  // With the box at 0 and a hint 40 points wide, `hint_x` is 208 and the text may run from 34 to
  // 198, a room of 164. Should the hint leave no space, the start moves left to `end` and the room
  // becomes 0.
  const float end = std::max(min.x, hint_x - 10);
  const auto [shown, cut] = fit_text(placeholder, std::max(0.0F, end - std::min(start, end)));
  list->AddText(ImVec2(std::min(start, end), text_y), color(palette.text_weak), shown.c_str());
  // The full text is offered on hover just when the box could not show it.
  if (cut) ui::kit::hover_text(app_.ui(), box, placeholder);
  if (box.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
  if (box.clicked) state_.palette_open = true;
}

}  // namespace quirelet::gui
