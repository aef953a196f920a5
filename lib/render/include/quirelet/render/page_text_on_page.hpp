#pragma once
// A page's extracted text cut to the page as displayed. Readers show nothing that lies wholly
// off the page, such as the hidden steps of a slide's overlays parked thousands of points away;
// the plain text of a page leaves those out too.
#include <array>
#include <cstdint>
#include <optional>

#include "quirelet/render/page_text.hpp"
#include "quirelet/render/render_document.hpp"

namespace quirelet::render {

// The size in points of page `page` (from 0) as displayed, rotation applied; none for a page the
// document's current parse does not hold.
[[nodiscard]] std::optional<std::array<float, 2>> page_display_size(const RenderDocument& document, std::uint64_t page);

// The characters of `text` whose boxes reach the displayed page of `width` x `height` points
// (touching an edge counts), lines and word spaces kept. A box that is not a number on some side
// cannot be placed, so its character is kept.
[[nodiscard]] PageText text_on_page(const PageText& text, float width, float height);

}  // namespace quirelet::render
