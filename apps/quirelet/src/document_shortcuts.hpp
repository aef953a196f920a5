#pragma once
// The keys of the document view, looked at once a frame for the active tab after the command
// shortcuts: turning the view, zoom steps and fits, the first and last page, page steps and
// leaving a text selection. Nothing is done while a text field has the keyboard.
#include <cstdint>

#include "document_tab.hpp"

namespace quirelet::gui {

void handle_document_shortcuts(DocumentTab& tab, std::uint64_t page_count);

}  // namespace quirelet::gui
