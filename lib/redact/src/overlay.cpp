/*
 * Builds the content that covers redacted rectangles with a fill and optional text, then adds it
 * to the page as one marked stream. Each mark with a fill colour gets its boxes first and its text
 * after them, because later operations paint over earlier ones. All of the output collects in a
 * single string, and a page where nothing is drawn gets no stream.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "quirelet/base/utf.hpp"
#include "quirelet/edit/stamp_marks.hpp"
#include "quirelet/fonts/standard_fonts.hpp"
#include "quirelet/redact/apply.hpp"

namespace quirelet::redact {
namespace {

// Indexed by the numeric value of OverlayFont, so the order here has to follow the enum.
constexpr std::string_view kFontResources[] = {"QZHelv", "QZTimes", "QZCour"};

double times_text_width(std::string_view text, double size) {
  return 0.9 * fonts::standard_font_text_width(text, size);
}

// Each code point is taken as 0.6 of the size: three characters at size 10 come to 18.
double courier_text_width(std::string_view text, double size) {
  std::size_t count = 0;
  base::for_each_code_point(text, [&](char32_t) { ++count; });
  return static_cast<double>(count) * size * 0.6;
}

double text_width(OverlayFont font, std::string_view text, double size) {
  switch (font) {
    case OverlayFont::Times: return times_text_width(text, size);
    case OverlayFont::Courier: return courier_text_width(text, size);
    case OverlayFont::Helvetica: break;
  }
  return fonts::standard_font_text_width(text, size);
}

// Converting a double that is too large for the integer type is undefined, so the value is capped
// first. The negated test also sends NaN to 0.
std::uint64_t saturating_count(double value) {
  if (!(value > 0)) return 0;
  if (value >= 1e18) return 1'000'000'000'000'000'000ULL;
  return static_cast<std::uint64_t>(value);
}

void append(std::string& out, std::initializer_list<double> numbers) {
  for (const double n : numbers) {
    out += format_overlay_number(n);
    out += ' ';
  }
}

void lay_out_text(std::string& out, const RedactionArea& mark, const Rect& r) {
  const double w = r.x1 - r.x0;
  const double h = r.y1 - r.y0;
  double size = mark.font_size > 0 ? mark.font_size : std::min(0.7 * h, 12.0);
  // An automatic size starts at 70% of the height, at most 12, and shrinks until one copy fits
  // between margins of one unit: text 196 wide in a box 100 wide is scaled by 98/196, so size 12
  // becomes 6. A size set on the mark is used as it is.
  if (!(mark.font_size > 0)) {
    const double width = text_width(mark.font, mark.overlay_text, size);
    if (width > w - 2 && width > 0) size *= std::max(w - 2, 0.0) / width;
  }
  if (size < 2) return;
  std::vector<std::string> lines;
  if (!mark.repeat) {
    lines.push_back(mark.overlay_text);
  } else {
    const double unit = text_width(mark.font, mark.overlay_text + " ", size);
    const std::uint64_t count = std::max<std::uint64_t>(1, saturating_count(std::floor(h / (1.2 * size))));
    const std::uint64_t copies =
        std::max<std::uint64_t>(1, saturating_count(std::floor((w - 2) / std::max(unit, 0.01))));
    // The counts saturate far beyond what memory holds (a rectangle a billion points high): the
    // text is cut to what any page can show, where a line of that many copies would end the process.
    std::string line;
    for (std::uint64_t c = 0; c < copies && line.size() < 100'000; ++c) {
      if (c > 0) line += ' ';
      line += mark.overlay_text;
    }
    lines.assign(std::min<std::uint64_t>(count, 10'000), line);
  }
  const auto clamp01 = [](double v) { return std::clamp(v, 0.0, 1.0); };
  // The rectangle becomes the clip before the text starts, so a fixed size that is too large can't
  // show outside the box. The closing Q lifts it.
  out += "q ";
  append(out, {r.x0, r.y0, w, h});
  out += "re W n BT ";
  append(out, {clamp01(mark.text_color.r), clamp01(mark.text_color.g), clamp01(mark.text_color.b)});
  out += "rg /";
  out += kFontResources[static_cast<std::size_t>(mark.font)];
  out += ' ';
  append(out, {size});
  out += "Tf ";
  const auto n = static_cast<double>(lines.size());
  // Centres the block of lines, each 1.2 sizes high, and puts the first baseline 0.95 of a size
  // below its top. One line of size 10 in a box 20 high gives (12 + 20) / 2 - 9.5 = 6.5 above the
  // bottom edge.
  double baseline = r.y0 + (1.2 * size * n + h) / 2 - 0.95 * size;
  for (const std::string& line : lines) {
    const double width = text_width(mark.font, line, size);
    const double x = mark.alignment == 0 ? r.x0 + 1 : mark.alignment == 2 ? r.x1 - 1 - width : r.x0 + (w - width) / 2;
    out += "1 0 0 1 ";
    append(out, {x, baseline});
    out += "Tm ";
    const std::vector<std::uint8_t> literal = fonts::pdf_literal_string(fonts::encode_single_byte_text(line));
    out.append(literal.begin(), literal.end());
    out += " Tj ";
    baseline -= 1.2 * size;
  }
  out += "ET Q\n";
}

}  // namespace

// Writes at most three decimals and no exponent. Trailing zeros go first and then a bare point, so
// 12.5 gives "12.5" and 100 gives "100": the point stops the zeros before it from being stripped.
std::string format_overlay_number(double value) {
  if (!std::isfinite(value)) return "0";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  std::string text(buffer);
  while (text.ends_with('0')) text.pop_back();
  if (text.ends_with('.')) text.pop_back();
  return text;
}

std::expected<void, RedactError> draw_redaction_overlay(cos::CosDocument& document, std::uint64_t page_index,
                                                        std::span<const RedactionArea> marks) {
  std::string out;
  for (const RedactionArea& mark : marks) {
    // Without a fill colour the mark's text isn't drawn either.
    if (!mark.fill_color) continue;
    out += "q ";
    append(out, {mark.fill_color->r, mark.fill_color->g, mark.fill_color->b});
    out += "rg\n";
    for (const Rect& r : mark.rects) {
      append(out, {r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0});
      out += "re f\n";
    }
    out += "Q\n";
    if (mark.overlay_text.empty()) continue;
    for (const Rect& r : mark.rects) lay_out_text(out, mark, r);
  }
  if (out.empty()) return {};
  auto added = edit::add_marked_stream_to_page(document, page_index, "Redaction",
                                               std::vector<std::uint8_t>(out.begin(), out.end()));
  if (!added) return std::unexpected(RedactError::edit(std::move(added.error())));
  return {};
}

}  // namespace quirelet::redact
