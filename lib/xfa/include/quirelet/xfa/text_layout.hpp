#pragma once
// Text sizes and text lines from the metrics of the three standard typefaces: no font program
// is read, so the same form always lays out the same way. Also the caption room of a field,
// the placing of a text value and the text a field reference in rich text shows.
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quirelet/xfa/layout_state.hpp"
#include "quirelet/xfa/value.hpp"

namespace quirelet::xfa {

struct ParaStyle {
  std::optional<double> line_height;
  double margin_left = 0;
  double margin_right = 0;
  double space_above = 0;
  double space_below = 0;
  double text_indent = 0;
  XfaVAlign v_align = XfaVAlign::Top;
  XfaHAlign h_align = XfaHAlign::Left;
};

struct TextStyle {
  double size = 10;
  XfaColor colour;
  StandardTypeface typeface = StandardTypeface::Helvetica;
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

// One piece of a line: x is its left end, y its baseline.
struct PlacedRun {
  std::string text;
  PlacedFont font;
  bool underline = false;
  double x = 0;
  double y = 0;
};

struct TextLayout {
  std::vector<PlacedRun> runs;
  double height = 0;
};

// Gives the text a run embedding a field reference shows.
using EmbedResolver = std::function<std::string(std::string_view reference)>;

[[nodiscard]] double estimated_text_width(std::string_view text, double size, StandardTypeface typeface, bool bold);
[[nodiscard]] TextLayout layout_rich_text(const std::vector<XfaRichParagraph>& paragraphs, const PlacementRect& box,
                                          const ParaStyle& para, const TextStyle& style, const EmbedResolver& resolver);
[[nodiscard]] double measure_rich_text_height(const std::vector<XfaRichParagraph>& paragraphs, double width,
                                              const ParaStyle& para, const TextStyle& style,
                                              const EmbedResolver& resolver);
[[nodiscard]] std::vector<XfaRichParagraph> plain_text_paragraphs(std::string_view text);

// The paragraph and font settings of a style, the size limited to 1..300.
[[nodiscard]] ParaStyle para_style_of(const InheritedStyle& style);
[[nodiscard]] TextStyle text_style_of(const InheritedStyle& style);
// The state's resolver: page numbers, the page-count placeholder and field values by id.
[[nodiscard]] EmbedResolver state_resolver(const XfaLayoutState& state);
[[nodiscard]] std::string resolve_reference_text(const XfaLayoutState& state, std::string_view reference);

struct CaptionExtent {
  XfaCaptionPlacement placement = XfaCaptionPlacement::Left;
  double reserve = 0;
};
[[nodiscard]] std::optional<CaptionExtent> caption_extent(const XfaLayoutState& state, const XfaField& field,
                                                          double width, const InheritedStyle& style);
// The style a caption's text is drawn and measured with: its own font and para over `style`.
[[nodiscard]] InheritedStyle caption_style(const InheritedStyle& style, const XfaCaption& caption);
// The paragraphs of a value: rich text as stored, plain text cut at line breaks, anything else
// one empty paragraph.
[[nodiscard]] std::vector<XfaRichParagraph> value_paragraphs(const XfaValue& value);
[[nodiscard]] std::expected<void, XfaError> place_text_value(XfaLayoutState& state, const XfaValue& value,
                                                             const PlacementRect& box, const InheritedStyle& style);

}  // namespace quirelet::xfa
