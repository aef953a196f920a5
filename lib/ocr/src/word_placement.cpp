// Word boxes from image pixels to PDF user space: fractions of the displayed page first, then
// onto the page box for the page's rotation.
#include <cmath>

#include "quirelet/ocr/text_layer.hpp"

namespace quirelet::ocr {
namespace {

// Dividing by scale and then by the display size turns pixels into fractions of the displayed
// page, measured from its top left. The result's origin is the word's bottom-left corner as read.
PlacedWord place(const OcrWord& word, const render::PageGeometry& page, float scale) {
  const float width = page.display_size[0];
  const float height = page.display_size[1];
  const float fl = word.left / scale / width;
  const float fr = word.right / scale / width;
  const float ft = word.top / scale / height;
  const float fb = word.bottom / scale / height;
  const auto& [x0, y0, x1, y1] = page.page_box;
  const float w = x1 - x0;
  const float h = y1 - y0;
  const auto v = [](float x, float y) { return Vector2{static_cast<double>(x), static_cast<double>(y)}; };
  // Image y grows downward and PDF y upward, so the unrotated case subtracts from y1. At 90 the
  // displayed left edge becomes height above y0.
  switch (page.rotation) {
    case 90: return {word.text, v(x0 + fb * w, y0 + fl * h), v(0, (fr - fl) * h), v(-(fb - ft) * w, 0)};
    case 180: return {word.text, v(x1 - fl * w, y0 + fb * h), v(-(fr - fl) * w, 0), v(0, -(fb - ft) * h)};
    case 270: return {word.text, v(x1 - fb * w, y1 - fl * h), v(0, -(fr - fl) * h), v((fb - ft) * w, 0)};
    default: return {word.text, v(x0 + fl * w, y1 - fb * h), v((fr - fl) * w, 0), v(0, (fb - ft) * h)};
  }
}

}  // namespace

// Resumes at line_ and word_, stepping over empty lines; once the lines run out, further calls
// keep returning nullopt.
std::optional<PlacedWord> PlacedWordCursor::next_placed_ocr_word() {
  while (line_ < lines_.size()) {
    const OcrLine& line = lines_[line_];
    if (word_ < line.size()) return place(line[word_++], page_, scale_);
    ++line_;
    word_ = 0;
  }
  return std::nullopt;
}

}  // namespace quirelet::ocr
