#pragma once
// Recognised words placed on the PDF page, and the invisible text layer that carries them.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quirelet/ocr/recognizer.hpp"
#include "quirelet/render/page_text.hpp"

namespace quirelet::ocr {

struct Vector2 {
  double x = 0, y = 0;
  friend bool operator==(const Vector2&, const Vector2&) = default;
};

// A word in PDF user space: where it starts on its box's bottom edge, the vector along that
// edge to its end, and the vector from the bottom edge to the top edge.
struct PlacedWord {
  std::string text;
  Vector2 origin;
  Vector2 baseline;
  Vector2 up;
};

// Walks the lines of one page's words, mapping each from image pixels (drawn at `scale` pixels
// per point) onto the page for its rotation.
class PlacedWordCursor {
 public:
  PlacedWordCursor(std::span<const OcrLine> lines, const render::PageGeometry& page, float scale)
      : lines_(lines), page_(page), scale_(scale) {}
  [[nodiscard]] std::optional<PlacedWord> next_placed_ocr_word();

 private:
  std::span<const OcrLine> lines_;
  render::PageGeometry page_;
  float scale_ = 1;
  std::size_t line_ = 0;
  std::size_t word_ = 0;
};

// A content stream of invisible Helvetica text (/QZHelv) inside /OCR marked content, each word
// stretched over its box.
[[nodiscard]] std::vector<std::uint8_t> write_ocr_text_layer(std::span<const PlacedWord> words);

}  // namespace quirelet::ocr
