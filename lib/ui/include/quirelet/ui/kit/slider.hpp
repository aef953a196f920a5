#pragma once
// A slider over a range of decimals: dragged with the pointer, typed after an accessibility
// click (as a click with Ctrl does), and reported with its shown value.
#include <string_view>

#include "quirelet/ui/kit/response.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/kit/widgets.hpp"

namespace quirelet::ui::kit {

// `value` stays in `low` … `high`; `format` (printf style) shows it, suffix included, for
// instance "%.0f%%". `changed` is set when the value moved. `name` is its accessible name.
Response slider(Ui& ui, std::string_view name, double& value, double low, double high, const char* format, float width,
                const WidgetOptions& options = {});

}  // namespace quirelet::ui::kit
