#pragma once
// Per-page and per-document lists that several tools add to their answers.
#include <array>
#include <optional>

#include "quirelet/automation/json.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/render/page_text.hpp"

namespace quirelet::automation {

// The summary of every open document, in the order they were opened.
[[nodiscard]] Json summarize_open_documents(const std::vector<engine::DocumentSession>& documents);
// Every page's label text, in page order.
[[nodiscard]] Json collect_page_label_texts(const engine::DocumentSession& document);
// Every page's displayed [width, height] in points, in page order.
[[nodiscard]] Json collect_page_display_sizes(const engine::DocumentSession& document);
// A box in PDF user space as [x0, y0, x1, y1] on the displayed page (points from its top-left),
// rounded to hundredths; empty when the page's geometry is unknown.
[[nodiscard]] Json displayed_box(const std::optional<render::PageGeometry>& geometry, const std::array<double, 4>& box);

}  // namespace quirelet::automation
