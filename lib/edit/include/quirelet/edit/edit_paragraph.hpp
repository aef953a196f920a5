#pragma once
// One paragraph of a page drawn again: its text-showing operations (and those of text drawn over
// its lines) leave the content, and one block that shows the whole paragraph, re-flowed and
// restyled as asked, takes their place; every other byte of the content stays as it was.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "quirelet/content/content.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/edit/content_edits.hpp"
#include "quirelet/edit/edit_error.hpp"
#include "quirelet/edit/paragraph_layout.hpp"
#include "quirelet/edit/text_analysis.hpp"
#include "quirelet/fonts/standard_fonts.hpp"

namespace quirelet::edit {

struct FontChoice {
  fonts::FontFamilyClass family = fonts::FontFamilyClass::Sans;
  bool bold = false;
  bool italic = false;
  bool operator==(const FontChoice&) const = default;
};

// Sizes and spacings as seen on the page; an absent field keeps what the paragraph has.
struct ParagraphChanges {
  std::optional<double> size;
  std::optional<std::array<double, 3>> color;
  std::optional<double> line_spacing;
  std::optional<double> char_spacing;
  std::optional<double> horizontal_scale;  // percent
  std::optional<std::pair<double, double>> move_by;
  std::optional<double> width;
  std::optional<FontChoice> font;
  std::optional<bool> bold;
  bool underline = false;
  // A value outside the four alignments is laid out as Left (callers use one when no alignment
  // was chosen).
  ParagraphAlign align = ParagraphAlign::Left;

  // Member by member, numbers by value: a NaN equals nothing, so a record holding one is never
  // taken for an empty one.
  [[nodiscard]] bool eq(const ParagraphChanges& other) const;
};

// On success, the font substituted on the user's behalf (a standard base font name, or the
// fallback face followed by " Type3"); none when the paragraph's own font or the requested one
// was used.
[[nodiscard]] std::expected<std::optional<std::string>, EditError> edit_paragraph(
    cos::CosDocument& document, std::uint64_t page_index, std::uint64_t paragraph_index,
    const std::optional<std::string>& text, const ParagraphChanges& changes);

// The operations that set the span's text state and fill colour again.
[[nodiscard]] std::vector<content::ContentOperation> text_state_operations(const OperationSpan& span);

// A text-showing operation in [first, end) that is not in `removed`.
[[nodiscard]] bool shows_unremoved_text(const std::vector<content::ContentOperation>& operations, std::size_t first,
                                        std::size_t end, const std::set<std::size_t>& removed);

// The block goes in at `insertion` (replacing that operation when it is removed) and every other
// removed operation is deleted; one buffer per content stream.
[[nodiscard]] std::vector<std::vector<std::uint8_t>> paragraph_line_edits(
    const JoinedLines& joined, const std::vector<content::ContentOperation>& operations, std::size_t insertion,
    const std::vector<content::ContentOperation>& block, const std::set<std::size_t>& removed);

}  // namespace quirelet::edit
