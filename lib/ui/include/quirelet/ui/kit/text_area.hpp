#pragma once
// A multi-line text field of a given size, for text typed over something drawn: as many rows
// as the text has lines, no frame padding, so that the text sits where the page drew it.
#include <string>
#include <string_view>

#include "quirelet/ui/kit/response.hpp"
#include "quirelet/ui/kit/ui.hpp"

namespace quirelet::ui::kit {

struct TextAreaOptions {
  float width = 0;  // points
  bool request_focus = false;
};

// `name` is the field's accessible name; it is not drawn.
Response text_area(Ui& ui, std::string_view name, std::string& text, const TextAreaOptions& options = {});

}  // namespace quirelet::ui::kit
