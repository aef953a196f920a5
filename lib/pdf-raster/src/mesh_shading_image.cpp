#include "mesh_shading_image.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "function_shading_grid.hpp"
#include "quirelet/pdf-interpret/colour_conversion.hpp"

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

// The pixels of a mesh whose colours are those of a device space without a function. Such a
// space converts the components' bytes and nothing else of them, and each channel of the pixel
// (its transfer and opacity applied) depends on the same channel of the converted colour alone:
// a table per channel, worked out once through the pixel's own steps, gives the pixel. Grey and
// RGB bytes are their own conversion; CMYK bytes of a row go through the conversion in one call.
class BytePixels {
 public:
  // The tables for the shading, when its colours are bytes of this kind.
  static std::optional<BytePixels> of(const pdf_interpret::EncodedShading& shading, bool has_function) {
    const pdf_interpret::ColorSpace& underlying = shading.color_space->without_pattern();
    const pdf_interpret::ColorSpaceKind kind = underlying.kind();
    if (has_function ||
        (kind != pdf_interpret::ColorSpaceKind::DeviceGray && kind != pdf_interpret::ColorSpaceKind::DeviceRgb &&
         kind != pdf_interpret::ColorSpaceKind::DeviceCmyk))
      return std::nullopt;
    return BytePixels(shading, underlying);
  }

  // Starts a row of the image, `width` pixels wide.
  void begin_row(std::uint32_t* row, int width) {
    row_ = row;
    waiting_count_ = 0;
    // Room for a whole row's CMYK colours, made once: a row's pixels are then copied in place.
    if (n_ == 4 && waiting_.size() < static_cast<std::size_t>(width)) {
      waiting_.resize(static_cast<std::size_t>(width));
      inks_.resize(4 * waiting_.size());
    }
  }

  // Pixel i of the row from its components, as many as the space has.
  void put(int i, std::span<const float> values) {
    using pdf_interpret::unit_to_byte;
    if (n_ == 1) {
      const std::uint8_t grey = unit_to_byte(values[0]);
      row_[i] = pixel(grey, grey, grey);
    } else if (n_ == 3) {
      row_[i] = pixel(unit_to_byte(values[0]), unit_to_byte(values[1]), unit_to_byte(values[2]));
    } else {
      std::uint8_t* ink = inks_.data() + 4 * waiting_count_;
      for (std::size_t c = 0; c < 4; ++c) ink[c] = unit_to_byte(values[c]);
      waiting_[waiting_count_++] = i;
    }
  }

  // The same from the components' bytes.
  void put_bytes(int i, const std::uint8_t* b) {
    if (n_ == 1) {
      row_[i] = pixel(b[0], b[0], b[0]);
    } else if (n_ == 3) {
      row_[i] = pixel(b[0], b[1], b[2]);
    } else {
      std::memcpy(inks_.data() + 4 * waiting_count_, b, 4);
      waiting_[waiting_count_++] = i;
    }
  }

  // Converts the row's CMYK colours and writes them.
  void end_row() {
    if (waiting_count_ == 0) return;
    rgb_.resize(3 * waiting_count_);
    // A run of whole CMYK colours always converts.
    (void)space_.convert_bytes_to_rgb8(std::span<const std::uint8_t>(inks_).first(4 * waiting_count_), rgb_);
    for (std::size_t k = 0; k < waiting_count_; ++k)
      row_[waiting_[k]] = pixel(rgb_[3 * k], rgb_[3 * k + 1], rgb_[3 * k + 2]);
  }

  [[nodiscard]] std::size_t components() const noexcept { return n_; }

 private:
  BytePixels(const pdf_interpret::EncodedShading& shading, const pdf_interpret::ColorSpace& space)
      : space_(space), n_(space.component_count()) {
    for (std::size_t v = 0; v < 256; ++v) {
      const float unit = static_cast<float>(v) / 255.0F;
      const std::uint32_t only_red = shading_sample_pixel(shading, {unit, 0.0F, 0.0F, 1.0F});
      const std::uint32_t only_green = shading_sample_pixel(shading, {0.0F, unit, 0.0F, 1.0F});
      const std::uint32_t only_blue = shading_sample_pixel(shading, {0.0F, 0.0F, unit, 1.0F});
      red_[v] = (only_red & 0x00FF0000U) | (only_red & 0xFF000000U);
      green_[v] = only_green & 0x0000FF00U;
      blue_[v] = only_blue & 0x000000FFU;
    }
  }

  [[nodiscard]] std::uint32_t pixel(std::uint8_t r, std::uint8_t g, std::uint8_t b) const noexcept {
    return red_[r] | green_[g] | blue_[b];
  }

  const pdf_interpret::ColorSpace& space_;
  std::size_t n_;
  std::array<std::uint32_t, 256> red_{}, green_{}, blue_{};  // the opacity rides with red
  std::uint32_t* row_ = nullptr;
  std::vector<std::uint8_t> inks_;  // the CMYK bytes of the row's first waiting_count_ pixels
  std::vector<int> waiting_;        // those pixels' columns
  std::size_t waiting_count_ = 0;
  std::vector<std::uint8_t> rgb_;
};

// Every component of a stored row as unit_to_byte gives it. The vector form takes the same
// steps: max(v, 0) sends NaN to 0 as the select does, and min(., 255) keeps 255.
void row_bytes(std::span<const float> values, std::vector<std::uint8_t>& out) {
  out.resize(values.size());
  std::size_t k = 0;
#if defined(__SSE2__)
  const __m128 scale = _mm_set1_ps(255.0F), half = _mm_set1_ps(0.5F), zero = _mm_setzero_ps(), top = scale;
  for (; k + 16 <= values.size(); k += 16) {
    const auto word = [&](std::size_t q) {
      const __m128 v = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(values.data() + k + 4 * q), scale), half);
      return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, zero), top));
    };
    const __m128i low = _mm_packs_epi32(word(0), word(1)), high = _mm_packs_epi32(word(2), word(3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.data() + k), _mm_packus_epi16(low, high));
  }
#endif
  for (; k < values.size(); ++k) out[k] = pdf_interpret::unit_to_byte(values[k]);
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
  std::optional<BytePixels> bytes = BytePixels::of(shading, mesh.function != nullptr);
  // Such a mesh whose every colour holds the space's components is drawn into a store of the
  // bytes those make: it is read as nothing else.
  const bool byte_store = bytes && !mesh.drawn && pdf_interpret::every_mesh_color_has(mesh, n);
  // A mapping that keeps the device's rows level reads one stored row per image row: that row's
  // components are made bytes together, and each pixel's bytes are read from there.
  const bool level_rows = shading.to_shading[1] == 0.0;
  std::vector<std::uint8_t> stored_bytes;
  // One that keeps its columns upright too maps pixel i to the same stored column in every row.
  std::vector<std::uint32_t> columns;
  if (level_rows && shading.to_shading[2] == 0.0)
    for (int i = 0; i < width; ++i) columns.push_back(key(point_at(i, 0).x));
  // False, with nothing written, where some pixel's components are not the space's count. A
  // store of bytes holds the space's count at every pixel.
  const auto fill_byte_row = [&](int j, const pdf_interpret::ShadingPixelMap& store, std::uint32_t* row) {
    const pdf_interpret::ShadingPixelMap::Row map_row = store.row(key(point_at(0, j).y));
    const std::span<const std::uint16_t> counts = map_row.counts();
    const std::size_t step = map_row.stride();
    const std::uint32_t x0 = map_row.first_column();
    const std::uint8_t* row_components = map_row.bytes().data();
    if (!byte_store) {
      const auto full = static_cast<std::uint16_t>(n + 1);
      for (const std::uint16_t c : counts)
        if (c != 0 && c != full) return false;
      row_bytes(map_row.values(), stored_bytes);
      row_components = stored_bytes.data();
    }
    bytes->begin_row(row, width);
    for (int i = 0; i < width; ++i) {
      const std::uint32_t x = columns.empty() ? key(point_at(i, j).x) : columns[static_cast<std::size_t>(i)];
      if (x < x0 || x - x0 >= counts.size() || counts[x - x0] == 0) {
        row[i] = background;
        continue;
      }
      bytes->put_bytes(i, row_components + std::size_t{x - x0} * step);
    }
    bytes->end_row();
    return true;
  };
  pdf_interpret::ShadingPixelMap band = pdf_interpret::ShadingPixelMap::over(
      mesh.drawn ? pdf_interpret::Rect{} : mesh.area,
      byte_store ? pdf_interpret::ShadingPixelMap::Keep::Bytes : pdf_interpret::ShadingPixelMap::Keep::Floats);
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
      if (bytes && level_rows && fill_byte_row(j, store, row)) continue;
      components.clear();
      painted.clear();
      if (bytes) bytes->begin_row(row, width);
      for (int i = 0; i < width; ++i) {
        const pdf_interpret::Point p = point_at(i, j);
        // The device's rows are the map's rows unless the mapping turns them: look a row up only
        // when the pixel's row changes.
        if (const std::uint32_t y = key(p.y); y != row_key) {
          row_key = y;
          map_row = store.row(y);
        }
        if (byte_store) {
          const auto stored = map_row.bytes_at(key(p.x));
          if (stored)
            bytes->put_bytes(i, stored->data());
          else
            row[i] = background;
          continue;
        }
        const auto stored = map_row.at(key(p.x));
        if (!stored) {
          row[i] = background;
          continue;
        }
        std::span<const float> values = *stored;
        if (bytes && values.size() == bytes->components()) {
          bytes->put(i, values);
          continue;
        }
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
      if (bytes) bytes->end_row();
      colors.resize(painted.size());
      pdf_interpret::colors_to_rgba8(space, components, colors, &memo);
      for (std::size_t k = 0; k < painted.size(); ++k) row[painted[k]] = shading_sample_pixel(shading, colors[k]);
    }
  }
}

}  // namespace quirelet::pdf_raster
