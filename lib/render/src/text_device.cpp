#include "quirelet/render/text_device.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <variant>

#include "quirelet/base/utf.hpp"
#include "quirelet/pdf-interpret/glyph_lookup.hpp"
#include "quirelet/pdf-interpret/path.hpp"

namespace quirelet::render {
namespace {

using pdf_interpret::Matrix;
using pdf_interpret::OutlineGlyph;
using pdf_interpret::Type3Glyph;

constexpr double kMaxCellSide = 10000;    // points; larger cells are garbage, not text
constexpr double kCellDescent = -200;     // glyph space: 0.2 em below the baseline
constexpr double kCellAscent = 800;       // and 0.8 em above, whatever the font claims
constexpr double kMinOutlineWidth = 500;  // cell width of a glyph without width or outline
constexpr double kType3FallbackWidth = 600;

// Looked up at every glyph that could be traced, so that setting the variable reaches a device
// already at work; with it absent nothing is formatted.
bool tracing() noexcept {
  return std::getenv("QUIRELET_TEXT_DEBUG") != nullptr;
}

// A trace line that cannot be written is a broken job, not a line to lose quietly: the page
// job's crash containment turns the exception into its crash message.
void write_trace(const std::string& line) {
  if (std::fwrite(line.data(), 1, line.size(), stderr) != line.size() || std::fflush(stderr) != 0) {
    throw std::runtime_error("standard error cannot be written");
  }
}

// Kept when some character is printable: at least U+0020 and outside the C1 range with DEL.
bool has_printable(const pdf_interpret::UnicodeText& text) noexcept {
  for (const char32_t c : text) {
    if (c >= 0x20 && (c < 0x7F || c > 0x9F)) return true;
  }
  return false;
}

std::string utf8_of(const pdf_interpret::UnicodeText& text) {
  std::string out;
  for (const char32_t c : text) base::append_utf8(out, c);
  return out;
}

std::string format_trace_number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  const double magnitude = std::fabs(value);
  const bool exponent_form = magnitude >= 1e16 || (magnitude < 1e-4 && magnitude != 0);
  char buffer[64];
  const auto format = exponent_form ? std::chars_format::scientific : std::chars_format::fixed;
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, format);
  if (ec != std::errc{}) return "NaN";
  std::string text(buffer, end);
  if (!exponent_form) {
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
  }
  // "1.5e-05" -> "1.5e-5", "1e+16" -> "1e16".
  const auto e = text.find('e');
  std::string mantissa = text.substr(0, e);
  std::string_view exponent = std::string_view(text).substr(e + 1);
  const bool negative = !exponent.empty() && exponent.front() == '-';
  if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+')) exponent.remove_prefix(1);
  while (exponent.size() > 1 && exponent.front() == '0') exponent.remove_prefix(1);
  return mantissa + "e" + (negative ? "-" : "") + std::string(exponent);
}

// Advance width in glyph space (1000 units per em) of an outline-font glyph: the font's advance
// when it gives a positive one, else the outline's width, at least half an em.
double outline_advance(const OutlineGlyph& glyph) {
  const double advance = glyph.font.advance_width(glyph.code)[0];
  if (advance > 0) return advance;
  const pdf_interpret::Path outline = glyph.font.glyph_outline(glyph.glyph_id, glyph.code);
  const pdf_interpret::Rect box = pdf_interpret::path_bounds(outline);
  const double width = box.x1 - box.x0;
  return std::isnan(width) ? kMinOutlineWidth : std::max(width, kMinOutlineWidth);
}

double type3_advance(const Type3Glyph& glyph) {
  if (glyph.code > 255 || !glyph.font) return kType3FallbackWidth;
  const auto byte = static_cast<std::uint8_t>(glyph.code);
  const float entry = glyph.font->widths.width(byte).value_or(glyph.font->missing_width);
  const float width = static_cast<float>(glyph.font->matrix[0]) * entry * 1000.0F;
  return std::isfinite(width) && width > 0 ? width : kType3FallbackWidth;
}

}  // namespace

TextDirection text_direction_of(double dx, double dy) noexcept {
  if (std::fabs(dx) >= std::fabs(dy)) return dx >= 0 ? TextDirection::Rightward : TextDirection::Leftward;
  return dy > 0 ? TextDirection::Downward : TextDirection::Upward;
}

Matrix glyph_to_display(const Matrix& transform, const Matrix& glyph_transform) noexcept {
  return pdf_interpret::multiply(glyph_transform, transform);
}

std::string format_trace_matrix(const Matrix& m) {
  std::string out = "[";
  for (std::size_t i = 0; i < m.size(); ++i) {
    if (i > 0) out += ", ";
    out += format_trace_number(m[i]);
  }
  out += "]";
  return out;
}

void TextDevice::draw_glyph(const pdf_interpret::Glyph& glyph, const Matrix& transform, const Matrix& glyph_transform) {
  const auto* outline = std::get_if<OutlineGlyph>(&glyph);
  const Type3Glyph* type3 = outline ? nullptr : std::get<std::shared_ptr<const Type3Glyph>>(glyph).get();
  if (!outline && (type3 == nullptr || !type3->font)) return;
  const std::string_view kind = outline ? "ol" : "t3";

  const std::optional<pdf_interpret::UnicodeText> unicode =
      outline ? pdf_interpret::glyph_unicode(outline->font, outline->code)
              : pdf_interpret::type3_glyph_unicode(*type3->font, type3->code);
  const Matrix m = glyph_to_display(transform, glyph_transform);
  if (!unicode || unicode->empty()) {
    if (tracing()) write_trace("NOUNICODE " + std::string(kind) + " " + format_trace_matrix(m) + "\n");
    return;
  }
  if (!has_printable(*unicode)) return;
  if (tracing()) {
    write_trace(std::string(kind) + " " + utf8_of(*unicode) + " transform=" + format_trace_matrix(transform) +
                " glyph_transform=" + format_trace_matrix(glyph_transform) + "\n");
  }

  const double width = outline ? outline_advance(*outline) : type3_advance(*type3);
  const bool vertical = outline && outline->kind == pdf_interpret::FontKind::Type0 && !outline->font.is_horizontal();
  TextDirection direction = vertical ? text_direction_of(-m[2], -m[3]) : text_direction_of(m[0], m[1]);
  // Display space has y downwards, so upright and upside-down glyphs have a negative determinant.
  // Leftward glyphs with a positive one are a mirror image of upright text, whose lines still
  // follow one another downwards: turned upright as upside-down text is, by half a turn, they
  // would read from the last line up.
  if (direction == TextDirection::Leftward && !vertical && m[0] * m[3] - m[1] * m[2] > 0) {
    direction = TextDirection::Mirrored;
  }

  // The cell's bounding box; any non-finite corner makes the box meaningless.
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const auto& [cx, cy] : {std::pair{0.0, kCellDescent}, std::pair{width, kCellDescent},
                               std::pair{0.0, kCellAscent}, std::pair{width, kCellAscent}}) {
    const pdf_interpret::Point p = pdf_interpret::transform_point(m, {cx, cy});
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  if (x1 - x0 > kMaxCellSide || y1 - y0 > kMaxCellSide) return;

  // The characters of one glyph share its cell in slices taken along the direction of advance,
  // the first where the glyph starts, so that they read in text order once the layout turns the
  // direction upright (slicing across the advance would put them on separate lines).
  std::vector<TextChar>& list = lists_[static_cast<std::size_t>(direction)];
  const double n = static_cast<double>(unicode->size());
  const bool along_x = direction == TextDirection::Rightward || direction == TextDirection::Leftward ||
                       direction == TextDirection::Mirrored;
  const bool backward = direction == TextDirection::Leftward || direction == TextDirection::Upward ||
                        direction == TextDirection::Mirrored;
  const double start = along_x ? x0 : y0;
  const double step = (along_x ? x1 - x0 : y1 - y0) / n;
  for (std::size_t i = 0; i < unicode->size(); ++i) {
    TextChar ch;
    base::append_utf8(ch.text, (*unicode)[i]);
    const double slot = backward ? n - 1 - static_cast<double>(i) : static_cast<double>(i);
    const double low = start + slot * step;
    ch.x0 = static_cast<float>(along_x ? low : x0);
    ch.y0 = static_cast<float>(along_x ? y0 : low);
    ch.x1 = static_cast<float>(along_x ? low + step : x1);
    ch.y1 = static_cast<float>(along_x ? y1 : low + step);
    list.push_back(std::move(ch));
  }
}

DirectionLists TextDevice::take_lists() noexcept {
  DirectionLists out = std::move(lists_);
  for (auto& list : lists_) list.clear();
  return out;
}

}  // namespace quirelet::render
