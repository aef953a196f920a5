#include "mesh_shading_image.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "function_shading_grid.hpp"

namespace quirelet::pdf_raster {

namespace {

// About this many pixels of stored components at a time: a page-sized mesh's store cost
// several times the page itself; a band of rows holds a few megabytes however large the page.
constexpr std::size_t kBandPixels = std::size_t{1} << 18;
constexpr int kMinBandRows = 8;

// The pixel a point falls in, as the store names it.
std::uint32_t key(double v) {
  return static_cast<std::uint32_t>(v >= 0 ? std::min(v, 65535.0) : 0.0);
}

}  // namespace

void fill_mesh_shading(const pdf_interpret::EncodedShading& shading, const pdf_interpret::Rect& box, int width,
                       int height, unsigned char* data, std::size_t stride, int band_rows) {
  const auto& mesh = std::get<pdf_interpret::encoded::Mesh>(shading.kind);
  const pdf_interpret::ColorSpace& space = *shading.color_space;
  const std::size_t n = space.without_pattern().component_count();
  const std::uint32_t background = shading_sample_pixel(shading, shading.background);
  if (band_rows <= 0)
    band_rows = std::max(kMinBandRows, static_cast<int>(kBandPixels / static_cast<std::size_t>(std::max(width, 1))));
  const auto point_at = [&](int i, int j) {
    return pdf_interpret::transform_point(shading.to_shading, {box.x0 + i + 0.5, box.y0 + j + 0.5});
  };
  std::vector<float> components;
  std::vector<int> painted;
  std::vector<pdf_interpret::RgbaColor> colors;
  pdf_interpret::ColorMemo memo;
  pdf_interpret::ShadingPixelMap band =
      pdf_interpret::ShadingPixelMap::over(mesh.drawn ? pdf_interpret::Rect{} : mesh.area);
  for (int j0 = 0; j0 < height; j0 += band_rows) {
    const int j1 = std::min(height, j0 + band_rows);
    // The store rows the band's pixels fall in: the mapping is affine, so its corners bound them.
    std::uint32_t first = 0xFFFFFFFFU, last = 0;
    for (const int i : {0, width - 1}) {
      for (const int j : {j0, j1 - 1}) {
        const std::uint32_t y = key(point_at(i, j).y);
        first = std::min(first, y);
        last = std::max(last, y);
      }
    }
    // A mesh drawn whole when it was encoded is read from there.
    if (!mesh.drawn) pdf_interpret::rasterize_mesh_rows(mesh, first, last + 1, band);
    const pdf_interpret::ShadingPixelMap& store = mesh.drawn ? *mesh.drawn : band;
    std::optional<std::uint32_t> row_key;
    pdf_interpret::ShadingPixelMap::Row map_row;
    for (int j = j0; j < j1; ++j) {
      auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(j) * stride);
      components.clear();
      painted.clear();
      for (int i = 0; i < width; ++i) {
        const pdf_interpret::Point p = point_at(i, j);
        // The device's rows are the map's rows unless the mapping turns them: look a row up only
        // when the pixel's row changes.
        if (const std::uint32_t y = key(p.y); y != row_key) {
          row_key = y;
          map_row = store.row(y);
        }
        const auto stored = map_row.at(key(p.x));
        if (!stored) {
          row[i] = background;
          continue;
        }
        std::span<const float> values = *stored;
        std::optional<pdf_interpret::ColorComponents> outputs;
        if (mesh.function) {
          pdf_interpret::ColorComponents inputs;
          for (const float v : values) inputs.push_back(v);
          outputs = mesh.function->evaluate(inputs);
          if (!outputs) {
            row[i] = 0;
            continue;
          }
          values = outputs->items();
        }
        if (values.size() != n) {
          row[i] = shading_sample_pixel(shading, pdf_interpret::color_to_rgba8(space, values, 1.0F));
          continue;
        }
        components.insert(components.end(), values.begin(), values.end());
        painted.push_back(i);
      }
      colors.resize(painted.size());
      pdf_interpret::colors_to_rgba8(space, components, colors, &memo);
      for (std::size_t k = 0; k < painted.size(); ++k) row[painted[k]] = shading_sample_pixel(shading, colors[k]);
    }
  }
}

}  // namespace quirelet::pdf_raster
