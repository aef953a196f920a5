#pragma once
// Form fields suggested for flat pages, and the edit that adds them: each page's extracted text
// and painted line art go to the forms library's detector, page by page, with the names already
// taken growing as pages are scanned.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

#include "quirelet/engine/edit_payloads.hpp"
#include "quirelet/engine/engine_error.hpp"

namespace quirelet::engine {

class Engine;

struct DetectedField {
  std::uint64_t page = 0;
  std::string name;
  PdfRect rect;
  bool check_box = false;  // false: a text box
};

// The suggestions on `pages` (empty: every page; indices past the last page are dropped),
// without changing the document. A document id that is not open gives none.
[[nodiscard]] std::vector<DetectedField> detect_fields_on_pages(const Engine& engine, std::uint64_t id,
                                                                std::span<const std::uint64_t> pages);

// Adds every suggestion as a field in one undo step "Detect form fields" (text boxes taller than
// 30 points are multi-line) and returns their names; with none, nothing changes.
[[nodiscard]] std::expected<std::vector<std::string>, EngineError> detect_form_fields_edit(
    Engine& engine, std::uint64_t id, std::span<const std::uint64_t> pages);

}  // namespace quirelet::engine
