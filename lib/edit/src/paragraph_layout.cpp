/*
 * Fits a paragraph's text into a width and works out where its lines go. Whitespace is reduced to
 * single spaces, words are packed greedily into lines, and the lines then get offsets,
 * justification spacing and underline positions. Breaking and placing both measure through
 * measure_paragraph_line, so they need the same LineMeasure, wrap width and first indent, or the
 * slack won't match the breaks. Measured widths include y_scale; placed offsets are divided by it
 * again.
 */
#include "quirelet/edit/paragraph_layout.hpp"

#include <algorithm>
#include <cmath>

#include "quirelet/base/utf.hpp"

namespace quirelet::edit {
namespace {

constexpr double kMaxWrapWidth = 14400;

// The larger of the two, keeping the first when the second is NaN.
double larger(double first, double second) {
  return std::isnan(second) ? first : std::max(first, second);
}

std::size_t count_chars(std::string_view text) {
  std::size_t n = 0;
  base::for_each_code_point(text, [&](char32_t) { ++n; });
  return n;
}

// Text the font can't encode measures 0 instead of failing. Word spacing is added just for a
// one-byte code 32, as PDF applies it; a longer code with the value 32 gets character spacing
// alone.
double page_font_width(const LineMeasure& m, std::string_view text) {
  const auto bytes = m.page_font->encode_text(text);
  if (!bytes) return 0;
  double sum = 0;
  for (const auto& [code, length] : m.page_font->split_char_codes(*bytes)) {
    sum += m.page_font->glyph_width(code) * m.font_size + m.char_spacing;
    if (code == 32 && length == 1) sum += m.word_spacing;
  }
  return sum;
}

double fallback_width(const LineMeasure& m, std::string_view text) {
  double sum = 0;
  for (const FallbackGlyph& glyph : m.fallback_font->glyphs) {
    std::size_t occurrences = 0;
    base::for_each_code_point(text, [&](char32_t c) { occurrences += c == glyph.character ? 1 : 0; });
    sum += static_cast<double>(occurrences) * glyph.advance * m.font_size;
  }
  return sum;
}

double standard_width(const LineMeasure& m, std::string_view text, std::size_t n) {
  switch (m.family) {
    case fonts::FontFamilyClass::Sans:
      return fonts::standard_font_text_width(text, m.font_size) * (m.bold ? 1.05 : 1.0);
    case fonts::FontFamilyClass::Serif: return fonts::standard_font_text_width(text, m.font_size) * 0.92;
    default: return static_cast<double>(n) * 0.6 * m.font_size;
  }
}

}  // namespace

std::string normalise_paragraph_text(std::string_view text) {
  std::string out;
  bool pending_space = false;
  base::for_each_code_point(text, [&](char32_t c) {
    if (base::is_unicode_white_space(c)) {
      // Whitespace is held back until another character follows, so a run of it becomes one space
      // and neither end keeps any: " a \n b " gives "a b".
      pending_space = !out.empty();
      return;
    }
    if (pending_space) out.push_back(' ');
    pending_space = false;
    base::append_utf8(out, c);
  });
  return out;
}

double measure_paragraph_line(const LineMeasure& m, std::string_view text) {
  double sum = 0;
  if (m.page_font && m.page_font_reused) {
    // page_font_width has already added character spacing per code; the other branch adds it per
    // code point.
    sum = page_font_width(m, text);
  } else {
    const std::size_t n = count_chars(text);
    sum = m.fallback_font ? fallback_width(m, text) : standard_width(m, text, n);
    sum += static_cast<double>(n) * m.char_spacing;
  }
  return sum * m.horizontal_scale * m.y_scale;
}

// A visible size above the upper bound wins: the text could not be set narrower than itself.
double clamp_wrap_width(double requested, double lower_bound) {
  if (lower_bound > kMaxWrapWidth) return lower_bound;
  return std::min(larger(requested, lower_bound), kMaxWrapWidth);
}

double paragraph_wrap_width(std::optional<double> width, double font_size, double y_scale, const Box& bbox,
                            std::size_t line_count, double dx, const content::Rect& visible_box) {
  const double visible_size = font_size * y_scale;
  if (width) return clamp_wrap_width(*width, visible_size);
  const double own = larger(bbox[2] - bbox[0], visible_size);
  // Several lines show the width they were set to. A single line shows just its own length, so it
  // may grow to 36 units short of the visible right edge: an edge at 612 and a start at 72 give
  // 504.
  if (line_count > 1) return own;
  return larger(own, (visible_box.x1 - 36) - (bbox[0] + dx));
}

std::vector<std::string> wrap_paragraph_words(std::string_view text, double wrap_width, const LineMeasure& measure,
                                              double first_indent) {
  std::vector<std::string> lines;
  std::string current;
  const std::string words_text = normalise_paragraph_text(text);
  std::string_view rest = words_text;
  while (!rest.empty()) {
    const std::size_t space = rest.find(' ');
    const std::string_view word = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    if (current.empty()) {
      // The first word of a line is taken unmeasured, so one wider than the wrap width gets its
      // own line and sticks out; it isn't split.
      current = word;
      continue;
    }
    std::string candidate = current + ' ' + std::string(word);
    const double room = lines.empty() ? wrap_width - first_indent : wrap_width;
    if (measure_paragraph_line(measure, candidate) <= room + 0.5) {
      current = std::move(candidate);
    } else {
      lines.push_back(std::move(current));
      current = word;
    }
  }
  // Empty text still yields one empty line, so the result has a first element.
  if (!current.empty() || lines.empty()) lines.push_back(std::move(current));
  return lines;
}

double paragraph_leading(std::optional<double> line_spacing, double font_size, std::size_t line_count,
                         double span_leading, double span_font_size, double first_baseline, double second_baseline,
                         double y_scale) {
  if (line_spacing) return std::min(5.0, std::max(0.5, *line_spacing)) * font_size;
  if (line_count <= 1) return span_leading > 0 ? span_leading : font_size * 1.2;
  // The old baseline distance, scaled with the font size: baselines 700 and 686 at size 10 and
  // y_scale 1 become 28 at size 20. Neither divisor may be zero.
  return (first_baseline - second_baseline) / y_scale * font_size / span_font_size;
}

std::vector<LaidOutLine> place_paragraph_lines(const std::vector<std::string>& lines, double wrap_width,
                                               ParagraphAlign align, bool justify_allowed, double leading,
                                               const LineMeasure& measure, double first_indent) {
  std::vector<LaidOutLine> placed;
  placed.reserve(lines.size());
  const bool indented = align != ParagraphAlign::Right && align != ParagraphAlign::Center;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double w = measure_paragraph_line(measure, lines[i]);
    const bool keeps_indent = i == 0 && indented;
    const double room = keeps_indent ? wrap_width - first_indent : wrap_width;
    const double slack = std::max(0.0, room - w) / measure.y_scale;
    // Offsets count from the indented start of the first line. With an indent of 20 and y_scale 1,
    // later lines begin at -20. Right and centred text ignores the indent, so its first line
    // starts there too.
    const double left = keeps_indent ? 0 : -first_indent / measure.y_scale;
    LaidOutLine line{lines[i], left, 0, 0, 0, 0};
    if (align == ParagraphAlign::Right) line.offset += slack;
    if (align == ParagraphAlign::Center) line.offset += slack * 0.5;
    const auto spaces = static_cast<double>(std::ranges::count(lines[i], ' '));
    // The last line is not stretched. Horizontal scaling applies to word spacing when text is
    // shown, so it's divided out here: 12 spare units over 4 spaces, with both scales 1, add 3 to
    // each.
    if (justify_allowed && i + 1 < lines.size() && spaces > 0)
      line.word_spacing = std::max(0.0, room - w) / measure.y_scale / measure.horizontal_scale / spaces;
    line.underline_y = -0.12 * measure.font_size - static_cast<double>(i) * leading;
    line.underline_x0 = line.offset;
    line.underline_x1 =
        line.offset + (w + line.word_spacing * spaces * measure.horizontal_scale * measure.y_scale) / measure.y_scale;
    placed.push_back(std::move(line));
  }
  return placed;
}

// Counts the lines that fit at the new leading into the old distance from first to last baseline.
// Five lines at 14 span 56; a leading of 20 fits two steps, so 3 lines. The result is at least 1,
// and !(leading > 0) turns away NaN as well.
std::size_t paragraph_line_capacity(std::size_t line_count, double own_leading, double leading) {
  if (line_count <= 1 || !(leading > 0) || !std::isfinite(own_leading)) return 1;
  const double height = static_cast<double>(line_count - 1) * own_leading;
  // A hair of tolerance keeps the paragraph's own spacing from losing its last line to rounding.
  const double extra = std::floor(height / leading + 1e-6);
  if (!(extra >= 0)) return 1;
  // Capped before the cast, because converting a double beyond the integer's range is undefined.
  return extra >= 1e9 ? std::size_t{1'000'000'000} : static_cast<std::size_t>(extra) + 1;
}

}  // namespace quirelet::edit
