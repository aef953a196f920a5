#pragma once
// What the rewriter needs of a font to place glyphs: how a string splits into character codes,
// each code's advance and the font's ascent and descent, all in text space at size 1.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "quirelet/cos/document.hpp"

namespace quirelet::redact::detail {

class TextFont {
 public:
  // Helvetica's metrics: what text shown before any usable Tf is measured with.
  [[nodiscard]] static std::shared_ptr<const TextFont> default_font();
  // Simple, Type 3 and Type 0 fonts; a dictionary that says nothing useful measures as the
  // default font does.
  [[nodiscard]] static std::shared_ptr<const TextFont> load(const cos::CosDocument& document,
                                                            const cos::CosDictionary& font);

  // (code, byte length) for each code of the string.
  [[nodiscard]] std::vector<std::pair<std::uint32_t, std::size_t>> split_char_codes(
      std::span<const std::uint8_t> bytes) const;
  [[nodiscard]] double glyph_width(std::uint32_t code) const;
  [[nodiscard]] double ascent() const noexcept { return ascent_; }
  [[nodiscard]] double descent() const noexcept { return descent_; }
  // A Type 0 font whose CMap is not one of the two-byte ones: its codes may be one byte or
  // several, so glyph places read here are guesses and a shown string is judged as a whole.
  [[nodiscard]] bool uncertain_codes() const noexcept { return uncertain_codes_; }
  // A Type 0 font under a vertical CMap: glyphs advance down the page by their vertical metrics.
  [[nodiscard]] bool vertical() const noexcept { return vertical_; }
  struct VerticalMetrics {
    double advance = -1.0;  // w1y: the displacement along y, negative downwards
    double origin_x = 0;    // the position vector from the glyph's horizontal origin
    double origin_y = 0.88;
  };
  [[nodiscard]] VerticalMetrics vertical_metrics(std::uint32_t code) const;

 private:
  static void read_vertical_metrics(const cos::CosDocument& document, const cos::CosDictionary& descendant,
                                    TextFont& font);

  std::map<std::uint32_t, double> widths_;
  double missing_width_ = 0;
  double ascent_ = 0.9;
  double descent_ = -0.25;
  bool two_byte_ = false;
  bool uncertain_codes_ = false;
  bool vertical_ = false;
  // CID to (w1y, vx, vy) from W2; DW2 gives the rest, vx half the horizontal width.
  std::map<std::uint32_t, VerticalMetrics> vertical_metrics_;
  double default_vertical_origin_ = 0.88;
  double default_vertical_advance_ = -1.0;
  // No width table: the standard widths answer, every code at `fixed_width_` when set.
  bool standard_widths_ = false;
  double fixed_width_ = 0;
};

using FontCache = std::map<std::string, std::shared_ptr<const TextFont>, std::less<>>;

}  // namespace quirelet::redact::detail
