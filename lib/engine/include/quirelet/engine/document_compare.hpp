#pragma once
// Comparing two documents open in one engine, the old one first and the new one second: their
// words, the report file, difference marks on the new document, and where their pages look
// different. Nothing is kept between calls; every call compares afresh.
#include <cstdint>
#include <expected>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/compare/text_comparison.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/engine/engine_error.hpp"
#include "quirelet/render/render_document.hpp"

namespace quirelet::engine {

// Every page's words in reading order, in PDF user space of their page; a page whose text cannot
// be extracted gives none.
[[nodiscard]] std::vector<compare::DocumentWord> document_words(const DocumentSession& session);

// A synchronous render document over the session's current bytes and its reload password.
[[nodiscard]] render::RenderDocument open_session_render_document(const DocumentSession& session);

[[nodiscard]] std::expected<compare::TextComparison, EngineError> compare_session_texts(const Engine& engine,
                                                                                        std::uint64_t old_id,
                                                                                        std::uint64_t new_id);

// A new US Letter file titled "Compare Report" that holds the plain-text report.
[[nodiscard]] std::expected<base::SharedBytes, EngineError> create_compare_report(const Engine& engine,
                                                                                  std::uint64_t old_id,
                                                                                  std::uint64_t new_id);

// One comment per change on the new document, all in one undo step "Mark differences"; the
// number of comments added (0 applies nothing).
[[nodiscard]] std::expected<std::uint64_t, EngineError> mark_differences(Engine& engine, std::uint64_t old_id,
                                                                         std::uint64_t new_id);

// One area where page i of both documents is drawn differently, in PDF user space of the new
// document's page.
struct VisualDifference {
  std::uint64_t page = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Pages are compared pairwise up to the shorter document, drawn at `dpi` (18 to 150); a page
// that cannot be drawn on either side is left out.
[[nodiscard]] std::expected<std::vector<VisualDifference>, EngineError> compare_page_images(const Engine& engine,
                                                                                            std::uint64_t old_id,
                                                                                            std::uint64_t new_id,
                                                                                            float dpi);

}  // namespace quirelet::engine
