#pragma once
// The rasteriser's front door: one page, with the appearances of its visible annotations, into
// premultiplied RGBA pixels.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "quirelet/pdf-interpret/interpreter_settings.hpp"
#include "quirelet/pdf-raster/render_cache.hpp"
#include "quirelet/pdf-syntax/dict.hpp"
#include "quirelet/pdf-syntax/page.hpp"

namespace quirelet::pdf_raster {

// One page job's drawing settings.
struct RasterSettings {
  std::optional<std::uint16_t> width;  // computed from the page and scale when absent
  std::optional<std::uint16_t> height;
  float scale_x = 1;  // device pixels per page unit
  float scale_y = 1;
  std::array<float, 4> background{1, 1, 1, 1};  // straight RGBA, 0..1
  std::array<float, 2> offset{0, 0};            // the buffer's top-left corner in the full page image
  // Rows of a shading's image sampled and painted at a time: 0 draws an image of a few
  // megabytes or more in bands of about a megabyte and a smaller one whole, a positive count
  // bands every image taller than it, a negative one draws every image whole. The pixels are the
  // same whichever is chosen.
  int shading_band_rows = 0;
};

// The pixel size the page is drawn at: the given sides, or the visible box (rotated) times the
// scale, floored and clamped to 0..65535.
[[nodiscard]] std::array<std::uint32_t, 2> output_size(const pdf_syntax::SyntaxPage& page,
                                                       const RasterSettings& raster);

// Draws `page` and its annotations into `pixels`, which must hold exactly width x height x 4
// bytes for the size output_size gives; any other length leaves the buffer untouched. The
// settings' first option says whether annotations are drawn, the second whether only Link
// and Widget annotations are.
void render_page_with_annotations(const pdf_syntax::SyntaxPage& page, RenderCache& cache,
                                  const pdf_interpret::InterpreterSettings& settings, const RasterSettings& raster,
                                  std::span<std::uint8_t> pixels);

// The numbers of an array entry of `dict`: reading stops at an element that cannot be read or
// resolved; an element that is not a number makes the whole result absent, as does a missing
// key or a value that is no array.
[[nodiscard]] std::optional<std::vector<float>> read_f32_list(const pdf_syntax::SyntaxDict& dict, std::string_view key);

}  // namespace quirelet::pdf_raster
