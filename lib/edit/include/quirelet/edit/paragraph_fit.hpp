#pragma once
// Whether a paragraph's new text fits its box: a rewritten paragraph that needs more lines than
// its box holds runs on below it, over whatever stands there, and its caller is told so.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "quirelet/cos/document.hpp"
#include "quirelet/edit/edit_error.hpp"
#include "quirelet/edit/edit_paragraph.hpp"

namespace quirelet::edit {

// How many lines a rewritten paragraph takes and how many its box holds. The box holds as many
// baselines as fit its height at the new spacing, and never fewer than the paragraph's own words
// take in the new layout, so estimated widths alone never make a re-flow too tall.
struct ParagraphFit {
  std::size_t lines = 0;
  std::size_t room = 0;
};

// What `edit_paragraph` with the same arguments lays out, without changing the document; its
// errors are those of the edit.
[[nodiscard]] std::expected<ParagraphFit, EditError> paragraph_fit(const cos::CosDocument& document,
                                                                   std::uint64_t page_index,
                                                                   std::uint64_t paragraph_index,
                                                                   const std::optional<std::string>& text,
                                                                   const ParagraphChanges& changes);

// The warning for a fit whose lines exceed the room; none when the text fits.
[[nodiscard]] std::optional<std::string> paragraph_overflow_warning(const ParagraphFit& fit);

}  // namespace quirelet::edit
