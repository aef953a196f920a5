#pragma once
// Widgets whose look the caller paints: a clickable rectangle (list rows, thumbnails) and a
// square button with a short mark. Both record a Button node named by their label, so they can
// be found and clicked through the accessibility tree like any other button.
#include <imgui.h>

#include <string_view>

#include "quirelet/ui/kit/response.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/kit/widgets.hpp"

namespace quirelet::ui::kit {

// Takes `size` at the cursor and senses clicks, double clicks, secondary clicks and drags on it.
Response row_button(Ui& ui, std::string_view label, ImVec2 size, bool selected = false,
                    const WidgetOptions& options = {});

// A square button of `size` points with `mark` centred on it, filled while selected or hovered.
Response mark_button(Ui& ui, std::string_view label, std::string_view mark, float size, bool selected,
                     const WidgetOptions& options = {});

}  // namespace quirelet::ui::kit
