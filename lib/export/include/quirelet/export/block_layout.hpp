#pragma once
// The export model laid out into headings, paragraphs, tables, images and page breaks in
// reading order: the flat block list every export writer prints.
#include <span>
#include <vector>

#include "quirelet/export/export_model.hpp"

namespace quirelet::export_ {

// The font size most of the document's text uses, bucketed to half points; 11 without text.
[[nodiscard]] double body_font_size(std::span<const ExportPage> pages);
// 0 for a body paragraph, 1 or 2 for a heading.
[[nodiscard]] std::uint8_t heading_level(const ExportTextRun& text, double body_size);

[[nodiscard]] std::vector<ExportBlock> layout_export_blocks(std::span<const ExportPage> pages);

}  // namespace quirelet::export_
