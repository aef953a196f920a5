#pragma once
// The extracted text of one page: characters in reading order, each with its box in display
// space, the number of its line and whether a word space comes before it. Built once by the
// text layout and never changed afterwards; the page job shares it by reference count.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quirelet::render {

// One extracted character. The box is in the page's display space: points, origin at the
// top-left corner of the displayed (rotated) page, y growing downwards; x0 <= x1, y0 <= y1.
struct TextChar {
  std::string text;  // UTF-8; normally one scalar value
  float x0 = 0;
  float y0 = 0;
  float x1 = 0;
  float y1 = 0;
  friend bool operator==(const TextChar&, const TextChar&) = default;
};

// The three lists always have the same length. The characters of one line are contiguous;
// line ids start at 0 and grow by exactly one from one line to the next. The first character
// of every line has `space_before` false. An empty page has three empty lists.
struct PageText {
  std::vector<TextChar> chars;
  std::vector<std::uint32_t> line_ids;
  std::vector<bool> space_before;

  [[nodiscard]] std::size_t size() const noexcept { return chars.size(); }
  [[nodiscard]] bool empty() const noexcept { return chars.empty(); }
  friend bool operator==(const PageText&, const PageText&) = default;
};

using SharedPageText = std::shared_ptr<const PageText>;

// The geometry of a displayed page.
struct PageGeometry {
  std::array<float, 4> page_box{};      // [x0, y0, x1, y1] in PDF user space
  std::array<float, 2> display_size{};  // [width, height] in points, after rotation
  std::uint16_t rotation = 0;           // degrees clockwise: 0, 90, 180 or 270

  // A point on the displayed page (origin top-left, y downward) in PDF user space. The 64-bit
  // form keeps its width throughout, so a whole-point input on an unscaled page maps exactly.
  [[nodiscard]] std::array<double, 2> to_pdf_point(std::array<double, 2> point) const;
  [[nodiscard]] std::array<float, 2> to_pdf_point32(std::array<float, 2> point) const;
  // A displayed-page rectangle in PDF user space, normalised: (min x, min y, max x, max y).
  [[nodiscard]] std::array<double, 4> to_pdf_rect(const std::array<double, 4>& rect) const;
  // A PDF rectangle on the displayed page, normalised and rounded to hundredths.
  [[nodiscard]] std::array<float, 4> to_display_rect(const std::array<float, 4>& rect) const;
  // The same, not rounded, for callers that round once in wider arithmetic: rounding the
  // 32-bit hundredths again would move a value such as 1.005f (just under 1.005) up to 1.01.
  [[nodiscard]] std::array<float, 4> to_display_rect_unrounded(const std::array<float, 4>& rect) const;

  friend bool operator==(const PageGeometry&, const PageGeometry&) = default;
};

}  // namespace quirelet::render
