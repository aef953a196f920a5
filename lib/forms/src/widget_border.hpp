#pragma once
// The frame every variable-text widget starts with: its /MK background and its /MK border
// drawn in the /BS width and style.
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::forms::detail {

struct BorderDrawing {
  std::string content;  // background and border operators; empty for neither
  double inset = 0;     // how far the border reaches into the box from each side
};

// "g", "rg" or "k" fill operator of an /MK colour array of one, three or four numbers.
[[nodiscard]] std::optional<std::string> mk_colour_operator(const cos::CosDocument& doc, const cos::CosDictionary* mk,
                                                            std::string_view key);
[[nodiscard]] BorderDrawing widget_border_and_background(const cos::CosDocument& doc, const cos::CosDictionary& widget,
                                                         double width, double height);
// The stroking form of a fill colour operator; "0 G" when the text is none.
[[nodiscard]] std::string stroke_color_from_fill(std::string_view fill);

}  // namespace quirelet::forms::detail
