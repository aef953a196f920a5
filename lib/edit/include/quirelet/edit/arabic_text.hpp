#pragma once
// Text boxes that hold Arabic beside Western text: lines with a direction per paragraph, each
// line ordered by the Unicode bidirectional algorithm into segments for the item's standard font
// and for the program's Arabic face, and the Type3 fonts and text object that draw them.
#include <cstdint>
#include <expected>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/edit/added_items.hpp"
#include "quirelet/edit/edit_error.hpp"
#include "quirelet/fonts/arabic_face.hpp"

namespace quirelet::edit {

// A character of the Arabic ranges other than the Arabic letter mark U+061C.
[[nodiscard]] bool is_arabic_letter(char32_t c) noexcept;
[[nodiscard]] bool in_arabic_ranges(char32_t c) noexcept;
[[nodiscard]] bool holds_arabic_letter(std::string_view text);

struct WrappedLine {
  std::string text;
  bool right_to_left = false;
  friend bool operator==(const WrappedLine&, const WrappedLine&) = default;
};

// A piece of text for the item's standard font, already in drawing order.
struct StandardText {
  std::string text;
  friend bool operator==(const StandardText&, const StandardText&) = default;
};
// Shaped clusters of the Arabic face, left to right.
struct ArabicClusters {
  std::vector<fonts::ShapedCluster> clusters;
  friend bool operator==(const ArabicClusters&, const ArabicClusters&) = default;
};
using ShapedSegment = std::variant<StandardText, ArabicClusters>;

struct ShapedLine {
  std::vector<ShapedSegment> segments;  // left to right as drawn
  double width = 0;                     // points
};

// The item's text broken into lines, each with its paragraph's direction.
[[nodiscard]] std::vector<WrappedLine> wrap_text_box(const AddedItemKind::Text& item);

// One line ordered and shaped at the paragraph's level (0 left-to-right, 1 right-to-left).
[[nodiscard]] std::expected<ShapedLine, EditError> shape_bidi_text(const AddedItemKind::Text& item,
                                                                   std::string_view text, std::uint8_t level);

// The width of a line: the standard-family width, or for a paragraph holding Arabic the width of
// its shaped line, falling back to the standard-family width when it cannot be shaped.
// `direction_level` is the paragraph's base level: 0 left-to-right, 1 right-to-left.
[[nodiscard]] double estimate_text_box_line_width(bool arabic_paragraph, const AddedItemKind::Text& item,
                                                  std::uint8_t direction_level, std::string_view line);

// The message of a failing glyph or shaping step, `text` naming what could not be drawn.
[[nodiscard]] EditError arabic_font_error(fonts::ArabicFontError error, std::string_view text);
[[nodiscard]] EditError arabic_font_error(fonts::GlyphOutlineError error, std::string_view text);

// Draws the item's text with Type3 fonts made of the Arabic face's clusters (and the standard font
// named `standard_font` for the rest), appending the text object to `content` and the new fonts to
// `box_fonts`; names in `existing_fonts` and `box_fonts` are never reused. On failure nothing has
// been added to the document.
[[nodiscard]] std::expected<void, EditError> draw_arabic_text(
    cos::CosDocument& document, const AddedItemKind::Text& item, std::string_view standard_font,
    const cos::CosDictionary& existing_fonts, std::vector<std::pair<std::string, cos::CosObject>>& box_fonts,
    std::vector<std::uint8_t>& content);

}  // namespace quirelet::edit
