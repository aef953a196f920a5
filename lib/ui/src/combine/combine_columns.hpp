#pragma once
// The widths of the combine table's columns: the ones the user dragged, or the table's own; the
// edges between the headers that change them; and the grip of each row's handle column.
#include <imgui.h>

#include <array>

#include "combine/combine_screen.hpp"

namespace quirelet::gui {

// The handle column before the data columns holds each row's drag grip.
inline constexpr float kCombineHandleWidth = 18;

// The narrowest a column may be dragged.
[[nodiscard]] float combine_column_minimum(CombineColumn column) noexcept;
// The table's own widths, by column, for a table area `available` points wide whose columns
// stand `spacing` apart: Name and Warnings follow the width, the others keep theirs.
[[nodiscard]] std::array<float, 5> combine_default_widths(float available, float spacing) noexcept;
// The width of every column, by column: the user's when set, else the table's own for a table
// area `available` points wide.
[[nodiscard]] std::array<float, 5> combine_column_widths(const CombineScreen& screen, float available);

// Where each column starts, right of the table's left edge, by column, and where the table
// ends: the handle column first, then the columns in `order`, each followed by `spacing`.
struct CombineColumnPlaces {
  std::array<float, 5> starts{};
  float end = 0;
};
[[nodiscard]] CombineColumnPlaces combine_column_places(const CombineColumnOrder& order,
                                                        const std::array<float, 5>& widths, float spacing) noexcept;

// The draggable right edge of every column's header, in the gap after it: the columns `shown`
// as wide as given, the table's left edge at `left` and the header row at `top`, `height` high;
// a drag on one changes that column's width in `screen` (never below its minimum) and keeps all
// five.
void combine_column_edges(CombineScreen& screen, const std::array<float, 5>& shown, float left, float top,
                          float height);

// Six dots in two columns around `centre`.
void draw_drag_grip(ImDrawList& list, ImVec2 centre, ImU32 colour);

}  // namespace quirelet::gui
