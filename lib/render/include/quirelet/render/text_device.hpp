#pragma once
// The text-extraction device: the content interpreter's output interface that keeps nothing
// but the text of the glyphs shown. Each glyph becomes one TextChar per Unicode character, with
// its cell box in display space, filed under the direction in which the glyph advances. Paths,
// clips, images and groups are ignored.
//
// While the environment variable QUIRELET_TEXT_DEBUG is present, every glyph received is traced
// on standard error.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "quirelet/pdf-interpret/content_device.hpp"
#include "quirelet/render/page_text.hpp"

namespace quirelet::render {

// The list a glyph goes to; display space has y growing downwards.
enum class TextDirection : std::uint8_t {
  Rightward = 0,  // ordinary upright text
  Downward = 1,   // text turned 90 degrees clockwise, and vertical writing
  Leftward = 2,   // upside-down text
  Upward = 3,     // text turned 90 degrees counter-clockwise
  Mirrored = 4,   // text mirrored left to right: upright glyphs advancing leftward
};
inline constexpr std::size_t kTextDirectionCount = 5;

// The lists of TextChar, one per TextDirection, each in content order.
using DirectionLists = std::array<std::vector<TextChar>, kTextDirectionCount>;

// The direction of a glyph whose glyph-space advance maps to (dx, dy) in display space: a tie
// |dx| == |dy| counts as horizontal.
[[nodiscard]] TextDirection text_direction_of(double dx, double dy) noexcept;

// The glyph transform followed by the transform: M(p) = transform(glyph_transform(p)).
[[nodiscard]] pdf_interpret::Matrix glyph_to_display(const pdf_interpret::Matrix& transform,
                                                     const pdf_interpret::Matrix& glyph_transform) noexcept;

// A matrix as the trace writes it: "[a, b, c, d, e, f]", each number the shortest decimal that
// reads back as the same double, always with a fractional part, in exponent form at magnitudes
// of at least 1e16 or below 1e-4 (zero excepted).
[[nodiscard]] std::string format_trace_matrix(const pdf_interpret::Matrix& m);

class TextDevice {
 public:
  // The glyph operation: the interpreter calls it for every glyph shown in rendering modes 0
  // to 6 (twice in modes 2 and 6, which the layout deduplicates). While tracing, a standard
  // error that cannot be written throws std::runtime_error, which the page job's crash
  // containment reports.
  void draw_glyph(const pdf_interpret::Glyph& glyph, const pdf_interpret::Matrix& transform,
                  const pdf_interpret::Matrix& glyph_transform);

  // The list of one direction, in content order.
  [[nodiscard]] const std::vector<TextChar>& chars(TextDirection direction) const noexcept {
    return lists_[static_cast<std::size_t>(direction)];
  }
  // Moves the four lists out, leaving the device empty.
  [[nodiscard]] DirectionLists take_lists() noexcept;

  // ContentDevice operations. Every glyph operation is a text_device_draw_glyph; the rest do
  // nothing.
  void set_soft_mask(const pdf_interpret::SharedSoftMask&) noexcept {}
  void set_blend_mode(pdf_interpret::BlendMode) noexcept {}
  void fill_path(const pdf_interpret::Path&, const pdf_interpret::Matrix&, const pdf_interpret::Paint&,
                 pdf_interpret::FillRule) noexcept {}
  void stroke_path(const pdf_interpret::Path&, const pdf_interpret::Matrix&, const pdf_interpret::Paint&,
                   const pdf_interpret::StrokeProps&) noexcept {}
  void push_clip(const pdf_interpret::Path&, pdf_interpret::FillRule) noexcept {}
  void pop_clip() noexcept {}
  void fill_glyph(const pdf_interpret::Glyph& glyph, const pdf_interpret::Matrix& transform,
                  const pdf_interpret::Matrix& glyph_transform, const pdf_interpret::Paint&) {
    draw_glyph(glyph, transform, glyph_transform);
  }
  void stroke_glyph(const pdf_interpret::Glyph& glyph, const pdf_interpret::Matrix& transform,
                    const pdf_interpret::Matrix& glyph_transform, const pdf_interpret::StrokeProps&,
                    const pdf_interpret::Paint&) {
    draw_glyph(glyph, transform, glyph_transform);
  }
  void invisible_glyph(const pdf_interpret::Glyph& glyph, const pdf_interpret::Matrix& transform,
                       const pdf_interpret::Matrix& glyph_transform, const pdf_interpret::Paint&) {
    draw_glyph(glyph, transform, glyph_transform);
  }
  void draw_image(const pdf_interpret::ImageXObject&, const pdf_interpret::Matrix&,
                  const std::optional<pdf_interpret::Paint>&) noexcept {}
  void push_group(float, const pdf_interpret::SharedSoftMask&, pdf_interpret::BlendMode) noexcept {}
  void pop_group() noexcept {}

 private:
  DirectionLists lists_;
};

static_assert(pdf_interpret::ContentDevice<TextDevice>);

// The free-function form of the glyph operation.
inline void text_device_draw_glyph(TextDevice& device, const pdf_interpret::Glyph& glyph,
                                   const pdf_interpret::Matrix& transform,
                                   const pdf_interpret::Matrix& glyph_transform) {
  device.draw_glyph(glyph, transform, glyph_transform);
}

}  // namespace quirelet::render
