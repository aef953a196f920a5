#pragma once
// What the combine screen works out at the start of a frame and hands, by reference, to the parts
// it draws, with the slots those parts write; it lives for one frame.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "combine/combine_action.hpp"
#include "combine/combine_header.hpp"
#include "combine/combine_list.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {

struct CombineScreenContext {
  // Each row's `CombineEntry::selected_pages`, top to bottom.
  std::vector<PageSelection> page_results;
  std::vector<bool> selected;
  std::size_t selected_count = 0;
  std::size_t row_count = 0;
  // Why the rows cannot be combined now, translated and filled; none when they can.
  std::optional<std::string> blocker;
  bool files_hovering = false;
  // The frame's one request: a later write replaces an earlier one.
  std::optional<CombineTableAction> action;
  bool page_field_focused = false;
  bool page_text_changed = false;
  bool combine_requested = false;
  ui::Palette palette;
  // A header dragged onto another or the columns put back: the table's header draws and moves its
  // columns itself, so this is the column order's request, apart from the rows'.
  std::optional<CombineHeaderAction> column_action;
  // The toolbar's Undo or Redo ("edit.undo", "edit.redo"), run through the command path once the
  // frame is drawn: stepping the history while the rows are drawn would change them mid-frame.
  std::optional<std::string_view> history_command;
};

}  // namespace quirelet::gui
