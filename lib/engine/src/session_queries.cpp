/*
 * Answers questions about an open session from its parsed document and the inspection derived from
 * it, changing neither. The document is optional, so each method that reads it first tests for it
 * and otherwise gives an empty result or the display name. Failed reads of page boxes or
 * paragraphs end the same way, so a caller cannot tell them from a document that has none.
 */
#include <algorithm>
#include <array>
#include <string_view>

#include "quirelet/base/utf.hpp"
#include "quirelet/edit/text_lines.hpp"
#include "quirelet/engine/engine.hpp"
#include "quirelet/js/format_helpers.hpp"
#include "quirelet/organize/boxes.hpp"
#include "quirelet/organize/initial_view.hpp"

namespace quirelet::engine {
namespace {

// Full Unicode lower-casing, so a title in capitals of any script is compared as the
// placeholders are written.
std::string lower_case(std::string_view text) {
  std::string lower;
  lower.reserve(text.size());
  base::for_each_code_point(text, [&](char32_t c) { js::push_char_in_case(lower, c, -1); });
  return lower;
}

// Titles that browsers and converters leave behind when the document had none of its own.
bool placeholder_title(std::string_view title) {
  const std::string lower = lower_case(title);
  if (lower == "untitled") return true;
  bool spaced = false;
  // White space marks a title a person wrote: "about:blank" is a placeholder, while "Data: a
  // summary" is kept even though it starts with a scheme.
  base::for_each_code_point(lower, [&](char32_t c) { spaced = spaced || base::is_unicode_white_space(c); });
  if (spaced) return false;
  constexpr std::array<std::string_view, 3> schemes = {"about:", "blob:", "data:"};
  return std::ranges::any_of(schemes, [&](std::string_view scheme) { return lower.starts_with(scheme); });
}

}  // namespace

std::string DocumentSession::display_title() const {
  if (document && inspection.title && organize::display_doc_title_flag(*document)) {
    // Trimmed before the test, so that " Untitled " is still recognised. The view points into
    // `inspection.title`, hence the copy on return.
    const std::string_view trimmed = base::trim_unicode_white_space(*inspection.title);
    if (!placeholder_title(trimmed)) return std::string(trimmed);
  }
  return display_name;
}

std::vector<std::vector<std::uint8_t>> DocumentSession::file_ids() const {
  std::vector<std::vector<std::uint8_t>> ids;
  if (!document) return ids;
  const cos::CosObject* id = document->trailer().get("ID");
  const cos::CosArray* array = id != nullptr ? id->as_array() : nullptr;
  if (array == nullptr) return ids;
  for (const cos::CosObject& entry : *array) {
    // Entries that are not strings are skipped, so the result can be shorter than the array; the
    // bytes are passed on undecoded.
    if (const cos::CosString* text = entry.as_string()) ids.push_back(text->bytes);
  }
  return ids;
}

std::uint64_t DocumentSession::redaction_mark_count() const {
  // Counted from the inspection, so it is as current as the last derived state and needs no
  // document.
  return static_cast<std::uint64_t>(
      std::ranges::count_if(inspection.annotations, [](const auto& comment) { return comment.subtype == "Redact"; }));
}

std::vector<organize::PageBoxRects> DocumentSession::page_boxes() const {
  if (!document) return {};
  auto boxes = organize::read_page_boxes(*document);
  return boxes ? std::move(*boxes) : std::vector<organize::PageBoxRects>{};
}

std::vector<edit::TextParagraph> DocumentSession::page_paragraphs(std::uint64_t page) const {
  if (!document) return {};
  auto paragraphs = edit::list_page_paragraphs(*document, page);
  return paragraphs ? std::move(*paragraphs) : std::vector<edit::TextParagraph>{};
}

}  // namespace quirelet::engine
