#pragma once
// One header cell of the combine table: its title and sort arrow, a click that sorts, a drag that
// moves the column onto another header, and a context menu that puts the columns back. The cell
// keeps nothing; it hands the table at most one action per frame.
#include <array>
#include <optional>
#include <variant>

#include "combine/combine_list.hpp"
#include "combine/combine_order.hpp"
#include "quirelet/ui/kit/access.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {

// What a header cell asks the table to do.
namespace header_action {
struct Move {
  CombineColumn column;
  CombineColumn target;
  // Right after `target`, else right before it.
  bool after = false;
  friend bool operator==(const Move&, const Move&) = default;
};
struct Sort {
  CombineColumn column;
  friend bool operator==(const Sort&, const Sort&) = default;
};
struct ResetColumns {
  friend bool operator==(const ResetColumns&, const ResetColumns&) = default;
};
}  // namespace header_action
using CombineHeaderAction = std::variant<header_action::Move, header_action::Sort, header_action::ResetColumns>;

using CombineColumnOrder = std::array<CombineColumn, 5>;
inline constexpr CombineColumnOrder kDefaultColumnOrder = {
    CombineColumn::Name, CombineColumn::Pages, CombineColumn::Size, CombineColumn::Modified, CombineColumn::Warnings};

// The order after `move`: the column taken out and put back beside its target.
[[nodiscard]] CombineColumnOrder moved_columns(const CombineColumnOrder& order, const header_action::Move& move);

// The accessible name of a header: the title, and ", sorted ascending" or ", sorted descending"
// on the sorted column (translated).
[[nodiscard]] std::string combine_header_label(CombineColumn column, const std::optional<CombineSort>& sort);

// While a header is being dragged: its title in a small outlined box beside the pointer.
void combine_dragged_column_label(ui::kit::Ui& ui, const ui::Palette& palette);

// Draws the header of `column` in `cell` and writes its action, if any, into `slot`.
void combine_header_cell(ui::kit::Ui& ui, const ui::kit::Bounds& cell, const ui::Palette& palette, CombineColumn column,
                         const std::optional<CombineSort>& sort, std::optional<CombineHeaderAction>& slot);

}  // namespace quirelet::gui
