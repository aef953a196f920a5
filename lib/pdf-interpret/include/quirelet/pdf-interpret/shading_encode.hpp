#pragma once
// A shading prepared for one painting: gradients and function-based shadings keep their
// function for per-pixel evaluation; meshes keep their triangles or patches with what each
// reaches, so that the drawing device rasterises them a band of rows at a time into a map from
// pixel to interpolated colour and samples that at every pixel centre it paints.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "quirelet/pdf-interpret/colour_convert.hpp"
#include "quirelet/pdf-interpret/pattern.hpp"

namespace quirelet::pdf_interpret {

// The interpolated colour components of the pixels a mesh covers, in one flat array of whole
// rows of the area's pixel rectangle, a row taking its room when a triangle first reaches it (a
// mesh covers most of what it is painted over, and a table of small vectors costs several times
// the colours it holds). Pixels are named by their integer corner, each coordinate clamped to
// 0..65535. A map may keep each component as the byte unit_to_byte makes of it instead, for a
// reader that wants no more: a quarter of the room and of the traffic.
class ShadingPixelMap {
 public:
  Point min;
  Point max;
  std::uint64_t visits_left = 0;

  enum class Keep { Floats, Bytes };

  // An empty map over `area`, with 8 pixel tests allowed per pixel of it.
  [[nodiscard]] static ShadingPixelMap over(const Rect& area, Keep keep = Keep::Floats);
  [[nodiscard]] bool keeps_bytes() const noexcept { return keep_ == Keep::Bytes; }

  // Forgets every stored pixel and from now on stores only rows [first_row, row_end) (absolute
  // pixel rows): a mesh drawn band by band reuses one map's storage for every band.
  void keep_rows(std::uint32_t first_row, std::uint32_t row_end);

  // The pixels of one row, for reading a row without looking the row up again per pixel; valid
  // until the map next stores a pixel. A map of floats is read through at() and values(), one of
  // bytes through bytes_at() and bytes(); the other pair finds nothing.
  class Row {
   public:
    // The components stored for pixel x of the row; none when the mesh does not cover it.
    [[nodiscard]] std::optional<std::span<const float>> at(std::uint32_t x) const noexcept {
      if (values_ == nullptr || x < x0_ || x - x0_ >= columns_) return std::nullopt;
      const std::uint16_t count = counts_[x - x0_];
      if (count == 0) return std::nullopt;
      return std::span<const float>(values_ + std::size_t{x - x0_} * stride_, count - 1U);
    }
    [[nodiscard]] std::optional<std::span<const std::uint8_t>> bytes_at(std::uint32_t x) const noexcept {
      if (bytes_ == nullptr || x < x0_ || x - x0_ >= columns_) return std::nullopt;
      const std::uint16_t count = counts_[x - x0_];
      if (count == 0) return std::nullopt;
      return std::span<const std::uint8_t>(bytes_ + std::size_t{x - x0_} * stride_, count - 1U);
    }

    // The row's storage, for a reader going over it whole: from column first_column() on, each
    // column's 1 + count of components stored (0: not covered) and its stride() components
    // (those of a column not covered are left from earlier use). Empty for a row nothing was
    // stored in.
    [[nodiscard]] std::span<const std::uint16_t> counts() const noexcept {
      if (counts_ == nullptr) return {};
      return {counts_, columns_};
    }
    [[nodiscard]] std::span<const float> values() const noexcept {
      if (values_ == nullptr) return {};
      return {values_, std::size_t{columns_} * stride_};
    }
    [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept {
      if (bytes_ == nullptr) return {};
      return {bytes_, std::size_t{columns_} * stride_};
    }
    [[nodiscard]] std::uint32_t first_column() const noexcept { return x0_; }
    [[nodiscard]] std::size_t stride() const noexcept { return stride_; }

   private:
    friend class ShadingPixelMap;
    const std::uint16_t* counts_ = nullptr;  // null: nothing stored in the row
    const float* values_ = nullptr;          // one of these two is set with counts_
    const std::uint8_t* bytes_ = nullptr;
    std::uint32_t x0_ = 0, columns_ = 0;
    std::size_t stride_ = 0;
  };

  // The components stored for pixel (x, y); none when the mesh does not cover it.
  [[nodiscard]] std::optional<std::span<const float>> find(std::uint32_t x, std::uint32_t y) const noexcept {
    return row(y).at(x);
  }
  [[nodiscard]] std::optional<std::span<const std::uint8_t>> find_bytes(std::uint32_t x,
                                                                        std::uint32_t y) const noexcept {
    return row(y).bytes_at(x);
  }
  // Row y; a row outside the map, or one no triangle reached, covers nothing.
  [[nodiscard]] Row row(std::uint32_t y) const noexcept;
  // Room for `count` components at pixel (x, y), which from now on counts as covered; empty
  // when the pixel lies outside the map's rectangle, or the map keeps bytes. The storage is made
  // on first use.
  [[nodiscard]] std::span<float> store(std::uint32_t x, std::uint32_t y, std::size_t count);
  [[nodiscard]] bool empty() const noexcept { return stored_ == 0; }

  // Stores into one row, for a caller storing many pixels of it: the row is looked up once.
  // Valid until the map next stores through anything else.
  class RowStore {
   public:
    // As store(x, y, count) for the row's y and the count it was made with.
    [[nodiscard]] std::span<float> at(std::uint32_t x) noexcept {
      float* out = floats_at(x);
      return out == nullptr ? std::span<float>{} : std::span<float>(out, count_);
    }
    // The same as pointers to the count's room, null where at() is empty; for a map of bytes,
    // room for the bytes of the components.
    [[nodiscard, gnu::always_inline]] float* floats_at(std::uint32_t x) noexcept {
      return values_ == nullptr || !cover(x) ? nullptr : values_ + std::size_t{x - x0_} * stride_;
    }
    [[nodiscard, gnu::always_inline]] std::uint8_t* bytes_at(std::uint32_t x) noexcept {
      return bytes_ == nullptr || !cover(x) ? nullptr : bytes_ + std::size_t{x - x0_} * stride_;
    }
    [[nodiscard]] bool keeps_bytes() const noexcept { return bytes_ != nullptr; }
    [[nodiscard]] std::size_t count() const noexcept { return count_; }
    // Stores pixel x's components, the first count() of `values` (which holds that many), as
    // floats or as their bytes.
    void put(std::uint32_t x, std::span<const float> values) noexcept;

   private:
    friend class ShadingPixelMap;
    [[nodiscard, gnu::always_inline]] bool cover(std::uint32_t x) noexcept {
      if (x < x0_ || x - x0_ >= columns_) return false;
      std::uint16_t& stored = counts_[x - x0_];
      if (stored == 0) ++*stored_pixels_;
      stored = mark_;
      return true;
    }
    std::uint16_t* counts_ = nullptr;  // null: the row is not kept
    float* values_ = nullptr;          // one of these two is set with counts_
    std::uint8_t* bytes_ = nullptr;
    std::size_t* stored_pixels_ = nullptr;
    std::uint32_t x0_ = 0, columns_ = 0;
    std::size_t stride_ = 0, count_ = 0;
    std::uint16_t mark_ = 0;
  };
  // Row y ready for pixels of `count` components; a row outside what is kept stores nothing.
  // The row takes its room at once, as the first pixel stored into it would make it.
  [[nodiscard]] RowStore store_row(std::uint32_t y, std::size_t count);

 private:
  static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);
  void widen(std::size_t count);
  void reserve_every_row();
  std::size_t make_row(std::uint32_t y, std::size_t count);

  Keep keep_ = Keep::Floats;
  std::uint32_t x0_ = 0, y0_ = 0, columns_ = 0;
  std::size_t kept_first_ = 0, kept_end_ = 0;  // the rows stored, relative to y0_
  std::size_t stride_ = 0;                     // components per pixel; the most any stored colour had
  std::size_t stored_ = 0;
  std::size_t used_ = 0;                // pixels of the storage in rows made since keep_rows
  std::vector<std::size_t> row_start_;  // per row: its first pixel's index, kNoRow before use
  // The storage of the rows, kept from band to band: only a row's counts start at 0 again.
  std::vector<float> values_;          // stride_ per pixel, for a map of floats
  std::vector<std::uint8_t> bytes_;    // the same for a map of bytes
  std::vector<std::uint16_t> counts_;  // per pixel: 1 + components stored; 0: not covered
};

namespace encoded {
struct Gradient {
  std::shared_ptr<const ShadingFunction> function;
  bool radial = false;
  double dx = 0, dy = 0, r0 = 0, r1 = 0;
  std::array<float, 2> domain{0, 1};
  std::array<bool, 2> extend{false, false};
};
struct FunctionBased {
  std::shared_ptr<const ShadingFunction> function;
  std::array<double, 4> domain{};  // x0, y0, x1, y1
};
// The rows [first, end) that a triangle, or a patch's grid, reaches in the area.
struct MeshRows {
  std::uint32_t first = 0, end = 0;
};
// Where the area's pixel tests ran out: triangle `triangle` of the drawing order (a patch's
// grid counting as its 722 triangles) stores nothing past row `row`, and in that row nothing
// at or past column `column_end`; no later triangle stores anything.
struct MeshStop {
  std::uint64_t triangle = 0;
  std::uint32_t row = 0;
  std::uint64_t column_end = 0;
};
struct Mesh {
  std::shared_ptr<const ShadingFunction> function;  // null: the stored values are the colour
  std::shared_ptr<const ShadingGeometry> geometry;  // its triangles or patches
  Matrix transform = kIdentityMatrix;               // shading space to device space
  Rect area{};
  // Per triangle (per patch) in drawing order, the rows it reaches; the drawing ends with the
  // last, where the shading budget or the pixel tests ran out.
  std::vector<MeshRows> reach;
  std::optional<MeshStop> stop;
  std::uint64_t visits_left = 0;  // the area's pixel tests left after the whole drawing
  // The whole area's pixels, drawn at once when the area is small enough for its store to cost
  // little: planning and then drawing band by band would go over the triangles twice. When
  // present, `reach` and `stop` are not worked out.
  std::optional<ShadingPixelMap> drawn;
  // For a patch mesh, per planned patch, the rows reached by each column of its grid's cells and
  // then by each row of them.
  std::vector<MeshRows> cell_rows;
};
struct Empty {};
}  // namespace encoded

struct EncodedShading {
  TransferFunctions transfer;
  std::variant<encoded::Gradient, encoded::FunctionBased, encoded::Mesh, encoded::Empty> kind;
  SharedColorSpace color_space;
  Matrix to_shading = kIdentityMatrix;  // device space to the kind's parameter space
  RgbaColor background{0, 0, 0, 0};
  float alpha = 1.0F;
};

// `paint.matrix` maps shading space to device space; `area` is the device rectangle to cover.
// Mesh triangles are charged to the calling thread's shading budget here.
// A mesh over an area of at most `whole_mesh_pixels` pixels is drawn at once into `drawn`; a
// larger one is planned for drawing band by band.
inline constexpr std::uint64_t kWholeMeshPixels = std::uint64_t{1} << 21;
[[nodiscard]] EncodedShading encode_shading(const ShadingPattern& paint, const Rect& area,
                                            std::uint64_t whole_mesh_pixels = kWholeMeshPixels);

// The colour at a point already mapped through `to_shading`; none leaves the pixel transparent.
[[nodiscard]] std::optional<RgbaColor> sample_shading(const EncodedShading& shading, Point point,
                                                      const RgbaColor& background, const ColorSpace& color_space);

// The two halves of sampling a gradient, for callers that evaluate its colours once per
// position rather than once per pixel. The position s in 0..1 at a point already mapped through
// `to_shading`, the extends applied; none where the gradient shows its background.
[[nodiscard]] std::optional<float> gradient_position(const encoded::Gradient& gradient, Point point) noexcept;
// The colour at position s: the function evaluated at t0 + s (t1 - t0), then converted through
// `color_space`; none when the function cannot be evaluated there.
[[nodiscard]] std::optional<RgbaColor> gradient_color(const encoded::Gradient& gradient, float s,
                                                      const ColorSpace& color_space);

// The pixels of rows [first_row, row_end) of a mesh's area, stored in `map` (made over the
// mesh's area) exactly as drawing the whole mesh at once stores them. A mesh already `drawn`
// is copied from there.
void rasterize_mesh_rows(const encoded::Mesh& mesh, std::uint32_t first_row, std::uint32_t row_end,
                         ShadingPixelMap& map);
// The same for every row of the area.
[[nodiscard]] ShadingPixelMap rasterize_mesh(const encoded::Mesh& mesh);
// Whether every colour of the mesh's triangles or patches holds exactly `components`
// components, so that every pixel drawn stores that many.
[[nodiscard]] bool every_mesh_color_has(const encoded::Mesh& mesh, std::size_t components) noexcept;

// Rasterises `triangles` (shading space, mapped by `transform`) into `map`; false when the
// shading budget or the map's pixel tests ran out.
[[nodiscard]] bool rasterize_shading_triangles(ShadingPixelMap& map, std::span<const ShadingTriangle> triangles,
                                               const Matrix& transform);
// The barycentric mix at `p` of the colours of a device-space triangle.
[[nodiscard]] ColorComponents interpolate_triangle_color(const ShadingTriangle& triangle, Point p);
// The same mix for the triangle's points `a`, `b`, `c` (device space) and its vertex colours,
// written to `out`, which holds a's component count.
void interpolate_triangle_color(const ShadingTriangle& triangle, Point a, Point b, Point c, Point p,
                                std::span<float> out) noexcept;

// Appends the 722 triangles of a 20 x 20 grid over the patch surface.
void tessellate_coons_patch(const CoonsPatch& patch, std::vector<ShadingTriangle>& triangles);
void tessellate_tensor_patch(const TensorPatch& patch, std::vector<ShadingTriangle>& triangles);
[[nodiscard]] Point coons_patch_point(const CoonsPatch& patch, double u, double v) noexcept;
[[nodiscard]] Point tensor_patch_point(const TensorPatch& patch, double u, double v) noexcept;
// The bilinear mix of the corner colours at (u, v); the same for both patch kinds.
[[nodiscard]] ColorComponents coons_patch_color(const CoonsPatch& patch, double u, double v);
[[nodiscard]] ColorComponents tensor_patch_color(const TensorPatch& patch, double u, double v);

}  // namespace quirelet::pdf_interpret
