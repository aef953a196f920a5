#pragma once
// A multi-line field for program text: a given number of rows high, drawn in the font the caller
// pushed, with a hint shown while it is empty and not being typed in.
#include <imgui.h>

#include <string>
#include <string_view>

#include "quirelet/ui/kit/response.hpp"
#include "quirelet/ui/kit/ui.hpp"

namespace quirelet::ui::kit {

struct CodeFieldOptions {
  float width = 0;  // points; 0 for the available width
  int rows = 4;
  std::string hint;
  ImU32 hint_color = 0;
  // Takes the keys this frame, as a click would.
  bool request_focus = false;
};

// `name` is the field's accessible name; it is not drawn. `changed` as for text fields;
// `has_focus` while it takes the keys.
Response code_field(Ui& ui, std::string_view name, std::string& text, const CodeFieldOptions& options = {});

}  // namespace quirelet::ui::kit
