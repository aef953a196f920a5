#pragma once
// Choices among fixed options and numbers in a range, recorded like the other widgets: a radio
// button is a check box node toggled while its option is chosen; a number field is a text
// input node whose value is the number as shown.
#include <string>
#include <string_view>

#include "quirelet/ui/kit/response.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/kit/widgets.hpp"

namespace quirelet::ui::kit {

// Sets `chosen` to `option` when clicked; `changed` when that changed it.
Response radio_button(Ui& ui, std::string_view label, int& chosen, int option, const WidgetOptions& options = {});

struct NumberFieldOptions {
  double min = 0;
  double max = 0;
  std::string suffix;  // shown after the number, such as " DPI"
  bool enabled = true;
  float width = 0;  // points; 0 for the toolkit's default
};
// The toolkit's print format of a whole number followed by `suffix`, whose "%" signs stay signs.
[[nodiscard]] std::string number_field_format(std::string_view suffix);

// Dragged or typed (double-click or Ctrl+click); the value stays within [min, max].
Response number_field(Ui& ui, std::string_view name, double& value, const NumberFieldOptions& options);

}  // namespace quirelet::ui::kit
