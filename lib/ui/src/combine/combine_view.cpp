// The combine screen: the toolbar, the table of files with sortable columns, selectable and
// draggable rows and a page-range field each, the summary and the Combine button, and the
// unlock popup. Controls only choose the frame's one request; it is carried out after drawing.
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <span>
#include <variant>

#include "combine/combine_action.hpp"
#include "combine/combine_area.hpp"
#include "combine/combine_columns.hpp"
#include "combine/combine_context.hpp"
#include "combine/combine_header.hpp"
#include "combine/combine_status.hpp"
#include "comments/font_scope.hpp"
#include "home/home_labels.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/ui/kit/access.hpp"
#include "quirelet/ui/kit/area_button.hpp"
#include "quirelet/ui/kit/button_row.hpp"
#include "quirelet/ui/kit/choice_widgets.hpp"
#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/guards.hpp"
#include "quirelet/ui/kit/icon_button.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/label_grid.hpp"
#include "quirelet/ui/kit/popup_frame.hpp"
#include "quirelet/ui/kit/popup_menu.hpp"
#include "quirelet/ui/kit/shared_widgets.hpp"
#include "quirelet/ui/kit/spacing.hpp"
#include "quirelet/ui/kit/tile.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/shell/font_set.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

constexpr ImU32 kRed = IM_COL32(215, 55, 63, 255);
constexpr ui::Rgba kRedTint{215, 55, 63, 255};
constexpr ui::Rgba kOrangeTint{230, 134, 25, 255};
// The toolbar's buttons are 30 points high; the table's header row is lower than its body rows,
// which leave room around their Pages field.
constexpr float kToolbarHeight = 30;
// The split pill's right half, which opens the menu of the other ways to add files.
constexpr float kSplitPillMore = 28;
// The unlock dialog is never narrower than this.
constexpr float kUnlockBodyWidth = 340;
constexpr float kHeaderHeight = 26;
constexpr float kRowHeight = 32;
constexpr std::size_t kNameCell = 0;
constexpr std::size_t kPagesCell = 1;
constexpr std::size_t kSizeCell = 2;
constexpr std::size_t kModifiedCell = 3;
constexpr std::size_t kWarningsCell = 4;
constexpr float kPagesFieldWidth = 88;
constexpr float kGripWidth = 12;
constexpr float kGripHeight = 18;
// The dragged grip stands beside the pointer, where a drag preview goes, not under it.
constexpr float kGripPreviewX = 16;
constexpr float kGripPreviewY = 12;

using combine_action::Click;
using combine_action::Move;
using combine_action::Step;
using combine_action::Unlock;

// Moves the layout `points` down from where the next item would start, with no item above to
// space from (the empty state's top, the icon painted there).
void advance(float points) {
  ImGui::Dummy(ImVec2(0, std::max(points - ImGui::GetStyle().ItemSpacing.y, 0.0F)));
}

ui::kit::WidgetOptions enabled_if(bool enabled, std::string id = {}) {
  ui::kit::WidgetOptions options;
  options.enabled = enabled;
  options.id = std::move(id);
  return options;
}

bool any_locked_selected(const CombineList& list) {
  return std::ranges::any_of(list.entries(), [&](const CombineEntry& e) {
    return e.lock != CombineLock::None && list.selection().contains(e.id);
  });
}

// Move up can act when a selected row still follows the first unselected one; Move down when a
// selected row comes before the last unselected one.
bool can_move(const CombineList& list, bool up) {
  const std::vector<CombineEntry>& rows = list.entries();
  bool unselected_seen = false;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const CombineEntry& e = rows[up ? k : rows.size() - 1 - k];
    const bool selected = list.selection().contains(e.id);
    if (selected && unselected_seen) return true;
    unselected_seen = unselected_seen || !selected;
  }
  return false;
}

std::string remove_hover_text(const CombineList& list) {
  const std::size_t count = list.selection().size();
  if (count == 0) return std::string(ui::tr("Remove"));
  if (count >= 2) return ui::fill_placeholders(ui::tr("Remove {n} files"), {{"n", std::to_string(count)}});
  for (const CombineEntry& e : list.entries()) {
    if (list.selection().contains(e.id)) return ui::fill_placeholders(ui::tr("Remove {name}"), {{"name", e.name}});
  }
  return std::string(ui::tr("Remove"));
}

void toolbar_divider() {
  ImGui::SameLine(0, 4);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::GetWindowDrawList()->AddLine(ImVec2(at.x, at.y + 4), ImVec2(at.x, at.y + kToolbarHeight - 4),
                                      ImGui::GetColorU32(ImGuiCol_Separator));
  ImGui::Dummy(ImVec2(1, kToolbarHeight));
  ImGui::SameLine(0, 6);
}

void CombineAddMenu(ui::kit::Ui& ui, const ui::Palette& palette, CombineArea& area);

// The split pill: "Add files…" itself, and beside it the menu of the other ways to add files.
void draw_add_pill(ui::kit::Ui& ui, const ui::Palette& palette, CombineArea& area) {
  const std::string add(ui::tr("Add files\u2026"));
  const std::string more(ui::tr("More ways to add files"));
  float label_width = 0;
  {
    const FontScope medium(ui, ui::kMediumFamily, 12.5F);
    label_width = ImGui::CalcTextSize(add.c_str()).x;
  }
  // One rounded pill of two halves: the label adds files, the chevron on the right opens the
  // other ways.
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 size(label_width + 46 + kSplitPillMore, kToolbarHeight);
  const ImVec2 max(min.x + size.x, min.y + size.y);
  const float split = max.x - kSplitPillMore;
  const auto left =
      ui::kit::custom_widget(ui, {.id = "split-pill" + add, .size = {split - min.x, size.y}, .label = add, .at = min});
  const auto right = ui::kit::custom_widget(
      ui, {.id = "split-pill-more" + add, .size = {kSplitPillMore, size.y}, .label = more, .at = ImVec2(split, min.y)});
  ImGui::Dummy(size);
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImU32 border = ui::kit::color(palette.text_secondary);
  draw.AddRectFilled(min, max, ui::kit::color(palette.surface), 15);
  // The outline lies inside the pill.
  draw.AddRect(ImVec2(min.x + 0.6F, min.y + 0.6F), ImVec2(max.x - 0.6F, max.y - 0.6F), border, 15, 0, 1.2F);
  if (left.hovered) {
    draw.AddRectFilled(ImVec2(min.x + 1.2F, min.y + 1.2F), ImVec2(split - 1.2F, max.y - 1.2F),
                       ui::kit::color(palette.hover), 15, ImDrawFlags_RoundCornersLeft);
  }
  if (right.hovered) {
    draw.AddRectFilled(ImVec2(split + 1.2F, min.y + 1.2F), ImVec2(max.x - 1.2F, max.y - 1.2F),
                       ui::kit::color(palette.hover), 15, ImDrawFlags_RoundCornersRight);
  }
  draw.AddLine(ImVec2(split, min.y + 7), ImVec2(split, max.y - 7), border, 1);
  ui::kit::paint_icon(ui, ImVec2(min.x + 12, min.y + 7), ImVec2(min.x + 28, min.y + 23), "plus", 15, palette.text);
  {
    const FontScope medium(ui, ui::kMediumFamily, 12.5F);
    draw.AddText(ImVec2(min.x + 34, (min.y + max.y - ImGui::GetFontSize()) / 2), ui::kit::color(palette.text),
                 add.c_str());
  }
  const ImVec2 chevron(split + (kSplitPillMore - 14) / 2, min.y + (size.y - 14) / 2);
  ui::kit::paint_icon(ui, chevron, ImVec2(chevron.x + 14, chevron.y + 14), "chevron-down", 13, palette.text);
  ui::kit::hover_text(ui, left, add);
  ui::kit::hover_text(ui, right, more);
  if (left.clicked) area.pick_files_to_add();
  if (right.clicked) ui::kit::open_popup_menu("combine_add_menu");
  ImGui::SetNextWindowPos(ImVec2(split, max.y + 4), ImGuiCond_Appearing);
  const ui::kit::PopupMenuScope menu(ui, "combine_add_menu", more);
  if (menu.open()) CombineAddMenu(ui, palette, area);
}

// The split pill's menu: every way of adding files from disk.
void CombineAddMenu(ui::kit::Ui& ui, const ui::Palette& palette, CombineArea& area) {
  ImGui::Dummy(ImVec2(220, 0));
  struct AddItem {
    const char* icon;
    const char* label;
    const char* hover;
    std::function<void()> run;
  };
  const AddItem items[] = {
      {"file-plus", "Add files\u2026", nullptr, [&] { area.pick_files_to_add(); }},
      {"folder", "Add folder\u2026", "Every PDF in the folder", [&] { area.pick_combine_folder(false); }},
      {"folder-open", "Add folder and subfolders\u2026", "Every PDF in the folder and the folders inside it",
       [&] { area.pick_combine_folder(true); }}};
  for (const AddItem& item : items) {
    const auto entry = ui::kit::icon_menu_button(ui, item.icon, ui::tr(item.label), palette);
    if (item.hover != nullptr) ui::kit::hover_text(ui, entry, ui::tr(item.hover));
    if (entry.clicked) {
      item.run();
      ImGui::CloseCurrentPopup();
    }
  }
}

struct ListButton {
  const char* icon;
  std::string hover;
  const char* disabled_hover;
  bool enabled;
  // Runs on a click; handed the button's place, where the unlock popup is to stand.
  std::function<void(const ui::kit::Bounds&)> run;
};

void draw_list_buttons(ui::kit::Ui& ui, const ui::Palette& palette, std::span<const ListButton> buttons) {
  for (const ListButton& b : buttons) {
    // An off button still says, under the pointer, why it is off.
    const auto response =
        ui::kit::toolbar_icon_button(ui, b.enabled, b.icon, b.hover, ui::tr(b.disabled_hover), palette);
    if (response.clicked && b.enabled) b.run(response.rect);
    ImGui::SameLine(0, 6);
  }
}

void CombineToolbar(ui::kit::Ui& ui, const CombineList& list, CombineScreenContext& context) {
  const char* pick_first = "Select a file first";
  std::optional<CombineTableAction>& slot = context.action;
  const ListButton edits[] = {
      {"chevron-up", std::string(ui::tr("Move up")), pick_first, can_move(list, true),
       [&](const ui::kit::Bounds&) { slot = combine_action::MoveUp{}; }},
      {"chevron-down", std::string(ui::tr("Move down")), pick_first, can_move(list, false),
       [&](const ui::kit::Bounds&) { slot = combine_action::MoveDown{}; }},
      {"trash-2", remove_hover_text(list), pick_first, context.selected_count > 0,
       [&](const ui::kit::Bounds&) { slot = combine_action::Remove{}; }},
      // The unlock popup opens under the button, at its left edge.
      {"lock-open", std::string(ui::tr("Unlock\u2026")), "Select a password-protected file first",
       any_locked_selected(list),
       [&](const ui::kit::Bounds& at) {
         slot = Unlock{std::nullopt, {static_cast<float>(at.x0), static_cast<float>(at.y1) + 6}};
       }},
  };
  // Undo and Redo take the command path, which leaves the history alone while the unlock popup
  // is open.
  const ListButton history[] = {
      {"undo-2", std::string(ui::tr("Undo")), "Nothing to undo", list.can_undo(),
       [&](const ui::kit::Bounds&) { context.history_command = "edit.undo"; }},
      {"redo-2", std::string(ui::tr("Redo")), "Nothing to redo", list.can_redo(),
       [&](const ui::kit::Bounds&) { context.history_command = "edit.redo"; }},
  };
  const ui::Palette& palette = context.palette;
  toolbar_divider();
  draw_list_buttons(ui, palette, edits);
  toolbar_divider();
  draw_list_buttons(ui, palette, history);
  if (context.selected_count >= 2) {
    // The count reads level with the buttons it follows.
    ui::kit::align_text_within(kToolbarHeight);
    const ui::kit::StyleColorGuard secondary(ImGuiCol_Text, ui::kit::color(palette.text_secondary));
    ui::kit::label(ui, ui::fill_placeholders(ui::tr("{n} selected"), {{"n", std::to_string(context.selected_count)}}));
  }
}

// Shown in place of the table while the list is empty: what to do, and the two ways to start.
void combine_add_buttons(ui::kit::Ui& ui, const ui::Palette& palette, float width, CombineArea& area);

void combine_empty_state(ui::kit::Ui& ui, const ui::Palette& palette, bool files_hovering, CombineArea& area) {
  const float height = ImGui::GetContentRegionAvail().y;
  advance(std::round(std::max(height * 0.5F - 70, 16.0F) * 32) / 32);
  const float width = ImGui::GetContentRegionAvail().x;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ui::kit::paint_icon(ui, ImVec2(at.x + width / 2 - 20, at.y), ImVec2(at.x + width / 2 + 20, at.y + 40), "files", 40,
                      files_hovering ? palette.accent : palette.text_weak);
  // The 40-point icon and 10 points below it.
  advance(50);
  const auto centred = [&](std::string_view text) {
    const float text_width = ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max((width - text_width) / 2, 0.0F));
    ui::kit::label(ui, text);
  };
  {
    const FontScope heading(ui, ui::kMediumFamily, 15);
    centred(ui::tr("Add the PDFs to combine"));
  }
  ui::kit::space_between(4);
  {
    const ui::kit::StyleColorGuard muted(ImGuiCol_Text, ImGui::GetColorU32(ImGuiCol_TextDisabled));
    centred(ui::tr("Drop PDFs or folders here, or choose them."));
  }
  ui::kit::space_between(12);
  combine_add_buttons(ui, palette, width, area);
}

// The centred row of the empty state's two buttons, in a row `width` wide.
void combine_add_buttons(ui::kit::Ui& ui, const ui::Palette& palette, float width, CombineArea& area) {
  const std::string files(ui::tr("Add files\u2026"));
  const std::string folder(ui::tr("Add folder\u2026"));
  const float row = ui::kit::text_pill_button_width(ui, files) + ui::kit::pill_button_width(ui, folder) + 8;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::round(std::max((width - row) * 0.5F, 0.0F) * 32) / 32);
  // The row is centred on the taller folder pill: the 28-point button stands one point lower.
  const float row_top = ImGui::GetCursorPosY();
  ImGui::SetCursorPosY(row_top + 1);
  if (ui::kit::text_pill_button(ui, files, true, palette, enabled_if(true, "combine_empty_files")).clicked) {
    area.pick_files_to_add();
  }
  ImGui::SameLine(0, 8);
  ImGui::SetCursorPosY(row_top);
  if (ui::kit::pill_button(ui, "folder", folder, false, palette, enabled_if(true, "combine_empty_folder")).clicked) {
    area.pick_combine_folder(false);
  }
}

// A cell's text in the accessibility tree: the table paints its cells itself.
void cell_node(ui::kit::Ui& ui, const std::string& text, const ui::kit::Bounds& bounds) {
  if (text.empty()) return;
  ui::kit::AccessNode node;
  node.id = ui.next_label_id();
  node.role = ui::kit::Role::Label;
  node.label = text;
  node.bounds = bounds;
  ui.registry().add(std::move(node));
}

// A row's handle: the grip that drags the row to another place in the list. The whole handle
// cell takes the drag; the grip, 12 by 18 points in its middle, lights up under the pointer and,
// while its row is dragged, follows the pointer.
bool drag_handle(ui::kit::Ui& ui, const ui::Palette& palette, const CombineEntry& entry, ImVec2 at, bool dragging) {
  ImGui::SetCursorScreenPos(at);
  const auto handle = ui::kit::area_button(ui, "combine-grip" + std::to_string(entry.id), ui::tr("Drag to reorder"),
                                           ImVec2(kCombineHandleWidth, kRowHeight), {.allow_overlap = true});
  ui::kit::hover_text(ui, handle, ui::tr("Drag to reorder"));
  const bool held = ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left);
  const ImVec2 centre(at.x + kCombineHandleWidth / 2, at.y + kRowHeight / 2);
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  const bool over_grip = handle.hovered && std::abs(pointer.x - centre.x) <= kGripWidth / 2 &&
                         std::abs(pointer.y - centre.y) <= kGripHeight / 2;
  const ImU32 colour = ui::kit::color(over_grip || dragging ? palette.text_secondary : palette.text_weak);
  draw_drag_grip(*ImGui::GetWindowDrawList(), centre, colour);
  if (held && ImGui::IsMousePosValid(&pointer)) {
    // Where the dragged row's grip is painted on the layer above everything, as a drag preview.
    draw_drag_grip(*ImGui::GetForegroundDrawList(), ImVec2(pointer.x + kGripPreviewX, pointer.y + kGripPreviewY),
                   colour);
  }
  return held;
}

// What every row of one frame shares: the rows' pages results and selected flags (the screen's
// context), the duplicate flags, and where the table, its first row and its columns stand.
struct CombineRowContext {
  const std::vector<PageSelection>& page_results;
  const std::vector<bool>& selected;
  const std::vector<bool>& duplicate;
  ImVec2 origin;
  float top = 0;
  float width = 0;
  const std::array<float, 5>& starts;
  const std::array<float, 5>& widths;
};

// The context menu of a row that needs a password: its one entry opens the unlock pop-up at
// `corner`, the row's bottom-left corner.
void combine_row_unlock_menu(ui::kit::Ui& ui, const ui::Palette& palette, std::size_t row, ImVec2 corner,
                             CombineScreenContext& context) {
  if (ui::kit::icon_menu_button(ui, "lock-open", ui::tr("Unlock\u2026"), palette).clicked) {
    context.action = Unlock{row, {corner.x, corner.y}};
    ImGui::CloseCurrentPopup();
  }
}

// Row `i` of the table: its handle, its five cells in the columns' order, its Pages field, its
// "Unlock…" link and menu, and the drop line of a dragged row over it. Its clicks, drags and
// page edits go into `context`; it tells whether the pointer is over it.
bool draw_combine_row(ui::kit::Ui& ui, std::size_t i, CombineEntry& entry, const CombineRowContext& rows,
                      CombineScreenContext& context, std::optional<std::size_t>& dragged) {
  bool over = false;
  const float y = rows.top + static_cast<float>(i) * kRowHeight;
  const ImVec2 origin = rows.origin;
  const float width = rows.width;
  const std::array<float, 5>& starts = rows.starts;
  const std::array<float, 5>& widths = rows.widths;
  const ui::Palette& palette = context.palette;
  ImDrawList& draw = *ImGui::GetWindowDrawList();
  const ImGuiIO& io = ImGui::GetIO();
  const bool selected = i < rows.selected.size() && rows.selected[i];
  ui::kit::TileOptions options;
  options.selected = selected;
  options.draggable = false;
  const auto row = ui::kit::tile(ui, "row" + std::to_string(entry.id), entry.name,
                                 {origin.x + kCombineHandleWidth, y, origin.x + width, y + kRowHeight}, options);
  // The row's Pages field and its "Unlock…" link lie on the row and take the pointer first.
  ImGui::SetItemAllowOverlap();
  // The rows follow the window's own colours: striped, the selection in the header colour.
  if (selected) {
    draw.AddRectFilled(ImVec2(origin.x, y), ImVec2(origin.x + width, y + kRowHeight),
                       ImGui::GetColorU32(ImGuiCol_Header), 4);
  } else if (i % 2 == 0) {
    draw.AddRectFilled(ImVec2(origin.x, y), ImVec2(origin.x + width, y + kRowHeight),
                       ImGui::GetColorU32(ImGuiCol_TableRowBgAlt));
  }
  if (row.clicked) {
    context.action = Click{
        i, {.alt = io.KeyAlt, .ctrl = io.KeyCtrl, .shift = io.KeyShift, .mac_cmd = io.KeySuper, .command = io.KeyCtrl}};
  }
  if (drag_handle(ui, palette, entry, ImVec2(origin.x, y), dragged.has_value()) && !dragged) dragged = i;
  if (io.MousePos.y >= y && io.MousePos.y < y + kRowHeight && io.MousePos.x >= origin.x) {
    over = true;
    // Where the dragged row will land: below a row it comes down to, above one it goes up to.
    if (dragged && *dragged != i) {
      const float edge = *dragged < i ? y + kRowHeight - 1 : y + 1;
      ImGui::GetForegroundDrawList()->AddLine(ImVec2(origin.x, edge), ImVec2(origin.x + width, edge),
                                              ui::kit::color(palette.accent), 2);
    }
  }
  const float text_y = y + (kRowHeight - ImGui::GetTextLineHeight()) / 2;
  // The Pages field and the "Unlock…" link stand centred in the row, like its texts.
  const float field_y = std::round(y + (kRowHeight - ImGui::GetFrameHeight()) / 2);
  const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
  // A row without a result of its own takes every page of its file.
  const PageSelection chosen = i < rows.page_results.size() ? rows.page_results[i] : PageSelection(entry.page_count);
  std::vector<std::string> errors;
  if (entry.problem) errors.push_back(*entry.problem);
  if (!chosen) errors.push_back(chosen.error());
  std::vector<std::string> warnings = entry.warnings;
  if (i < rows.duplicate.size() && rows.duplicate[i]) warnings.emplace_back(ui::tr("Added more than once"));
  const std::string count =
      entry.problem ? std::string("\u2014")
      : chosen      ? ui::fill_placeholders(ui::tr("{k} of {n}"),
                                            {{"k", std::to_string(*chosen)}, {"n", std::to_string(entry.page_count)}})
                    : ui::fill_placeholders(ui::tr("? of {n}"), {{"n", std::to_string(entry.page_count)}});
  const std::string cells[] = {
      display_order(entry.name), count, format_file_size(entry.document.size()),
      entry.modified ? modified_age_text(*entry.modified) : std::string("\u2014"),
      !errors.empty() ? errors.front() : (!warnings.empty() ? warnings.front() : std::string())};
  // A row that needs a password tells so with an "Unlock…" link in its Warnings cell, after
  // the cell's icon, while the cell tells anything at all.
  const std::string unlock_text(ui::tr("Unlock\u2026"));
  const bool unlock_link = entry.lock != CombineLock::None && !cells[kWarningsCell].empty();
  float unlock_x = 0;
  float unlock_end = 0;
  for (std::size_t c = 0; c < 5; ++c) {
    const bool red = (c == kWarningsCell && !errors.empty()) || (c == kPagesCell && !chosen);
    ImU32 ink = text;
    if (c == kPagesCell) ink = ui::kit::color(palette.text_weak);
    if (c == kSizeCell) ink = ui::kit::color(palette.text_secondary);
    if (c == kModifiedCell) ink = ui::kit::color(entry.modified ? palette.text_secondary : palette.text_weak);
    if (red) ink = kRed;
    const ImVec4 clip(origin.x + starts[c], y, origin.x + starts[c] + widths[c], y + kRowHeight);
    float text_x = clip.x + 4;
    if (c == kNameCell) {
      const ImVec2 icon(text_x, y + (kRowHeight - 16) / 2);
      ui::kit::paint_icon(ui, icon, ImVec2(icon.x + 16, icon.y + 16), "file-text", 16, palette.icon);
      text_x += 22;
    }
    // The count stands after the row's Pages field, inside the same column.
    if (c == kPagesCell) text_x += kPagesFieldWidth + 6;
    if (c == kWarningsCell && !cells[c].empty()) {
      // Errors under a red cross, warnings under an orange triangle.
      const ImVec2 icon(text_x, y + (kRowHeight - 15) / 2);
      ui::kit::paint_icon(ui, icon, ImVec2(icon.x + 15, icon.y + 15), errors.empty() ? "triangle-alert" : "circle-x",
                          15, errors.empty() ? kOrangeTint : kRedTint);
      text_x += 20;
      if (unlock_link) {
        unlock_x = text_x;
        unlock_end = unlock_x + ImGui::CalcTextSize(unlock_text.c_str()).x + 2 * ImGui::GetStyle().FramePadding.x;
        text_x = unlock_end + 6;
      }
    }
    cell_node(ui, cells[c], {text_x, clip.y, clip.z, clip.w});
    // The page count is small text beside the Pages field, centred in the row like the rest.
    std::optional<FontScope> small;
    if (c == kPagesCell) small.emplace(ui, ui::shell::kProportionalFamily, ui::theme_visuals(false).small_text_size);
    const float cell_y = c == kPagesCell ? y + (kRowHeight - ImGui::GetTextLineHeight()) / 2 : text_y;
    draw.AddText(nullptr, 0, ImVec2(text_x, cell_y), ink, cells[c].c_str(), nullptr, 0, &clip);
  }
  // The Warnings cell shows its first text; hovering it tells every error, then every warning.
  // Over the "Unlock…" link only the link's own hover text shows.
  const float warnings_x = origin.x + starts[kWarningsCell];
  const bool over_unlock = unlock_link && io.MousePos.x >= unlock_x && io.MousePos.x < unlock_end;
  if ((!errors.empty() || !warnings.empty()) && !over_unlock && io.MousePos.x >= warnings_x &&
      io.MousePos.x < warnings_x + widths[kWarningsCell]) {
    std::string all;
    for (const std::vector<std::string>* texts : {&errors, &warnings}) {
      for (const std::string& t : *texts) all += (all.empty() ? "" : "\n") + t;
    }
    ui::kit::hover_text(ui, row, all);
  }
  // The Modified cell tells the exact time on hover.
  const float modified_x = origin.x + starts[kModifiedCell];
  if (entry.modified && io.MousePos.x >= modified_x && io.MousePos.x < modified_x + widths[kModifiedCell]) {
    ui::kit::hover_text(ui, row, format_utc_minutes(*entry.modified));
  }
  // A name cut at the cell's end shows whole on hover.
  const float name_x = origin.x + starts[kNameCell];
  const float name_room = widths[kNameCell] - 26;
  if (io.MousePos.x >= name_x && io.MousePos.x < name_x + widths[kNameCell] &&
      ImGui::CalcTextSize(cells[kNameCell].c_str()).x > name_room) {
    ui::kit::hover_text(ui, row, cells[kNameCell]);
  }
  // A row that needs a password offers "Unlock…" from its context menu as well.
  if (entry.lock != CombineLock::None) {
    const std::string menu_id = "combine_row_menu" + std::to_string(entry.id);
    if (row.secondary_clicked) ui::kit::open_popup_menu(menu_id);
    const ui::kit::PopupMenuScope menu(ui, menu_id, entry.name);
    if (menu.open()) combine_row_unlock_menu(ui, palette, i, ImVec2(origin.x, y + kRowHeight), context);
  }
  ImGui::SetCursorScreenPos(ImVec2(origin.x + starts[kPagesCell] + 4, field_y));
  ui::kit::TextFieldOptions field;
  field.hint = ui::tr("All pages");
  field.width = kPagesFieldWidth;
  // A file that cannot be combined has no pages to choose.
  field.enabled = !entry.problem;
  // Two rows of one file keep fields of their own.
  const ui::kit::IdGuard row_scope(static_cast<int>(entry.id));
  const auto pages = ui::kit::text_field(ui, ui::fill_placeholders(ui::tr("Pages of {name}"), {{"name", entry.name}}),
                                         entry.pages_text, field);
  // A thin outline while the text reads, a thicker red one while it doesn't.
  draw.AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), chosen ? ui::kit::color(palette.border) : kRed, 4, 0,
               chosen ? 1.0F : 1.5F);
  // Focusing the field selects its row, as a click without modifiers would.
  if (ImGui::IsItemActivated()) {
    context.page_field_focused = true;
    context.action = Click{i, {}};
  }
  if (pages.changed) context.page_text_changed = true;
  ui::kit::hover_text(
      ui, pages,
      !chosen ? chosen.error()
              : ui::fill_placeholders(ui::tr("Pages of {name} to combine, e.g. 1-3, 6"), {{"name", entry.name}}));
  if (unlock_link) {
    ImGui::SetCursorScreenPos(ImVec2(unlock_x, field_y));
    // A link: the accent's text on no fill of its own.
    const ui::kit::StyleColorGuard ink(ImGuiCol_Text, ui::kit::color(palette.accent));
    const ui::kit::StyleColorGuard fill(ImGuiCol_Button, IM_COL32(0, 0, 0, 0));
    const auto unlock = ui::kit::button(ui, unlock_text, enabled_if(true, "unlock_row" + std::to_string(entry.id)));
    ui::kit::hover_text(ui, unlock,
                        entry.lock == CombineLock::PermissionsPassword
                            ? ui::tr("Enter the permissions password to allow combining")
                            : ui::tr("Enter the password that opens it"));
    if (unlock.clicked) {
      context.action = Unlock{i, {static_cast<float>(unlock.rect.x0), static_cast<float>(unlock.rect.y1) + 6}};
    }
  }
  return over;
}

// The body: the first `shown_rows` entries, one row each in list order; the rows the pointer is
// over, where a dragged row is dropped.
std::vector<std::size_t> combine_table_body(ui::kit::Ui& ui, CombineList& list, std::size_t shown_rows,
                                            const CombineRowContext& rows, CombineScreenContext& context,
                                            std::optional<std::size_t>& dragged) {
  std::vector<std::size_t> hovered_rows;
  for (std::size_t i = 0; i < shown_rows; ++i) {
    if (draw_combine_row(ui, i, list.entries()[i], rows, context, dragged)) hovered_rows.push_back(i);
  }
  return hovered_rows;
}

// The header row: a cell per column in the columns' order, the label of a dragged column and the
// column edges; a click sorts through the table's request, a move or reset through the screen's.
void combine_header_row(ui::kit::Ui& ui, CombineScreen& screen, CombineScreenContext& context, ImVec2 origin,
                        const std::array<float, 5>& widths, const std::array<float, 5>& starts) {
  const ui::Palette& palette = context.palette;
  std::optional<CombineHeaderAction> header;
  for (const CombineColumn column : screen.columns.order) {
    const auto index = static_cast<std::size_t>(column);
    const float x = origin.x + starts[index];
    combine_header_cell(ui, {x, origin.y, x + widths[index], origin.y + kHeaderHeight}, palette, column,
                        screen.list.sort(), header);
  }
  combine_dragged_column_label(ui, palette);
  if (header) {
    if (const auto* sort = std::get_if<header_action::Sort>(&*header)) {
      context.action = combine_action::Sort{sort->column};
    } else {
      context.column_action = *header;
    }
  }
  combine_column_edges(screen, widths, origin.x, origin.y, kHeaderHeight);
}

void combine_table(ui::kit::Ui& ui, CombineScreen& screen, CombineScreenContext& context) {
  CombineList& list = screen.list;
  std::optional<std::size_t>& dragged = screen.dragged_row;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const std::array<float, 5> widths = combine_column_widths(screen, ImGui::GetContentRegionAvail().x);
  const CombineColumnPlaces places =
      combine_column_places(screen.columns.order, widths, ImGui::GetStyle().ItemSpacing.x);
  const std::array<float, 5>& starts = places.starts;
  // Rows run the table's whole width, which the frame scrolls when it is wider.
  const float width = std::max(places.end, ImGui::GetContentRegionAvail().x);
  combine_header_row(ui, screen, context, origin, widths, starts);
  const float top = origin.y + kHeaderHeight + 4;
  // Rows with the same name and the same size are most likely one file added twice.
  std::vector<bool> duplicate(list.entries().size(), false);
  for (std::size_t i = 0; i < list.entries().size(); ++i) {
    for (std::size_t j = i + 1; j < list.entries().size(); ++j) {
      const CombineEntry& a = list.entries()[i];
      const CombineEntry& b = list.entries()[j];
      if (a.name == b.name && a.document.size() == b.document.size()) duplicate[i] = duplicate[j] = true;
    }
  }
  const CombineRowContext row_context{.page_results = context.page_results,
                                      .selected = context.selected,
                                      .duplicate = duplicate,
                                      .origin = origin,
                                      .top = top,
                                      .width = width,
                                      .starts = starts,
                                      .widths = widths};
  // The rows the frame began with: documents added from the toolbar's menu in this frame show
  // from the next one, when the frame's values count them too.
  const std::size_t shown_rows = std::min(list.entries().size(), context.row_count);
  const std::vector<std::size_t> hovered_rows = combine_table_body(ui, list, shown_rows, row_context, context, dragged);
  ImGui::SetCursorScreenPos(ImVec2(origin.x, top + static_cast<float>(shown_rows) * kRowHeight));
  // The table's extent, so that columns wider than the frame scroll sideways.
  ImGui::Dummy(ImVec2(places.end, 0));
  if (dragged && ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
    // Over the dragged row itself too: the list leaves a row dropped onto its own block alone.
    if (!hovered_rows.empty()) context.action = Move{*dragged, hovered_rows.front()};
    dragged.reset();
  }
}

// The frame the table, or its empty state, stands in.
void combine_table_area(ui::kit::Ui& ui, CombineArea& area, CombineScreen& screen, CombineScreenContext& context) {
  const ui::Palette& palette = context.palette;
  const bool files_hovering = context.files_hovering;
  // Room below for the summary row; the table never gets less than 120 points.
  const float height = std::max(ImGui::GetContentRegionAvail().y - 34, 120.0F);
  {
    std::optional<ui::kit::StyleVarGuard> padding(std::in_place, ImGuiStyleVar_WindowPadding, ImVec2(8, 6));
    std::optional<ui::kit::StyleVarGuard> rounding(std::in_place, ImGuiStyleVar_ChildRounding,
                                                   static_cast<float>(palette.corner));
    std::optional<ui::kit::StyleColorGuard> fill(std::in_place, ImGuiCol_ChildBg, ui::kit::color(palette.surface));
    // A frame without a border keeps its inner margin only when asked to.
    const ui::kit::ChildGuard frame("combine_table_frame", ImVec2(0, height), false,
                                    ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_AlwaysUseWindowPadding);
    // Only the frame itself takes these; popups opened inside keep their own look.
    fill.reset();
    rounding.reset();
    padding.reset();
    if (frame.visible()) {
      if (screen.list.entries().empty()) {
        combine_empty_state(ui, palette, files_hovering, area);
      } else {
        combine_table(ui, screen, context);
      }
    }
  }
  // While files are dragged over the window the frame says where they will go. The wider line
  // is centred on a pixel edge so that it stays two whole pixels.
  const float grow = files_hovering ? 0.5F : 0.0F;
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  ImGui::GetWindowDrawList()->AddRect(ImVec2(min.x - grow, min.y - grow), ImVec2(max.x + grow, max.y + grow),
                                      ui::kit::color(files_hovering ? palette.accent : palette.border),
                                      static_cast<float>(palette.corner), 0, files_hovering ? 2.0F : 1.0F);
}

// The Combine control at the current place, disabled with the blocker as its hover text while
// there is one; a click only asks, the screen combines once the frame is drawn.
void combine_button(ui::kit::Ui& ui, const ui::Palette& palette, const std::optional<std::string>& blocker,
                    bool& combine_requested) {
  const auto combine =
      ui::kit::pill_button(ui, "files", ui::tr("Combine"), true, palette, enabled_if(!blocker, "combine_run"));
  if (blocker) ui::kit::hover_text(ui, combine, *blocker);
  if (combine.clicked) combine_requested = true;
}

// The heading row: the title, and at the row's right end the Combine control.
void combine_heading_row(ui::kit::Ui& ui, const ui::Palette& palette, const std::optional<std::string>& blocker,
                         bool& combine_requested) {
  {
    const FontScope heading(ui, ui::kSemiboldFamily, 20);
    ui::kit::label(ui, ui::tr("Combine files"));
  }
  const float pill_width = ui::kit::pill_button_width(ui, ui::tr("Combine"));
  ImGui::SameLine(std::max(ImGui::GetWindowContentRegionMax().x - pill_width, 0.0F));
  combine_button(ui, palette, blocker, combine_requested);
}

// The keys the screen answers while no field holds the keyboard, the first that applies. Ctrl
// must be held exactly where a key names it; Alt and Shift count only where they are named.
std::optional<CombineTableAction> combine_key_request(bool any_selected) {
  const ImGuiIO& io = ImGui::GetIO();
  const bool command = io.KeyCtrl || io.KeySuper;
  const auto pressed = [](int key, bool repeat) { return ImGui::IsKeyPressed(key, repeat); };
  if (command && pressed(GLFW_KEY_A, false)) return combine_action::SelectAll{};
  if (command) return std::nullopt;
  if (io.KeyAlt && any_selected && pressed(GLFW_KEY_UP, true)) return combine_action::MoveUp{};
  if (io.KeyAlt && any_selected && pressed(GLFW_KEY_DOWN, true)) return combine_action::MoveDown{};
  if (any_selected && (pressed(GLFW_KEY_DELETE, false) || pressed(GLFW_KEY_BACKSPACE, false))) {
    return combine_action::Remove{};
  }
  if (pressed(GLFW_KEY_UP, true)) return Step{.down = false, .extend = io.KeyShift};
  if (pressed(GLFW_KEY_DOWN, true)) return Step{.down = true, .extend = io.KeyShift};
  return std::nullopt;
}

// In red, how many rows keep the list from being combined.
void attention_note(ui::kit::Ui& ui, std::size_t attention) {
  const ui::kit::StyleColorGuard red(ImGuiCol_Text, kRed);
  ui::kit::label(ui, attention == 1 ? std::string(ui::tr("1 file needs attention"))
                                    : ui::fill_placeholders(ui::tr("{n} files need attention"),
                                                            {{"n", std::to_string(attention)}}));
}

// The files, pages and size of the list, then the attention note when any row needs it.
void combine_summary(ui::kit::Ui& ui, const CombineList& list, ui::Rgba text_colour) {
  {
    const ui::kit::StyleColorGuard secondary(ImGuiCol_Text, ui::kit::to_color(text_colour));
    ui::kit::label(ui, combine_summary_text(list));
  }
  std::size_t attention = 0;
  for (const CombineEntry& e : list.entries()) attention += e.attention_rank() == 0 ? 1 : 0;
  if (attention > 0) attention_note(ui, attention);
}

// The pill that opens the list of open documents; with none open it is disabled and says so.
ui::kit::Response combine_add_open_documents_button(ui::kit::Ui& ui, const ui::Palette& palette, bool any_open) {
  const ui::kit::Response pill = ui::kit::pill_button(ui, "file-plus", ui::tr("Add open documents"), false, palette,
                                                      enabled_if(any_open, "combine_open_documents"));
  if (!any_open) ui::kit::hover_text(ui, pill, ui::tr("No documents are open"));
  return pill;
}

// The lock and the title, in the popup's own font rather than a title bar.
void unlock_dialog_heading(ui::kit::Ui& ui, const ui::Palette& palette, const std::string& title) {
  (void)ui::kit::icon(ui, ui::kit::icon_image("lock", 16, palette.icon));
  ImGui::SameLine();
  const FontScope heading(ui, ui::kSemiboldFamily, 14);
  ui::kit::label(ui, title);
}

// The password field, which takes the keyboard when the dialog opens and after a wrong password,
// and the eye that shows or hides what was typed.
void unlock_password_row(ui::kit::Ui& ui, const ui::Palette& palette, UnlockRequest& unlock, UnlockDialogFlags& flags) {
  ui::kit::TextFieldOptions field;
  field.hint = ui::tr("Password");
  field.width = 290;
  field.password = !unlock.show_password;
  field.request_focus = !unlock.focus_done;
  unlock.focus_done = true;
  const auto typed = ui::kit::text_field(ui, ui::tr("Password"), unlock.password, field);
  if (typed.changed) unlock.error.reset();
  // Enter submits like the Unlock button.
  if (ImGui::IsItemDeactivated() && ImGui::IsKeyPressed(GLFW_KEY_ENTER, false)) flags.unlock = true;
  ImGui::SameLine();
  const std::string eye(ui::tr(unlock.show_password ? "Hide password" : "Show password"));
  const auto toggle = ui::kit::icon_button(ui, eye, unlock.show_password ? "eye-off" : "eye", 26, false, palette);
  if (toggle.clicked) unlock.show_password = !unlock.show_password;
}

// The primary Unlock button, off while no password is typed.
ui::kit::RowButton unlock_button(const std::string& label, const UnlockRequest& unlock) {
  return {.label = label, .primary = true, .enabled = !unlock.password.empty()};
}

// Right to left: Unlock at the right edge and Cancel beside it.
void unlock_dialog_buttons(ui::kit::Ui& ui, const ui::Palette& palette, const UnlockRequest& unlock,
                           UnlockDialogFlags& flags) {
  const std::string unlock_label(ui::tr("Unlock"));
  const std::string cancel_label(ui::tr("Cancel"));
  const ui::kit::RowButton buttons[] = {unlock_button(unlock_label, unlock), {.label = cancel_label}};
  const int clicked = ui::kit::button_row(ui, buttons, kUnlockBodyWidth, palette);
  if (clicked == 0) flags.unlock = true;
  if (clicked == 1) flags.cancel = true;
}

void unlock_dialog_body(ui::kit::Ui& ui, const ui::Palette& palette, const UnlockDialogTexts& texts,
                        UnlockRequest& unlock, UnlockDialogFlags& flags) {
  unlock_dialog_heading(ui, palette, texts.title);
  ui::kit::space_between(4);
  {
    const ui::kit::StyleColorGuard secondary(ImGuiCol_Text, ui::kit::to_color(palette.text_secondary));
    ui::kit::label(ui, texts.instruction);
  }
  if (texts.two_or_more) {
    ui::kit::small_label(ui, ui::tr("The same password is tried on each file."), palette.text_weak);
  }
  ui::kit::space_between(8);
  unlock_password_row(ui, palette, unlock, flags);
  if (unlock.error) {
    const ui::kit::StyleColorGuard red(ImGuiCol_Text, kRed);
    ui::kit::label(ui, *unlock.error);
  }
  ui::kit::space_between(6);
  ui::kit::small_label(ui, ui::tr("The password is only used to read the file; it isn't saved."), palette.text_weak);
  ui::kit::space_between(8);
  unlock_dialog_buttons(ui, palette, unlock, flags);
}

}  // namespace

bool CombineArea::shown() const {
  return screen_.list.open && screen_.list.active && app_.active_tab() == nullptr;
}

bool CombineArea::combine_screen(ui::kit::Panels& panels) {
  if (screen_.list.open && app_.active_tab() != nullptr) screen_.list.active = false;
  if (!shown()) return false;
  CombineList& list = screen_.list;
  CombineScreenContext context;
  context.palette = app_.palette();
  context.files_hovering = app_.ui().context().files_hovered();
  context.row_count = list.entries().size();
  for (const CombineEntry& entry : list.entries()) context.page_results.push_back(entry.selected_pages());
  list.prune_selection();
  for (const CombineEntry& entry : list.entries()) {
    context.selected.push_back(list.selection().contains(entry.id));
    context.selected_count += context.selected.back() ? 1 : 0;
  }
  context.blocker = combine_blocker(list);
  // Keys are read before anything is drawn, so that a click in the same frame is the request
  // carried out; a focused Pages or password field keeps its keys. The open unlock popup holds
  // only the keys of its own fields: with the keyboard elsewhere the rows still answer them.
  if (context.row_count > 0 && !ImGui::GetIO().WantTextInput) {
    context.action = combine_key_request(context.selected_count > 0);
  }
  combine_screen_body(context, panels);
  // A Pages field that took the focus keeps the list as it was; its first change makes that one
  // undo step.
  if (context.page_field_focused) list.begin_edit();
  if (context.page_text_changed) list.end_edit();
  draw_unlock_popup();
  if (context.column_action) apply_header_action(*context.column_action);
  if (context.action) apply_combine_action(*context.action);
  if (context.history_command) (void)app_.run_command(*context.history_command);
  // The Combine control is off while something blocks combining; a request then is ignored.
  if (context.combine_requested && !context.blocker) start_combining();
  return true;
}

void CombineArea::combine_screen_body(CombineScreenContext& context, ui::kit::Panels& panels) {
  // The screen keeps 28 points clear at its sides and 20 above and below; the windows it opens
  // keep their own margins.
  const auto central = [&] {
    const ui::kit::StyleVarGuard margins(ImGuiStyleVar_WindowPadding, ImVec2(28, 20));
    return panels.central("combine");
  }();
  ui::kit::Ui& ui = app_.ui();
  combine_heading_row(ui, context.palette, context.blocker, context.combine_requested);
  {
    const ui::kit::StyleColorGuard muted(ImGuiCol_Text, ImGui::GetColorU32(ImGuiCol_TextDisabled));
    ui::kit::label(ui, ui::tr("Files are combined from top to bottom. Leave Pages empty to take every page."));
  }
  ui::kit::space_between(12);
  const ImVec2 toolbar_top = ImGui::GetCursorScreenPos();
  draw_add_pill(ui, context.palette, *this);
  ImGui::SameLine(0, 6);
  draw_open_documents_menu();
  CombineToolbar(ui, screen_.list, context);
  // The row is as high as its buttons whatever follows them, so the table under it never moves
  // when the selection count comes or goes: the row's line is ended, then the next one starts a
  // button height below its top.
  ImGui::NewLine();
  ImGui::SetCursorScreenPos(ImVec2(toolbar_top.x, toolbar_top.y + kToolbarHeight + ImGui::GetStyle().ItemSpacing.y));
  ui::kit::space_between(10);
  combine_table_area(ui, *this, screen_, context);
  if (context.row_count > 0) {
    ui::kit::space_between(8);
    combine_summary(ui, screen_.list, context.palette.text_secondary);
  }
}

void CombineArea::apply_combine_action(const CombineTableAction& action) {
  CombineList& list = screen_.list;
  const std::size_t rows = list.entries().size();
  std::visit(
      [&](const auto& r) {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, Click>) {
          if (r.row < rows) list.select_row(r.row, r.modifiers.shift, r.modifiers.command);
        } else if constexpr (std::is_same_v<R, combine_action::SelectAll>) {
          list.select_all();
        } else if constexpr (std::is_same_v<R, Step>) {
          list.move_cursor(r.down ? CursorStep::Down : CursorStep::Up, r.extend);
        } else if constexpr (std::is_same_v<R, combine_action::MoveUp>) {
          list.move_selected_up();
        } else if constexpr (std::is_same_v<R, combine_action::MoveDown>) {
          list.move_selected_down();
        } else if constexpr (std::is_same_v<R, combine_action::Remove>) {
          list.remove_selected();
        } else if constexpr (std::is_same_v<R, Move>) {
          list.move_rows(r.from, r.to);
        } else if constexpr (std::is_same_v<R, combine_action::Sort>) {
          list.sort_by_header(r.column);
        } else if constexpr (std::is_same_v<R, Unlock>) {
          open_unlock_popup(r.row, r.at[0], r.at[1]);
        }
      },
      action);
}

void CombineArea::apply_header_action(const CombineHeaderAction& action) {
  std::visit(
      [this](const auto& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_same_v<A, header_action::Move>) {
          screen_.columns.order = moved_columns(screen_.columns.order, a);
        } else if constexpr (std::is_same_v<A, header_action::Sort>) {
          screen_.list.sort_by_header(a.column);
        } else {
          screen_.columns = CombineColumns();
        }
      },
      action);
}

void CombineArea::draw_open_documents_menu() {
  const std::vector<std::uint64_t> documents = app_.tab_documents();
  std::vector<OpenDocumentEntry> entries;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    // A title in a right-to-left script is listed the way it reads.
    if (const engine::DocumentSession* session = app_.engine().find(documents[i])) {
      entries.push_back({i, display_order(session->display_title())});
    }
  }
  const std::string add(ui::tr("Add open documents"));
  const ui::kit::Response pill = combine_add_open_documents_button(app_.ui(), app_.palette(), !entries.empty());
  if (pill.clicked && !entries.empty()) ui::kit::open_popup_menu("open_documents_menu");
  // The menu hangs from the pill, wherever the pointer was when it opened.
  ImGui::SetNextWindowPos(ImVec2(static_cast<float>(pill.rect.x0), static_cast<float>(pill.rect.y1) + 4),
                          ImGuiCond_Appearing);
  const ui::kit::PopupMenuScope menu(app_.ui(), "open_documents_menu", add);
  if (menu.open()) OpenDocumentsMenu(entries);
}

void CombineArea::OpenDocumentsMenu(const std::vector<OpenDocumentEntry>& entries) {
  if (entries.size() >= 2 && ui::kit::menu_entry(app_.ui(), ui::tr("All open documents"))) {
    std::vector<std::size_t> tabs;
    for (const OpenDocumentEntry& entry : entries) tabs.push_back(entry.tab);
    add_open_documents_to_combine(tabs);
  }
  for (const OpenDocumentEntry& entry : entries) {
    const ui::kit::IdGuard id(static_cast<int>(entry.tab));
    if (ui::kit::menu_entry(app_.ui(), entry.title)) add_open_documents_to_combine({entry.tab});
  }
}

void CombineArea::draw_unlock_popup() {
  if (!screen_.list.unlock_request) return;
  UnlockRequest& unlock = *screen_.list.unlock_request;
  std::vector<const CombineEntry*> targets;
  for (const CombineEntry& e : screen_.list.entries()) {
    if (std::ranges::find(unlock.ids, e.id) != unlock.ids.end()) targets.push_back(&e);
  }
  const std::string title =
      targets.size() == 1 ? ui::fill_placeholders(ui::tr("Unlock {name}"), {{"name", targets.front()->name}})
                          : ui::fill_placeholders(ui::tr("Unlock {n} files"), {{"n", std::to_string(targets.size())}});
  const bool permissions_only =
      std::ranges::all_of(targets, [](const CombineEntry* e) { return e->lock == CombineLock::PermissionsPassword; });
  const std::string instruction(permissions_only ? ui::tr("Enter the permissions password to allow combining")
                                                 : ui::tr("Enter the password that opens it"));
  bool open = true;
  UnlockDialogFlags flags;
  ui::kit::Ui& ui = app_.ui();
  const ui::Palette& palette = app_.palette();
  {
    const ui::kit::StyleVarGuard padding(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    const ui::kit::StyleColorGuard clear(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 0));
    constexpr const char* kId = "combine_unlock";
    // It floats in front of the screen at the place the control that opened it gave; opened
    // near the window's edge it moves in, so that its buttons stay within reach.
    const ui::kit::AreaScope area(ui, kId, ui::kit::inside_window(kId, {unlock.position[0], unlock.position[1]}),
                                  ui::kit::Layer::Foreground);
    {
      // To assistive technology the popup is a dialog named by its title.
      ui::kit::AccessNode dialog;
      dialog.id = ImGui::GetID("unlock_dialog");
      dialog.role = ui::kit::Role::Dialog;
      dialog.label = title;
      const ImGuiWindow* area_window = ImGui::GetCurrentWindow();
      dialog.bounds = {area_window->Pos.x, area_window->Pos.y, area_window->Pos.x + area_window->Size.x,
                       area_window->Pos.y + area_window->Size.y};
      const ui::kit::ContainerScope named(ui, std::move(dialog));
      ui::kit::FrameStyle popup = ui::kit::popup_frame_style(ui::kit::color(palette.shadow));
      popup.inner_margin = 14;
      const ui::kit::FrameScope frame(ui, popup);
      unlock_dialog_body(ui, palette, {title, instruction, targets.size() >= 2}, unlock, flags);
    }
    // Escape, or a press anywhere outside the popup, closes it.
    const ImGuiWindow* window = ImGui::GetCurrentWindow();
    const ImRect box = window->Rect();
    const bool pressed_outside =
        (ImGui::IsMouseClicked(ImGuiMouseButton_Left) || ImGui::IsMouseClicked(ImGuiMouseButton_Right)) &&
        window->WasActive && !box.Contains(ImGui::GetIO().MousePos);
    if (pressed_outside || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) || flags.cancel) {
      open = false;
    }
  }
  // The attempt is made even when the popup is closing in the same frame.
  if (flags.unlock && !unlock.password.empty()) {
    if (unlock_combine_files(unlock.ids, unlock.password)) {
      open = false;
    } else {
      unlock.error = std::string(ui::tr("Wrong password"));
      unlock.focus_done = false;
    }
  }
  if (!open) screen_.list.unlock_request.reset();
}

}  // namespace quirelet::gui
