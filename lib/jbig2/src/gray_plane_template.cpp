// Template decoding of arithmetic gray-scale planes: the generic region procedure with the
// AT pixels at their nominal places, so each template has a fixed context layout and a pixel
// costs a shift, a mask and three single-pixel reads.
#include <algorithm>

#include "quirelet/jbig2/gray_scale.hpp"

namespace quirelet::jbig2 {
namespace {

// The 32 pixels of a row from column `start`, leftmost in the top bit; words past the row's
// stride, and so pixels past the width of a plane whose spare bits are clear, read as 0.
inline std::uint32_t row_window(const std::uint32_t* row, std::uint32_t stride, std::uint32_t start) noexcept {
  if (row == nullptr) return 0;
  const std::uint32_t index = start >> 5;
  const std::uint32_t shift = start & 31;
  const std::uint32_t first = index < stride ? row[index] : 0;
  if (shift == 0) return first;
  const std::uint32_t second = index + 1 < stride ? row[index + 1] : 0;
  return first << shift | second >> (32 - shift);
}

// The rows a pixel's context comes from, held as three 32-pixel windows from one start column
// so that each pixel costs single-bit reads and the plane is read only at a refill.
class ContextWindow {
 public:
  explicit ContextWindow(const Jbig2Bitmap& plane) noexcept : plane_(&plane) {}

  void start_row(std::uint32_t y) noexcept {
    y_ = y;
    start_ = 0;
    above2_ = y >= 2 ? row_window(plane_->row(y - 2), plane_->stride, 0) : 0;
    above1_ = y >= 1 ? row_window(plane_->row(y - 1), plane_->stride, 0) : 0;
    current_ = 0;
  }

  // Moves the windows on when the pixel `look_ahead` columns right of x lies past them; the
  // current row comes back from the plane, which holds what this row has decoded so far.
  void reach(std::uint32_t x, std::uint32_t look_ahead) noexcept {
    if (x + look_ahead < start_ + 32) return;
    start_ = x < 4 ? 0 : x - 4;
    above2_ = y_ >= 2 ? row_window(plane_->row(y_ - 2), plane_->stride, start_) : 0;
    above1_ = y_ >= 1 ? row_window(plane_->row(y_ - 1), plane_->stride, start_) : 0;
    current_ = row_window(plane_->row(y_), plane_->stride, start_);
  }

  // Pixels at a column the windows hold, counted from the windows' start; x - 1 is only asked
  // for once x is past the start.
  [[nodiscard]] std::uint32_t above2(std::uint32_t x) const noexcept { return bit(above2_, x); }
  [[nodiscard]] std::uint32_t above1(std::uint32_t x) const noexcept { return bit(above1_, x); }
  [[nodiscard]] std::uint32_t left_of(std::uint32_t x) const noexcept { return x == 0 ? 0 : bit(current_, x - 1); }
  void set_current(std::uint32_t x) noexcept { current_ |= 0x80000000U >> (x - start_); }

 private:
  [[nodiscard]] std::uint32_t bit(std::uint32_t window, std::uint32_t x) const noexcept {
    return (window >> (31 - (x - start_))) & 1U;
  }

  const Jbig2Bitmap* plane_;
  std::uint32_t y_ = 0;
  std::uint32_t start_ = 0;
  std::uint32_t above2_ = 0;
  std::uint32_t above1_ = 0;
  std::uint32_t current_ = 0;
};

// The context layout of one template: the rightmost column it reads, the row-start value and
// the update from the context of the pixel to the left, with the pixels that enter it at x.
template <int Template>
struct Layout;

template <>
struct Layout<0> {
  static constexpr std::uint32_t kLookAhead = 3;
  static std::uint32_t start(const ContextWindow& w) noexcept {
    return w.above2(0) << 12 | w.above2(1) << 11 | w.above1(0) << 6 | w.above1(1) << 5 | w.above1(2) << 4;
  }
  static std::uint32_t next(std::uint32_t c, const ContextWindow& w, std::uint32_t x) noexcept {
    return (((c & 0xFBF7) << 1) | w.above2(x + 2) << 11 | w.above1(x + 3) << 4 | w.left_of(x)) & 0xFFFF;
  }
};

template <>
struct Layout<1> {
  static constexpr std::uint32_t kLookAhead = 3;
  static std::uint32_t start(const ContextWindow& w) noexcept {
    return w.above2(0) << 10 | w.above2(1) << 9 | w.above1(0) << 5 | w.above1(1) << 4 | w.above1(2) << 3;
  }
  static std::uint32_t next(std::uint32_t c, const ContextWindow& w, std::uint32_t x) noexcept {
    return ((c & 0xEFB) << 1) | w.above2(x + 2) << 9 | w.above1(x + 3) << 3 | w.left_of(x);
  }
};

template <>
struct Layout<2> {
  static constexpr std::uint32_t kLookAhead = 2;
  static std::uint32_t start(const ContextWindow& w) noexcept {
    return w.above2(0) << 7 | w.above1(0) << 3 | w.above1(1) << 2;
  }
  static std::uint32_t next(std::uint32_t c, const ContextWindow& w, std::uint32_t x) noexcept {
    return ((c & 0x1BD) << 1) | w.above2(x + 1) << 7 | w.above1(x + 2) << 2 | w.left_of(x);
  }
};

template <>
struct Layout<3> {
  static constexpr std::uint32_t kLookAhead = 2;
  static std::uint32_t start(const ContextWindow& w) noexcept { return w.above1(0) << 5 | w.above1(1) << 4; }
  static std::uint32_t next(std::uint32_t c, const ContextWindow& w, std::uint32_t x) noexcept {
    return ((c & 0x1F7) << 1) | w.above1(x + 2) << 4 | w.left_of(x);
  }
};

// Bit x of a skip row.
inline bool skipped(const std::uint32_t* skip_row, std::uint32_t x) noexcept {
  return skip_row != nullptr && ((skip_row[x >> 5] >> (31 - (x & 31))) & 1U) != 0;
}

template <int Template>
void decode_plane(Jbig2Bitmap& plane, MqDecoder& decoder, std::span<std::uint8_t> contexts,
                  std::span<const std::uint32_t> skip, std::uint32_t skip_stride) noexcept {
  const std::uint32_t width = plane.width;
  ContextWindow window(plane);
  for (std::uint32_t y = 0; y < plane.height; ++y) {
    // Past the end of the data every decision is made up; rows the allowance cannot pay for stay
    // white rather than let a few bytes cost a decision per pixel of a huge plane.
    if (!decoder.afford(width)) break;
    std::uint32_t* row = plane.row(y);
    const std::uint32_t* skip_row = skip.empty() ? nullptr : skip.data() + std::size_t{y} * skip_stride;
    window.start_row(y);
    std::uint32_t context = Layout<Template>::start(window);
    for (std::uint32_t x = 0; x < width; ++x) {
      window.reach(x, Layout<Template>::kLookAhead);
      context = Layout<Template>::next(context, window, x);
      if (skipped(skip_row, x)) continue;
      if (decoder.decode(contexts[context]) == 0) continue;
      row[x >> 5] |= 0x80000000U >> (x & 31);
      window.set_current(x);
    }
  }
}

}  // namespace

TemplateRegionDecoder::TemplateRegionDecoder(std::uint8_t gb_template, std::uint32_t width, std::uint32_t height,
                                             MqDecoder& decoder, std::span<std::uint8_t> contexts,
                                             std::span<const std::uint32_t> skip, std::uint32_t skip_stride) noexcept
    : template_(gb_template > 3 ? 0 : gb_template),
      width_(width),
      height_(height),
      decoder_(&decoder),
      contexts_(contexts),
      skip_(skip),
      skip_stride_(skip_stride) {}

void TemplateRegionDecoder::decode(Jbig2Bitmap& plane) noexcept {
  // The plane must be the size this decoder was made for, and the states and the skip
  // bitmap large enough for it; anything else is a caller fault and decodes nothing.
  static constexpr std::size_t kContexts[] = {65536, 8192, 1024, 1024};
  if (plane.width != width_ || plane.height != height_ || contexts_.size() < kContexts[template_]) return;
  if (!skip_.empty() &&
      (skip_stride_ < plane.stride || skip_.size() / std::max<std::size_t>(skip_stride_, 1) < std::size_t{height_})) {
    return;
  }
  switch (template_) {
    case 0: decode_plane<0>(plane, *decoder_, contexts_, skip_, skip_stride_); break;
    case 1: decode_plane<1>(plane, *decoder_, contexts_, skip_, skip_stride_); break;
    case 2: decode_plane<2>(plane, *decoder_, contexts_, skip_, skip_stride_); break;
    default: decode_plane<3>(plane, *decoder_, contexts_, skip_, skip_stride_); break;
  }
}

}  // namespace quirelet::jbig2
