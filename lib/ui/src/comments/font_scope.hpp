#pragma once
// The screens name the kit's font scope without its namespace.
#include "quirelet/ui/kit/font_scope.hpp"

namespace quirelet::gui {

using FontScope = ui::kit::FontScope;

}  // namespace quirelet::gui
