#pragma once
// Per-page and per-document lists that several tools add to their answers.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "quirelet/automation/json.hpp"
#include "quirelet/edit/page_images.hpp"
#include "quirelet/edit/text_lines.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/render/page_text.hpp"

namespace quirelet::automation {

// The summary of every open document, in the order they were opened.
[[nodiscard]] Json summarize_open_documents(const std::vector<engine::DocumentSession>& documents);
// Every page's label text, in page order, from the document's page entries.
[[nodiscard]] std::vector<std::string> collect_page_label_texts(std::span<const render::PageInfo> pages);
// Every page's displayed [width, height] in points, in page order.
[[nodiscard]] Json collect_page_display_sizes(const engine::DocumentSession& document);
// A box in PDF user space as [x0, y0, x1, y1] on the displayed page (points from its top-left),
// rounded to hundredths; always four items, a number that is not finite written as null.
[[nodiscard]] Json displayed_box(const render::PageGeometry& geometry, const std::array<double, 4>& box);

// The records of a page's text lines, paragraphs and placed pictures, numbered start + 1 on, with
// their boxes on the displayed page. The tools pass a start of 0, so the numbers are the 1-based
// positions that text_edit, image_edit and image_save take back.
[[nodiscard]] Json describe_text_lines(std::span<const edit::TextLine> lines, std::uint64_t start,
                                       const render::PageGeometry& geometry);
[[nodiscard]] Json describe_text_paragraphs(std::span<const edit::TextParagraph> paragraphs, std::uint64_t start,
                                            const render::PageGeometry& geometry);
[[nodiscard]] Json describe_page_images(std::span<const edit::ImagePlacement> placements, std::uint64_t start,
                                        const render::PageGeometry& geometry);

}  // namespace quirelet::automation
