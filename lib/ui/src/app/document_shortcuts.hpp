#pragma once
// The keys of the document view (`DocumentTab::handle_shortcuts`), looked at once a frame for the
// active tab after the command shortcuts: turning the view, zoom steps and fits, going back and
// forward through the pages shown, the first and last page, page steps, scrolling and leaving a
// text selection. Nothing is done while a text field has the keyboard. While the page organizer
// covers the view the zoom keys size its page images and the rest of the keys are the organizer's.
#include <cstdint>

#include "app/document_tab.hpp"
#include "page_dialogs/organizer_state.hpp"

namespace quirelet::gui {

// Ctrl+A: every page while the organizer's grid (`grid`) is shown, with the current page as the
// anchor; otherwise every character of the current page's text, when that text is at hand.
// True when something is selected now.
bool select_all_on_tab(DocumentTab& tab, std::uint64_t page_count, OrganizerTab* grid);

}  // namespace quirelet::gui
