#pragma once
// Smooth shadings as loaded from their dictionaries: the common keys, the geometry of each of
// the seven shading types, and the decoding of the bit-packed vertex data of the mesh types.
// Loading is all or nothing and silent; drawing happens elsewhere.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "quirelet/pdf-interpret/colour_space.hpp"
#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-interpret/path.hpp"
#include "quirelet/pdf-interpret/pdf_function.hpp"
#include "quirelet/pdf-syntax/stream.hpp"

namespace quirelet::pdf_interpret {

// The same 128-bit digest of a dictionary's source bytes that keys fonts.
using ShadingKey = FontKey;

struct MeshVertex {
  Point point;
  ColorComponents color;  // the components, or the parametric value t for a mesh with a function
  std::uint32_t flag = 0;
};

struct ShadingTriangle {
  MeshVertex a, b, c;
};

// Control points in stream order; colours at the corners p00, p03, p33, p30.
struct CoonsPatch {
  std::array<Point, 12> points{};
  std::array<ColorComponents, 4> colors;
};
struct TensorPatch {
  std::array<Point, 16> points{};
  std::array<ColorComponents, 4> colors;
};

namespace shading_geometry {
struct FunctionBased {
  ShadingFunction function;
  std::array<float, 4> domain{0, 1, 0, 1};  // x0, x1, y0, y1
  Matrix matrix = kIdentityMatrix;
};
struct RadialAxial {
  ShadingFunction function;
  std::array<float, 6> coords{};  // axial: x0 y0 x1 y1 0 0; radial: x0 y0 r0 x1 y1 r1
  std::array<float, 2> domain{0, 1};
  std::array<bool, 2> extend{false, false};
  bool axial = true;
};
struct TriangleMesh {
  std::vector<ShadingTriangle> triangles;
  std::optional<ShadingFunction> function;
};
struct CoonsPatchMesh {
  std::vector<CoonsPatch> patches;
  std::optional<ShadingFunction> function;
};
struct TensorProductPatchMesh {
  std::vector<TensorPatch> patches;
  std::optional<ShadingFunction> function;
};
// Axial or radial shading whose ends coincide: paints nothing.
struct Dummy {};
}  // namespace shading_geometry

using ShadingGeometry =
    std::variant<shading_geometry::FunctionBased, shading_geometry::RadialAxial, shading_geometry::TriangleMesh,
                 shading_geometry::CoonsPatchMesh, shading_geometry::TensorProductPatchMesh, shading_geometry::Dummy>;

// Immutable once loaded; shared by the loaders, the paints and the drawing side.
struct Shading {
  std::optional<ColorComponents> background;
  ShadingKey cache_key = 0;
  // The BBox rectangle as a closed path in shading space; paints map it to device space.
  std::optional<Path> bbox;
  std::shared_ptr<const ShadingGeometry> geometry;
  SharedColorSpace color_space;
};

// Loads a shading resource: `dict` is the dictionary (a stream's own dictionary for a stream),
// `stream` the stream when the resource is one. None when the shading is unusable.
[[nodiscard]] std::optional<Shading> read_shading_dict(const pdf_syntax::SyntaxDict& dict,
                                                       const pdf_syntax::SyntaxStream* stream,
                                                       const std::shared_ptr<SharedValueCache>& cache);

// The Function entry: an array of one function per component of `space`, or one function.
[[nodiscard]] std::optional<ShadingFunction> read_shading_function(const pdf_syntax::SyntaxDict& dict,
                                                                   const ColorSpace& space);

// Mesh decoding: the numbers every field read of one mesh needs.
struct MeshDecodeParams {
  float coord_max = 0;
  float comp_max = 0;
  std::array<float, 2> x_range{};
  std::array<float, 2> y_range{};
  std::uint8_t bits_per_coordinate = 0;
  std::uint8_t bits_per_component = 0;
  std::span<const float> color_ranges;  // the Decode numbers from the fifth on

  // None when `decode` holds fewer than four numbers.
  [[nodiscard]] static std::optional<MeshDecodeParams> make(std::span<const float> decode, std::uint8_t bpc_coord,
                                                            std::uint8_t bpc_comp) noexcept;
};

// Big-endian bit fields over the decoded stream bytes.
class MeshBitReader {
 public:
  explicit MeshBitReader(std::span<const std::uint8_t> data) noexcept : data_(data) {}
  // The next `bits` bits (1 to 32), most significant first; none past the end or for another
  // width, the position then unchanged.
  [[nodiscard]] std::optional<std::uint32_t> read(std::uint32_t bits) noexcept;
  // Moves to the next byte boundary (stays when already on one).
  void align() noexcept { position_ = (position_ + 7) / 8 * 8; }
  [[nodiscard]] std::uint64_t position() const noexcept { return position_; }

 private:
  std::span<const std::uint8_t> data_;
  std::uint64_t position_ = 0;
};

[[nodiscard]] std::optional<Point> read_mesh_point(MeshBitReader& reader, const MeshDecodeParams& params) noexcept;
[[nodiscard]] std::optional<ColorComponents> read_mesh_color(MeshBitReader& reader, const MeshDecodeParams& params,
                                                             bool has_function);
[[nodiscard]] std::optional<MeshVertex> read_free_form_vertex(MeshBitReader& reader, const MeshDecodeParams& params,
                                                              std::uint8_t bits_per_flag, bool has_function);

// Decoders; none means the mesh (and so the shading) is invalid.
inline constexpr std::size_t kMaxFreeFormTriangles = 1048576;
inline constexpr std::uint32_t kMaxLatticeVertices = 524288;
inline constexpr std::size_t kMaxPatches = 65536;

[[nodiscard]] std::optional<std::vector<ShadingTriangle>> decode_free_form_triangles(
    std::span<const std::uint8_t> data, std::uint8_t bits_per_flag, std::uint8_t bits_per_coordinate,
    std::uint8_t bits_per_component, bool has_function, std::span<const float> decode);
[[nodiscard]] std::optional<std::vector<ShadingTriangle>> decode_lattice_triangles(
    std::span<const std::uint8_t> data, std::uint8_t bits_per_coordinate, std::uint8_t bits_per_component,
    bool has_function, std::uint32_t vertices_per_row, std::span<const float> decode);
[[nodiscard]] std::optional<std::vector<CoonsPatch>> decode_coons_patches(
    std::span<const std::uint8_t> data, std::uint8_t bits_per_flag, std::uint8_t bits_per_coordinate,
    std::uint8_t bits_per_component, bool has_function, std::span<const float> decode);
[[nodiscard]] std::optional<std::vector<TensorPatch>> decode_tensor_patches(
    std::span<const std::uint8_t> data, std::uint8_t bits_per_flag, std::uint8_t bits_per_coordinate,
    std::uint8_t bits_per_component, bool has_function, std::span<const float> decode);

}  // namespace quirelet::pdf_interpret
