#pragma once
// Choosing a push button's image from a picture file, as the button's own script asks for and
// as the field properties do.
#include <string>

#include "app/area_context.hpp"

namespace quirelet::gui {

// Asks for a picture file; the chosen one becomes the image of the button `field` in one step.
void pick_button_image(AreaContext& context, std::string field);

}  // namespace quirelet::gui
