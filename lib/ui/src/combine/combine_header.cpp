/*
 * Draws one header cell of the combine table and turns mouse input on it into at most one request:
 * move, sort or reset. The dragged column travels in ImGui's own drag payload, so cells drawn one
 * after another see the same drag without sharing any state here. The cell where the drag began
 * sets the payload; the cell under the pointer reads it, marks the landing edge and, on release,
 * writes the move into the caller's slot. Nothing here reorders the table itself: `moved_columns`
 * only computes the order that a move leads to.
 */
#include "combine/combine_header.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <string>
#include <vector>

#include "quirelet/ui/kit/custom_widget.hpp"
#include "quirelet/ui/kit/icons.hpp"
#include "quirelet/ui/kit/popup_menu.hpp"
#include "quirelet/ui/kit/widgets.hpp"
#include "quirelet/ui/text/lookup.hpp"
#include "quirelet/ui/theme/font_names.hpp"

namespace quirelet::gui {
namespace {

using ui::kit::color;

constexpr const char* kPayload = "combine_column";
constexpr float kTitleSize = 12.5F;
constexpr float kArrow = 12;

// The column a header drag carries, while one is under way.
std::optional<CombineColumn> dragged_column() {
  // ImGui has one payload for all drags, so the type and size are checked before its bytes are
  // read as a column.
  const ImGuiPayload* payload = ImGui::GetDragDropPayload();
  if (payload == nullptr || !payload->IsDataType(kPayload) || payload->DataSize != sizeof(CombineColumn)) {
    return std::nullopt;
  }
  return *static_cast<const CombineColumn*>(payload->Data);
}

// A header cell's context menu: its one entry puts the columns back as they first were.
void reset_columns_menu(ui::kit::Ui& ui, std::optional<CombineHeaderAction>& action) {
  if (ui::kit::menu_entry(ui, ui::tr("Reset columns"))) action = header_action::ResetColumns{};
}

}  // namespace

// Moving Name after Size in Name, Pages, Size, Modified, Warnings first leaves Pages, Size,
// Modified, Warnings; `at` then steps past Size, giving Pages, Size, Name, Modified, Warnings. A
// target that is not in the order leaves it unchanged.
CombineColumnOrder moved_columns(const CombineColumnOrder& order, const header_action::Move& move) {
  if (move.column == move.target) return order;
  std::vector<CombineColumn> rest;
  for (const CombineColumn c : order) {
    if (c != move.column) rest.push_back(c);
  }
  auto at = std::ranges::find(rest, move.target);
  if (at == rest.end()) return order;
  if (move.after) ++at;
  rest.insert(at, move.column);
  // One column came out and one went back, so the copy fills the array exactly; this relies on
  // `order` holding the moved column once.
  CombineColumnOrder moved{};
  std::ranges::copy(rest, moved.begin());
  return moved;
}

std::string combine_header_label(CombineColumn column, const std::optional<CombineSort>& sort) {
  std::string label = title(column);
  if (sort && sort->column == column) {
    label += ", ";
    label += ui::tr(sort->ascending ? "sorted ascending" : "sorted descending");
  }
  return label;
}

void combine_dragged_column_label(ui::kit::Ui& ui, const ui::Palette& palette) {
  const std::optional<CombineColumn> dragged = dragged_column();
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  if (!dragged || !ImGui::IsMousePosValid(&pointer)) return;
  const std::string dragged_title = title(*dragged);
  ImFont* face = ui.context().font(ui::kMediumFamily, kTitleSize);
  if (face == nullptr) face = ImGui::GetFont();
  const ImVec2 text = face->CalcTextSizeA(kTitleSize, FLT_MAX, 0, dragged_title.c_str());
  const ImVec2 min(pointer.x + 10, pointer.y + 8);
  // The padding is 8 on each side and 4 above and below, so a title 60 wide gets a box 76 wide.
  const ImVec2 max(min.x + text.x + 16, min.y + text.y + 8);
  // Above every window, as the toolkit's hover texts are, so the label never hides under the rows.
  ImDrawList& layer = *ImGui::GetForegroundDrawList();
  layer.AddRectFilled(min, max, color(palette.surface), 4);
  layer.AddRect(min, max, color(palette.accent), 4, 0, 1);
  layer.AddText(face, kTitleSize, ImVec2(min.x + 8, min.y + 4), color(palette.text), dragged_title.c_str());
}

void combine_header_cell(ui::kit::Ui& ui, const ui::kit::Bounds& cell, const ui::Palette& palette, CombineColumn column,
                         const std::optional<CombineSort>& sort, std::optional<CombineHeaderAction>& slot) {
  const std::string shown_title = title(column);
  const bool sorted = sort && sort->column == column;
  const ImVec2 min(static_cast<float>(cell.x0), static_cast<float>(cell.y0));
  const ImVec2 max(static_cast<float>(cell.x1), static_cast<float>(cell.y1));
  const std::string label = combine_header_label(column, sort);
  // The id comes from the column's number, not its title or place, so it stays the same when the
  // column moves or the language changes.
  const std::string id = "combine_header_" + std::to_string(static_cast<int>(column));
  const ui::kit::Response r =
      ui::kit::custom_widget(ui, {.id = id, .size = {max.x - min.x, max.y - min.y}, .label = label, .at = min});
  // This call and the drag source below act on the last submitted item, so no other item may come
  // between them and the widget.
  const bool held = ImGui::IsItemActive();
  if (ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoPreviewTooltip)) {
    // ImGui copies the bytes, so the address of a parameter will do. Its own preview is off
    // because `combine_dragged_column_label` draws one.
    ImGui::SetDragDropPayload(kPayload, &column, sizeof column);
    ImGui::EndDragDropSource();
  }
  // Read after the source block, so the frame that starts a drag already shows it.
  const std::optional<CombineColumn> dragged = dragged_column();

  ImDrawList& list = *ImGui::GetWindowDrawList();
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  const bool known = ImGui::IsMousePosValid(&pointer);
  // Tested by hand because ImGui does not report other items as hovered while the dragged one is
  // active. The right and bottom edges are left out, so a pointer on a shared edge belongs to one
  // cell.
  const bool inside = known && pointer.x >= min.x && pointer.x < max.x && pointer.y >= min.y && pointer.y < max.y;
  if (dragged == column || held) {
    list.AddRectFilled(min, max, color(palette.pressed), 4);
  } else if (inside) {
    list.AddRectFilled(min, max, color(palette.hover), 4);
  }

  ImFont* face = ui.context().font(ui::kMediumFamily, kTitleSize);
  if (face == nullptr) face = ImGui::GetFont();
  const float middle = (min.y + max.y) / 2;
  const ImVec2 text_size = face->CalcTextSizeA(kTitleSize, FLT_MAX, 0, shown_title.c_str());
  list.AddText(face, kTitleSize, ImVec2(min.x + 4, middle - text_size.y / 2),
               color(sorted ? palette.text : palette.text_secondary), shown_title.c_str());
  if (sorted) {
    // The title starts 4 in, so a title 60 wide ends at 64; the arrow's centre is at 74 and its
    // left edge at 68, a gap of 4.
    const float centre = min.x + 14 + text_size.x;
    ui::kit::paint_icon(ui, ImVec2(centre - kArrow / 2, middle - kArrow / 2),
                        ImVec2(centre + kArrow / 2, middle + kArrow / 2),
                        sort->ascending ? "chevron-up" : "chevron-down", kArrow, palette.text);
  }

  std::optional<CombineHeaderAction> action;
  // In a cell from 100 to 200, a pointer at 160 means after this column and one at 150 still means
  // before it. The line drawn below and the move use this same value, so the column lands where
  // the line showed.
  const bool right_half = known && pointer.x > (min.x + max.x) / 2;
  if (inside && dragged && *dragged != column) {
    const float x = right_half ? max.x : min.x;
    // The line is centred on the cell's edge, so half its width falls outside; the wider clip, not
    // cut down to the current one, keeps it whole.
    list.PushClipRect(ImVec2(min.x - 3, min.y - 3), ImVec2(max.x + 3, max.y + 3), false);
    list.AddLine(ImVec2(x, min.y), ImVec2(x, max.y), color(palette.accent), 2.5F);
    list.PopClipRect();
  }
  bool dropped_on_itself = false;
  if (inside && dragged && std::ranges::any_of(std::array{0, 1, 2}, [](int b) { return ImGui::IsMouseReleased(b); })) {
    // Ends the drag at once, so cells drawn later in this frame find no payload and cannot claim
    // the same drop.
    ImGui::ClearDragDrop();
    if (*dragged != column) {
      action = header_action::Move{*dragged, column, right_half};
    } else {
      dropped_on_itself = true;
    }
  }
  if (inside) {
    ui.context().set_cursor(dragged == column ? ui::shell::CursorShape::Grabbing
                                              : ui::shell::CursorShape::PointingHand);
  }
  ui::kit::hover_text(ui, r, ui::tr("Click to sort, drag to move the column. Drag its edge to resize it."));

  const std::string menu_id = id + "_menu";
  if (r.secondary_clicked) ui::kit::open_popup_menu(menu_id);
  {
    const ui::kit::PopupMenuScope menu(ui, menu_id, shown_title);
    if (menu.open()) reset_columns_menu(ui, action);
  }
  // Letting a header go over itself ends its drag and sorts nothing.
  if (r.clicked && !dropped_on_itself) action = header_action::Sort{column};
  // Written only when there is an action, so a cell with nothing to ask keeps the request an
  // earlier cell left in the slot.
  if (action) slot = action;
}

}  // namespace quirelet::gui
