#pragma once
// Small painting helpers of the home screen's lists and cards: palette colours for the toolkit,
// labels at a size, and single lines cut with an ellipsis to a width.
#include <imgui.h>

#include <string>
#include <string_view>

#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/shell/font_set.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {

[[nodiscard]] inline ImU32 colour(ui::Rgba c) {
  return IM_COL32(c.r, c.g, c.b, c.a);
}

// The body text size every other size is measured against.
inline constexpr float kBodySize = 13;

// A wrapped label (recorded for assistive technology) at `size` points in `tint`, in the font
// family `family`.
void sized_label(ui::kit::Ui& ui, std::string_view text, float size, ImU32 tint,
                 std::string_view family = ui::shell::kProportionalFamily);
// `text` as one line no wider than `width` at `size` points, cut with "…" where it would not fit.
[[nodiscard]] std::string fit_line(std::string_view text, float width, float size);
[[nodiscard]] float text_width(std::string_view text, float size);
// Paints one line with its left edge at x and its vertical centre at y.
void paint_line(ImDrawList* list, std::string_view text, float x, float centre_y, float size, ImU32 tint);

// `text` at the body size in `tint` as a link: it senses clicks (a button named by its text to
// assistive technology) and is underlined while the pointer is over it. True when clicked.
bool text_link(ui::kit::Ui& ui, std::string_view text, ImU32 tint);

}  // namespace quirelet::gui
