// The invisible text layer: each word in text render mode 3, its text matrix stretching the
// word's Helvetica width over the recognised box so selection and search land on the picture.
#include "quirelet/ocr/text_layer.hpp"

#include <cmath>
#include <cstdio>

#include "quirelet/fonts/standard_fonts.hpp"

namespace quirelet::ocr {
namespace {

// Helvetica's descent below the baseline and the full height of its box, per unit of size.
constexpr double kDescent = 0.21;
constexpr double kBoxHeight = 0.93;

// Four decimals at most, no trailing zeros, and never "-0".
std::string number(double value) {
  if (!std::isfinite(value) || std::abs(value) < 1e-9) return "0";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.4f", value);
  std::string text = buffer;
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  if (text == "-0") return "0";
  return text;
}

void append(std::vector<std::uint8_t>& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

std::vector<std::uint8_t> write_ocr_text_layer(std::span<const PlacedWord> words) {
  std::vector<std::uint8_t> out;
  append(out, "/OCR BMC\nBT\n3 Tr\n/QZHelv 1 Tf\n");
  for (const PlacedWord& word : words) {
    const double natural = fonts::standard_font_text_width(word.text, 1.0);
    if (!(natural > 0) || !(std::hypot(word.up.x, word.up.y) > 0)) continue;
    const double a = word.baseline.x / natural;
    const double b = word.baseline.y / natural;
    const double c = word.up.x / kBoxHeight;
    const double d = word.up.y / kBoxHeight;
    const double e = word.origin.x + kDescent * c;
    const double f = word.origin.y + kDescent * d;
    append(out, number(a) + " " + number(b) + " " + number(c) + " " + number(d) + " " + number(e) + " " + number(f) +
                    " Tm ");
    const std::vector<std::uint8_t> literal = fonts::pdf_literal_string(fonts::encode_single_byte_text(word.text));
    out.insert(out.end(), literal.begin(), literal.end());
    append(out, " Tj\n");
  }
  append(out, "ET\nEMC\n");
  return out;
}

}  // namespace quirelet::ocr
