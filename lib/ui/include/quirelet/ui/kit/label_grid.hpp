#pragma once
// A grid of labels and the controls they name, as dialogs lay out their settings. Each label
// column is as wide as the widest label drawn in it (and at least a least width), so a label
// never breaks inside a word however long its translation is; the controls take the rest.
#include <imgui.h>

#include <cstddef>
#include <string_view>

#include "quirelet/ui/kit/ui.hpp"

namespace quirelet::ui::kit {

struct LabelGridStyle {
  // The label columns are never narrower than this.
  float least_label_width = 0;
  float column_gap = 12;
  float row_gap = 10;
  // Label-and-control pairs per row.
  std::size_t pairs = 1;
  // With several pairs, each control column's width; with one pair the control takes the rest.
  float control_width = 0;
  // The values are plain text lines rather than framed controls: a label then sits on its
  // value's line without a frame's padding, so the rows stand `row_gap` apart as read.
  bool text_values = false;
};

class LabelGrid {
 public:
  LabelGrid(Ui& ui, const char* id, const LabelGridStyle& style = {});
  ~LabelGrid();
  LabelGrid(const LabelGrid&) = delete;
  LabelGrid& operator=(const LabelGrid&) = delete;

  // The next pair: `text` (already translated; empty for none) in its label cell, starting a
  // new row after the row's last pair, and the cursor left in the control's cell.
  void label(std::string_view text);
  [[nodiscard]] bool open() const noexcept { return open_; }

 private:
  [[nodiscard]] float& widest(std::size_t column) const;

  Ui& ui_;
  LabelGridStyle style_;
  ImGuiID id_ = 0;
  std::size_t next_pair_ = 0;
  bool open_ = false;
};

// Starts a row of a two-column table: `text` (already translated; empty for none) in the first
// cell, set on the text line of the control beside it, and the cursor left in the second cell.
// A label drawn from the cell's top would sit a frame's padding above the words in its field.
// The control is a framed one (field, box, button) unless `beside_height` gives the height of
// a row whose words are centred in it, such as a round option's.
void control_row_label(Ui& ui, std::string_view text, float beside_height = 0);
// Sets the text that follows on the current line centred in a row `height` points high.
void align_text_within(float height);

}  // namespace quirelet::ui::kit
