#pragma once
// Function-based shadings drawn from a lattice of exact function values: the function costs far
// more than mixing the outputs of four neighbours, and such functions are mostly smooth over a
// few device pixels. Cells where the mix strays from the exact values (a steep bend, the
// domain's edge, a failed evaluation) are evaluated pixel by pixel, and so is every pixel of a
// function that can step (a calculator or a stitching function). The colour conversion then
// takes each image row in one call.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <variant>

#include "gradient_table.hpp"
#include "quirelet/pdf-interpret/shading_encode.hpp"

namespace quirelet::pdf_raster {

// Side of a lattice cell in device pixels.
inline constexpr int kShadingCell = 8;
// Largest difference of a function output between the mix and the exact value at a cell's check
// points for the cell to be drawn from its mix: a quarter of an 8-bit step of a 0..1 component,
// so that a mixed colour rounds to the exact one's byte or a neighbour.
inline constexpr float kShadingCellTolerance = 0.25F / 255.0F;

// The premultiplied ARGB32 pixel of an exact sample: the shading's opacity and transfer applied.
// Every shaded pixel passes here, most without a transfer to apply.
[[nodiscard]] inline std::uint32_t shading_sample_pixel(const pdf_interpret::EncodedShading& shading,
                                                        const pdf_interpret::RgbaColor& sample) {
  const float alpha = sample[3] * shading.alpha;
  const pdf_interpret::RgbaColor color = std::holds_alternative<std::monostate>(shading.transfer)
                                             ? sample
                                             : pdf_interpret::apply_transfer_functions(sample, shading.transfer);
  return pack_premultiplied({color[0] * alpha, color[1] * alpha, color[2] * alpha, alpha});
}
// The pixel of the shading at a point of its parameter space; transparent for a point without
// colour.
[[nodiscard]] std::uint32_t shading_pixel_at(const pdf_interpret::EncodedShading& shading, pdf_interpret::Point point);

// Whether some pixel of a `width` x `height` ARGB32 image is not opaque.
[[nodiscard]] bool shading_image_translucent(const unsigned char* data, std::size_t stride, int width,
                                             int height) noexcept;

// Fills the `width` x `height` ARGB32 image of a function-based `shading` whose pixel (i, j)
// samples the device point (box.x0 + i + 0.5, box.y0 + j + 0.5). A pixel is its exact sample or
// one whose components are within a quarter step of it. With `by_bytes`, a space converting
// colours by their bytes alone keeps each finished pixel by those bytes; without, every colour
// goes through colors_to_rgba8, to the same image.
struct FunctionShadingFill {
  bool translucent = false;  // some pixel is not opaque
  std::size_t mixed = 0;     // pixels drawn from the lattice's mix
};
FunctionShadingFill fill_function_shading(const pdf_interpret::EncodedShading& shading, const pdf_interpret::Rect& box,
                                          int width, int height, unsigned char* data, std::size_t stride,
                                          bool by_bytes = true);

class FunctionImage;

// The same image filled a run of rows at a time, each row as the whole image has it: the lattice
// is laid over the whole box, and the colour memos last from one run to the next.
class FunctionShadingRows {
 public:
  FunctionShadingRows(const pdf_interpret::EncodedShading& shading, const pdf_interpret::Rect& box, int width,
                      int height, bool by_bytes = true);
  ~FunctionShadingRows();
  FunctionShadingRows(const FunctionShadingRows&) = delete;
  FunctionShadingRows& operator=(const FunctionShadingRows&) = delete;

  // Image rows first..end (end exclusive) into `data`, which starts at row `first`; the
  // translucency of those rows, and the pixels mixed so far.
  FunctionShadingFill fill(int first, int end, unsigned char* data, std::size_t stride);

 private:
  const pdf_interpret::EncodedShading& shading_;
  pdf_interpret::Rect box_;
  int width_;
  std::unique_ptr<FunctionImage> image_;  // none: sampled pixel by pixel
};

}  // namespace quirelet::pdf_raster
