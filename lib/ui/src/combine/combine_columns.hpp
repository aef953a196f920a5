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
// The width of every column, by column: the user's when set, else the table's own.
[[nodiscard]] std::array<float, 5> combine_column_widths(const CombineScreen& screen);

// The draggable right edge of every column's header, the header row running from `left` at
// `top`, `height` high; a drag on one changes that column's width in `screen` (never below its
// minimum) and keeps it.
void combine_column_edges(CombineScreen& screen, float left, float top, float height);

// Six dots in two columns around `centre`.
void draw_drag_grip(ImDrawList& list, ImVec2 centre, ImU32 colour);

}  // namespace quirelet::gui
