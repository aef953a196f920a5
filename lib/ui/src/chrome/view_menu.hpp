#pragma once
// The pieces of the View menu that other menus share: the entry with a shortcut text and the
// page display section (layout and cover page), which the zoom menu shows as well.
#include <optional>
#include <string_view>

#include "app/document_tab.hpp"
#include "quirelet/ui/kit/response.hpp"
#include "quirelet/ui/kit/ui.hpp"
#include "quirelet/ui/theme/palette.hpp"

namespace quirelet::gui {

// A menu entry with `shortcut` right-aligned beside the translated label; the text binds no key.
ui::kit::Response menu_item(ui::kit::Ui& ui, std::string_view label, std::string_view shortcut, bool enabled = true);

// The "Page display" heading, the three layouts and the cover page check box. Returns the
// command a choice runs, closing the menu it lies in; the tab itself is left unchanged.
std::optional<std::string_view> page_display_section(ui::kit::Ui& ui, const DocumentTab& tab, ui::Rgba heading);

}  // namespace quirelet::gui
