#pragma once
// Per-page and per-document lists that several tools add to their answers.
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

}  // namespace quirelet::automation
