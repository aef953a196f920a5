#pragma once
// Laying a paragraph's text out again: the width it wraps to, how wide a line is in the font that
// will draw it (estimated from width tables, without a font program), where lines break, how far
// apart the baselines are, where each line starts and how a justified line spreads its spaces.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/content/geometry.hpp"
#include "quirelet/edit/text_fallback.hpp"
#include "quirelet/edit/text_lines.hpp"
#include "quirelet/fonts/page_font.hpp"
#include "quirelet/fonts/standard_fonts.hpp"

namespace quirelet::edit {

enum class ParagraphAlign : std::uint8_t { Left = 0, Center = 1, Right = 2, Justify = 3 };

// Everything one edit measures its lines with; sizes and spacings are in text space.
struct LineMeasure {
  std::optional<fonts::PdfFont> page_font;
  bool page_font_reused = false;
  double font_size = 0;
  double char_spacing = 0;
  double word_spacing = 0;
  double horizontal_scale = 1;
  std::optional<FallbackFont> fallback_font;
  fonts::FontFamilyClass family = fonts::FontFamilyClass::Sans;
  bool bold = false;
  double y_scale = 1;
};

// Offset, word spacing and underline ends are in the text space of the first line's matrix.
struct LaidOutLine {
  std::string text;
  double offset = 0;
  double word_spacing = 0;
  double underline_x0 = 0;
  double underline_x1 = 0;
  double underline_y = 0;
};

// Width in page space.
[[nodiscard]] double measure_paragraph_line(const LineMeasure& measure, std::string_view text);

[[nodiscard]] double clamp_wrap_width(double requested, double lower_bound);

[[nodiscard]] double paragraph_wrap_width(std::optional<double> width, double font_size, double y_scale,
                                          const Box& bbox, std::size_t line_count, double dx,
                                          const content::Rect& visible_box);

// Words are never broken; a text without words gives one empty line. The first line is shorter
// by `first_indent` (page space): it starts that far right of the others.
[[nodiscard]] std::vector<std::string> wrap_paragraph_words(std::string_view text, double wrap_width,
                                                            const LineMeasure& measure, double first_indent = 0);

[[nodiscard]] double paragraph_leading(std::optional<double> line_spacing, double font_size, std::size_t line_count,
                                       double span_leading, double span_font_size, double first_baseline,
                                       double second_baseline, double y_scale);

// Offsets are measured from the first line's start, which stands `first_indent` (page space) right
// of the box's left edge; centred and right-aligned lines use the whole box, the indent only
// shortens a left-aligned or justified first line.
[[nodiscard]] std::vector<LaidOutLine> place_paragraph_lines(const std::vector<std::string>& lines, double wrap_width,
                                                             ParagraphAlign align, bool justify_allowed, double leading,
                                                             const LineMeasure& measure, double first_indent = 0);

// How many baselines `leading` apart fit in the height of a paragraph of `line_count` lines whose
// baselines were `own_leading` apart (both in text space); at least one.
[[nodiscard]] std::size_t paragraph_line_capacity(std::size_t line_count, double own_leading, double leading);

// The words of `text` between runs of Unicode white space, joined by single spaces.
[[nodiscard]] std::string normalise_paragraph_text(std::string_view text);

}  // namespace quirelet::edit
