/*
 * Builds the list of keyboard shortcuts and draws it in a scrolling area. Rows taken from the
 * command table come first and follow it when it changes; the fixed rows are kept by hand and come
 * after. The rows are built anew for each frame, then measured and drawn by the grid, which works
 * with whatever rows it is given.
 */
#include "dialogs/dialog_shortcuts.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "dialogs/dialog_buttons.hpp"
#include "dialogs/document_dialogs_area.hpp"
#include "quirelet/engine/command_table.hpp"
#include "quirelet/engine/date_settings.hpp"
#include "quirelet/ui/kit/font_scope.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/shell/font_set.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {
namespace {

constexpr std::string_view kEllipsis = "\u2026";
constexpr float kKeysSize = 12.5F;

// Description first, then keys, the reverse of ShortcutRow. Both are lookup keys for the
// translation.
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

std::vector<ShortcutRow> command_shortcut_rows(bool macos) {
  std::vector<ShortcutRow> rows;
  for (const engine::CommandSpec& command : engine::command_table()) {
    // Commands without a shortcut get no row.
    if (!command.shortcut) continue;
    // An own copy, since a trailing ellipsis is cut off below: "Print…" would become "Print". The
    // cut counts bytes, and the ellipsis takes three in UTF-8.
    std::string description(ui::tr(command.label));
    while (description.ends_with(kEllipsis)) description.resize(description.size() - kEllipsis.size());
    const engine::ShortcutSpec keys{std::string(command.shortcut->key), command.shortcut->command,
                                    command.shortcut->shift, command.shortcut->ctrl};
    rows.push_back({engine::format_shortcut_label(keys, macos), std::move(description)});
  }
  for (const auto& [description, keys] : kFixedRows)
    rows.push_back({std::string(ui::tr(keys)), std::string(ui::tr(description))});
  return rows;
}

void shortcut_grid(ui::kit::Ui& ui, std::span<const ShortcutRow> rows) {
  // The keys' column is as wide as its widest text, so every description starts 24 points after
  // the longest keys.
  float keys_width = 0;
  {
    // Measured in the same face and size the keys are drawn in; any other would give a column that
    // does not fit them.
    const ui::kit::FontScope mono(ui, ui::shell::kMonospaceFamily, kKeysSize);
    for (const ShortcutRow& row : rows) keys_width = std::max(keys_width, ImGui::CalcTextSize(row.keys.c_str()).x);
  }
  // 24 points between the columns, 6 between the rows.
  const ui::kit::StyleVarGuard spacing(ImGuiStyleVar_CellPadding, ImVec2(12, 3));
  // When the table is not begun, EndTable must not be called either.
  if (!ImGui::BeginTable("shortcuts", 2, ImGuiTableFlags_None)) return;
  // Rounded up so that a fraction of a point does not cut into the widest keys.
  ImGui::TableSetupColumn("keys", ImGuiTableColumnFlags_WidthFixed, std::ceil(keys_width));
  ImGui::TableSetupColumn("description", ImGuiTableColumnFlags_WidthStretch);
  for (const ShortcutRow& row : rows) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    {
      const ui::kit::FontScope mono(ui, ui::shell::kMonospaceFamily, kKeysSize);
      ui::kit::label(ui, row.keys);
    }
    ImGui::TableNextColumn();
    ui::kit::label(ui, row.description);
  }
  ImGui::EndTable();
}

void DocumentDialogsArea::draw_shortcuts_dialog(float width) {
  const std::vector<ShortcutRow> rows = command_shortcut_rows(false);
  // Each row takes a text line plus its 6 points of padding. With lines of 14 points, 10 rows give
  // 208, while 30 rows would give 608 and are held to 460, the rest being reached by scrolling.
  const float height = std::min(460.0F, static_cast<float>(rows.size()) * (ImGui::GetTextLineHeight() + 6) + 8);
  if (ImGui::BeginChild("shortcuts_scroll", ImVec2(width, height))) shortcut_grid(app_.ui(), rows);
  // Unlike EndTable, EndChild is due whatever BeginChild returned.
  ImGui::EndChild();
}

}  // namespace quirelet::gui
