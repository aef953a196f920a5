#pragma once
// What the combine screen keeps between frames besides its list: the row being dragged and the
// columns as the user arranged them.
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "combine/combine_header.hpp"
#include "combine/combine_list.hpp"

namespace quirelet::gui {

// What the unlock dialog's body shows, worked out by the screen from the rows it targets.
struct UnlockDialogTexts {
  std::string title;
  std::string instruction;
  bool two_or_more = false;
};
// What the unlock dialog's body asks for in a frame.
struct UnlockDialogFlags {
  bool unlock = false;
  bool cancel = false;
};

// The table's columns as the user arranged them, kept with the settings record.
struct CombineColumns {
  // Left to right.
  CombineColumnOrder order = kDefaultColumnOrder;
  // By column, not by place, once the user has dragged an edge; none while the table follows
  // the window's width.
  std::optional<std::array<float, 5>> widths;
};

struct CombineScreen {
  CombineList list;
  std::optional<std::size_t> dragged_row;
  CombineColumns columns;
  // The column whose edge is being dragged, with its width when the drag began.
  std::optional<std::pair<CombineColumn, float>> resizing;

  // Closing the screen empties it; the columns as the user arranged them stay.
  void reset() {
    const CombineColumns kept = columns;
    *this = CombineScreen();
    columns = kept;
  }
};

// Why the rows can't be combined now, or none: fewer than two rows, or the first row that
// needs attention.
[[nodiscard]] std::optional<std::string> combine_blocker(const CombineList& list);
// "3 files · 12 pages · 1.5 MB".
[[nodiscard]] std::string combine_summary_text(const CombineList& list);
// The bookmark title of a row: its name without a final ".pdf" or ".PDF".
[[nodiscard]] std::string combine_title(const std::string& name);

}  // namespace quirelet::gui
