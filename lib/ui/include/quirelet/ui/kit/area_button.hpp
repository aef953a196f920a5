#pragma once
// Clickable areas whose look the caller paints (list rows, tiles, small icon squares), and
// buttons whose accessible name differs from the text they show.
#include <imgui.h>

#include <string_view>

#include "quirelet/ui/kit/response.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/kit/widgets.hpp"

namespace quirelet::ui::kit {

struct AreaOptions {
  bool enabled = true;
  // Later items drawn over this one (a remove button on a row) take the pointer first.
  bool allow_overlap = false;
};

// An invisible area of `size` points at the cursor that senses clicks; to assistive technology
// it is a button named `name`. `id` keeps the toolkit identity stable while labels repeat.
Response area_button(Ui& ui, std::string_view id, std::string_view name, ImVec2 size, const AreaOptions& options = {});

// A standard button showing `text` whose accessible name is `name`.
Response named_button(Ui& ui, std::string_view text, std::string_view name, const WidgetOptions& options = {});

}  // namespace quirelet::ui::kit
