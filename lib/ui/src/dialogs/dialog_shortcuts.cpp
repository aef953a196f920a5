#include "dialogs/dialog_shortcuts.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "dialogs/dialog_buttons.hpp"
#include "dialogs/document_dialogs_area.hpp"
#include "quirelet/engine/command_table.hpp"
#include "quirelet/ui/kit/font_scope.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

constexpr std::string_view kEllipsis = "\u2026";
constexpr float kActionSize = 12.5F;

constexpr std::array<std::pair<const char*, const char*>, 16> kFixedRows = {{
    {"Next / previous match", "\u2318G / \u21e7\u2318G"},
    {"Copy selected text", "\u2318C"},
    {"Select a word", "Double-click"},
    {"Clear selection / close find", "Esc"},
    {"Actual size", "\u23181"},
    {"Zoom to page level", "\u23180"},
    {"Fit to width", "\u23182"},
    {"Fit visible", "\u23183"},
    {"Zoom in / out (also pinch or \u2318-scroll)", "\u2318+ / \u2318\u2212"},
    {"Rotate view", "\u21e7\u2318+ / \u21e7\u2318\u2212"},
    {"First / last page", "Home / End"},
    {"Previous / next page", "\u2190 / \u2192, \u2318\u2190 / \u2318\u2192"},
    {"Select (V)", "V"},
    {"Hand (H)", "H / Space (hold)"},
    {"Delete selected pages (Organize)", "Delete"},
    {"Select all pages (Organize)", "\u2318A"},
}};

}  // namespace

std::vector<std::pair<std::string, std::string>> shortcut_rows() {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const engine::CommandSpec& command : engine::command_table()) {
    if (!command.shortcut) continue;
    std::string action(ui::tr(command.label));
    while (action.ends_with(kEllipsis)) action.resize(action.size() - kEllipsis.size());
    rows.emplace_back(std::move(action), engine::format_shortcut_label(*command.shortcut));
  }
  for (const auto& [action, key] : kFixedRows) rows.emplace_back(ui::tr(action), ui::tr(key));
  return rows;
}

void DocumentDialogsArea::draw_shortcuts_dialog(DialogOutcome& outcome, const ui::Palette& palette, float width) {
  const auto rows = shortcut_rows();
  const float height = std::min(460.0F, static_cast<float>(rows.size()) * (ImGui::GetTextLineHeight() + 6) + 8);
  // The actions column is as wide as its widest text in the actions' face, so the keys line up
  // 24 points after the longest action rather than against the far edge.
  float action_width = 0;
  {
    const ui::kit::FontScope text(app_.ui(), ui::kInterFont, kActionSize);
    for (const auto& row : rows) action_width = std::max(action_width, ImGui::CalcTextSize(row.first.c_str()).x);
  }
  // 24 points between the columns, 6 between the rows.
  const ui::kit::StyleVarGuard spacing(ImGuiStyleVar_CellPadding, ImVec2(12, 3));
  if (ImGui::BeginTable("shortcuts", 2, ImGuiTableFlags_ScrollY, ImVec2(width, height))) {
    ImGui::TableSetupColumn("action", ImGuiTableColumnFlags_WidthFixed, std::ceil(action_width));
    ImGui::TableSetupColumn("key", ImGuiTableColumnFlags_WidthStretch);
    // What a shortcut does comes first and its key beside it as a plain label: this dialog is read
    // by looking for an action, so the action leads, rather than the keys-first monospace grid.
    for (const auto& [action, key] : rows) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      {
        const ui::kit::FontScope text(app_.ui(), ui::kInterFont, kActionSize);
        ui::kit::label(app_.ui(), action);
      }
      ImGui::TableNextColumn();
      ui::kit::label(app_.ui(), key);
    }
    ImGui::EndTable();
  }
  ImGui::Dummy(ImVec2(0, 12));
  const RowButton close[] = {{ui::tr("Close"), true, true}};
  if (dialog_button_row(app_.ui(), close, width, palette) == 0) outcome.close = true;
}

}  // namespace quirelet::gui
