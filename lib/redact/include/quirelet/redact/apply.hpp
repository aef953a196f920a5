#pragma once
// Applying redaction marks: the content under the marks is cut out of the pages for good, the
// annotations and form fields under them go, the overlays are drawn, a counting pass checks
// that nothing is left, and the next save is flagged as a full rewrite.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/redact/marks.hpp"
#include "quirelet/redact/redact_error.hpp"

namespace quirelet::redact {

// `pages`: 0-based indices whose marks are applied; none applies every mark. Changes the
// document in place; on error the caller must drop it.
[[nodiscard]] std::expected<void, RedactError> apply_redactions(cos::CosDocument& document,
                                                                const std::optional<std::vector<std::uint64_t>>& pages);

struct PageContents {
  cos::CosArray entries;                         // the /Contents items, unchanged
  std::vector<std::vector<std::uint8_t>> parts;  // decoded, one per entry
};
// The page's content entries and their decoded bytes; UnreadableContent with `page_index` + 1.
[[nodiscard]] std::expected<PageContents, RedactError> read_page_contents(const cos::CosDocument& document,
                                                                          const cos::CosDictionary& page,
                                                                          std::uint64_t page_index);

// Fills each mark's rectangles in its colour and lays out its overlay text, in one stream
// drawn on top of the page and marked as the redaction overlay.
[[nodiscard]] std::expected<void, RedactError> draw_redaction_overlay(cos::CosDocument& document,
                                                                      std::uint64_t page_index,
                                                                      std::span<const RedactionArea> marks);

// Fixed point with three decimals, trailing zeros and point dropped ("-0" stays).
[[nodiscard]] std::string format_overlay_number(double value);

}  // namespace quirelet::redact
