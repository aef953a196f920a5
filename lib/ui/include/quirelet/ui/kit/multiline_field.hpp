#pragma once
// A multi-line text field that shows a set number of lines: the plain multi-line text field
// takes the toolkit's own height of eight lines, too tall for a short description.
#include <string>
#include <string_view>

#include "quirelet/ui/kit/widgets.hpp"

namespace quirelet::ui::kit {

// As text_field with `options.multiline` set, `lines` lines high (at least one).
Response multiline_field(Ui& ui, std::string_view name, std::string& text, TextFieldOptions options, int lines);

}  // namespace quirelet::ui::kit
