/*
 * Lays out pairs of label and control as a table whose label columns take widths remembered in the
 * window's storage. The constructor sets the columns up, each `label` call fills one cell and
 * leaves the cursor in the control's cell, and the destructor ends the table. The free functions
 * align labels in tables that the caller has opened.
 */
#include "quirelet/ui/kit/label_grid.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "quirelet/ui/kit/widgets.hpp"

namespace quirelet::ui::kit {

LabelGrid::LabelGrid(Ui& ui, const char* id, const LabelGridStyle& style) : ui_(ui), style_(style) {
  // `label` takes a remainder by this count, so it must not be zero.
  style_.pairs = std::max<std::size_t>(style_.pairs, 1);
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(style_.column_gap / 2, style_.row_gap / 2));
  id_ = ImGui::GetID(id);
  open_ = ImGui::BeginTable(id, static_cast<int>(2 * style_.pairs), ImGuiTableFlags_SizingFixedFit);
  if (!open_) return;
  for (std::size_t pair = 0; pair < style_.pairs; ++pair) {
    // The widths the labels took in the frames before: a label's own width is known only once
    // it is measured, and the grid settles on the frame after a longer one first shows.
    ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed,
                            std::max(style_.least_label_width, widest(pair)));
    if (style_.pairs == 1 && style_.control_width <= 0) {
      ImGui::TableSetupColumn("control", ImGuiTableColumnFlags_WidthStretch);
    } else {
      ImGui::TableSetupColumn("control", ImGuiTableColumnFlags_WidthFixed, style_.control_width);
    }
  }
}

LabelGrid::~LabelGrid() {
  // The table is ended only if it began, but the padding was pushed in either case.
  if (open_) ImGui::EndTable();
  ImGui::PopStyleVar();
}

float& LabelGrid::widest(std::size_t column) const {
  // Each pair has its own slot after the grid's id, starting at zero.
  return *ImGui::GetStateStorage()->GetFloatRef(id_ + static_cast<ImGuiID>(column) + 1, 0.0F);
}

void LabelGrid::label(std::string_view text) {
  if (!open_) return;
  const std::size_t pair = next_pair_;
  // With two pairs the calls go 0, 1, 0, 1, and a new row starts before each 0.
  next_pair_ = (next_pair_ + 1) % style_.pairs;
  if (pair == 0) ImGui::TableNextRow();
  ImGui::TableNextColumn();
  // An empty label still uses up its cell, which keeps later ones in their columns.
  if (!text.empty()) {
    const std::string shown(text);
    // Whole points up, so rounding never leaves the last letter a hair too little room.
    const float width = std::ceil(ImGui::CalcTextSize(shown.c_str()).x) + 1;
    float& known = widest(pair);
    if (width > known) {
      known = width;
      ui_.context().request_repaint();
    }
    if (!style_.text_values) ImGui::AlignTextToFramePadding();
    (void)kit::label(ui_, text);
  }
  ImGui::TableNextColumn();
}

void align_text_within(float height) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // A height of 30 with a 14-point font lowers the text by 8; a line already taller keeps its
  // measures.
  window->DC.CurrLineSize.y = std::max(window->DC.CurrLineSize.y, height);
  window->DC.CurrLineTextBaseOffset = std::max(window->DC.CurrLineTextBaseOffset, (height - ImGui::GetFontSize()) / 2);
}

void control_row_label(Ui& ui, std::string_view text, float beside_height) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  if (!text.empty()) {
    if (beside_height > 0) {
      align_text_within(beside_height);
    } else {
      ImGui::AlignTextToFramePadding();
    }
    (void)kit::label(ui, text);
  }
  ImGui::TableNextColumn();
}

}  // namespace quirelet::ui::kit
