#include "mesh_shading_image.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "function_shading_grid.hpp"

namespace quirelet::pdf_raster {

void fill_mesh_shading(const pdf_interpret::EncodedShading& shading, const pdf_interpret::Rect& box, int width,
                       int height, unsigned char* data, std::size_t stride) {
  const auto& mesh = std::get<pdf_interpret::encoded::Mesh>(shading.kind);
  const pdf_interpret::ColorSpace& space = *shading.color_space;
  const std::size_t n = space.without_pattern().component_count();
  const std::uint32_t background = shading_sample_pixel(shading, shading.background);
  // The pixel a point falls in, as the store names it.
  const auto key = [](double v) { return static_cast<std::uint32_t>(v >= 0 ? std::min(v, 65535.0) : 0.0); };
  std::vector<float> components;
  std::vector<int> painted;
  std::vector<pdf_interpret::RgbaColor> colors;
  pdf_interpret::ColorMemo memo;
  std::optional<std::uint32_t> row_key;
  pdf_interpret::ShadingPixelMap::Row map_row;
  for (int j = 0; j < height; ++j) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(j) * stride);
    components.clear();
    painted.clear();
    for (int i = 0; i < width; ++i) {
      const pdf_interpret::Point p =
          pdf_interpret::transform_point(shading.to_shading, {box.x0 + i + 0.5, box.y0 + j + 0.5});
      // The device's rows are the map's rows unless the mapping turns them: look a row up only
      // when the pixel's row changes.
      if (const std::uint32_t y = key(p.y); y != row_key) {
        row_key = y;
        map_row = mesh.pixels.row(y);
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

}  // namespace quirelet::pdf_raster
