#pragma once
// Selecting text on the pages with the pointer (drag, double click for a word, triple click for
// a line, further clicks for the whole page, Shift-click to extend) and painting the selection
// and the find hits over the page images.
#include <imgui.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "page_view/page_paint.hpp"
#include "page_view/view_state.hpp"
#include "quirelet/render/page_text.hpp"

namespace quirelet::gui {

// The selection that `count` quick clicks on character `index` make: the word for 2, the line
// for 3, every character of the page for 4 and more; none when there is no word there.
[[nodiscard]] std::optional<TextSelection> select_by_clicks(const render::PageText& text, std::uint64_t page,
                                                            std::size_t index, std::uint32_t count);

// The selected characters as plain text; none without a selection on a page with text.
[[nodiscard]] std::optional<std::string> selection_text(const PageViewState& view);

// True when a display-space point lies on or inside one of the characters' boxes.
[[nodiscard]] bool point_over_text(const render::PageText& text, std::array<float, 2> point);

void paint_text_marks(ImDrawList& list, const PageViewState& view, std::uint64_t page, const PagePlacement& placement);

// Whether a third and further quick click selects the line and the page, or counts as a single
// click: only the plain tool selects by them, since the mark tools act on a word's double click.
enum class ClickRuns : std::uint8_t { SelectLines, AsSingleClicks };

// The pointer's part in selecting text this frame, over the pages drawn.
void handle_text_pointer(PageViewState& view, std::span<const std::pair<std::uint64_t, PagePlacement>> pages,
                         double now, ClickRuns runs);

}  // namespace quirelet::gui
