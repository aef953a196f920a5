// Free-form (type 4) and lattice (type 5) triangle meshes.
#include <algorithm>
#include <cmath>

#include "quirelet/pdf-interpret/shading.hpp"

namespace quirelet::pdf_interpret {

namespace {
// Largest distance, on each axis separately, at which two vertices count as the same point.
constexpr float kCoincidence = 1.0F / 256.0F;

bool coincide(const MeshVertex& p, const MeshVertex& q) noexcept {
  const auto near = [](double u, double v) {
    return std::abs(static_cast<float>(u) - static_cast<float>(v)) <= kCoincidence;
  };
  return near(p.point.x, q.point.x) && near(p.point.y, q.point.y);
}

// The triangles of a free-form mesh whose vertices all start one afresh: each vertex takes whole
// bytes, so the data's length bounds them. Room for those is asked for up front; a page-sized
// mesh grown by doubling copied its triangles a dozen times.
std::size_t fresh_triangles(std::size_t bytes, std::uint8_t bits_per_flag, const MeshDecodeParams& params,
                            bool has_function) noexcept {
  // Must match what read_mesh_color consumes per vertex, or the estimate is off.
  const std::size_t components = has_function ? 1 : params.color_ranges.size() / 2;
  const std::size_t bits =
      bits_per_flag + 2 * std::size_t{params.bits_per_coordinate} + components * std::size_t{params.bits_per_component};
  // Rounds up to whole bytes, and to at least 1 so that the division below is defined. An 8-bit
  // flag, 16-bit coordinates and three 8-bit components make 64 bits, or 8 bytes: 2400 bytes hold
  // 300 vertices, room for 100 triangles.
  const std::size_t vertex_bytes = std::max<std::size_t>((bits + 7) / 8, 1);
  return std::min(bytes / vertex_bytes / 3, kMaxFreeFormTriangles);
}
}  // namespace

// Keeps the latest triangle in slots and lets each new vertex start a fresh one or extend it by an
// edge. Data that ends at the start of a step returns the triangles so far; data that ends within
// a fresh triangle refuses the mesh.
std::optional<std::vector<ShadingTriangle>> decode_free_form_triangles(
    std::span<const std::uint8_t> data, std::uint8_t bits_per_flag, std::uint8_t bits_per_coordinate,
    std::uint8_t bits_per_component, bool has_function, std::span<const float> decode) {
  const auto params = MeshDecodeParams::make(decode, bits_per_coordinate, bits_per_component);
  if (!params) return std::nullopt;
  MeshBitReader reader(data);
  std::vector<ShadingTriangle> triangles;
  // Only a starting size: vertices that extend a triangle yield up to one each, and the vector
  // then grows past it.
  triangles.reserve(fresh_triangles(data.size(), bits_per_flag, *params, has_function));
  ShadingTriangle slots;
  bool formed = false;
  while (auto v = read_free_form_vertex(reader, *params, bits_per_flag, has_function)) {
    if (v->flag == 0) {
      // The flags of the second and third vertices are read, since they take up bits, but are not
      // looked at.
      auto second = read_free_form_vertex(reader, *params, bits_per_flag, has_function);
      if (!second) return std::nullopt;
      auto third = read_free_form_vertex(reader, *params, bits_per_flag, has_function);
      if (!third) return std::nullopt;
      slots = {std::move(*v), std::move(*second), std::move(*third)};
    } else if (!formed) {
      // The first vertex has to start a triangle, as there is nothing to extend yet.
      return std::nullopt;
    } else if (v->flag == 1) {
      // Continues from edge b-c: a, b, c with new vertex d becomes b, c, d. The braces build a
      // complete temporary before slots is assigned, so moving out of slots here is sound.
      slots = {std::move(slots.b), std::move(slots.c), std::move(*v)};
    } else if (v->flag == 2) {
      // Continues from edge a-c: a, b, c with new vertex d becomes a, c, d.
      slots = {std::move(slots.a), std::move(slots.c), std::move(*v)};
    }
    // A flag of 3 or more offers the previous triangle again.
    formed = true;
    // Skips only the output. slots keeps the collapsed triangle, because the next vertex may
    // extend it.
    if (coincide(slots.a, slots.b) || coincide(slots.b, slots.c)) continue;
    if (triangles.size() >= kMaxFreeFormTriangles) break;
    // Copied, not moved, as the next vertex may still need these corners.
    triangles.push_back(slots);
  }
  return triangles;
}

// Reads rows of vertices without flags until the data or the limit runs out, then splits each cell
// of the grid into two triangles. Fewer than two complete rows give an empty list, not a failure.
std::optional<std::vector<ShadingTriangle>> decode_lattice_triangles(std::span<const std::uint8_t> data,
                                                                     std::uint8_t bits_per_coordinate,
                                                                     std::uint8_t bits_per_component, bool has_function,
                                                                     std::uint32_t vertices_per_row,
                                                                     std::span<const float> decode) {
  if (vertices_per_row < 2 || vertices_per_row > kMaxLatticeVertices) return std::nullopt;
  const auto params = MeshDecodeParams::make(decode, bits_per_coordinate, bits_per_component);
  if (!params) return std::nullopt;
  const std::size_t n = vertices_per_row;
  MeshBitReader reader(data);
  std::vector<MeshVertex> vertices;  // complete rows only
  // The limit is tested before each row, so the last row may carry the total past it by less than
  // one row.
  for (std::size_t row = 0; row * n < kMaxLatticeVertices; ++row) {
    std::vector<MeshVertex> current;
    current.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      auto point = read_mesh_point(reader, *params);
      std::optional<ColorComponents> color;
      if (point) color = read_mesh_color(reader, *params, has_function);
      // Also catches a failed point, which leaves color empty.
      if (!color) break;
      reader.align();
      current.push_back(MeshVertex{*point, std::move(*color), 0});
    }
    // An incomplete last row is dropped, so vertices.size() stays a multiple of n and at() can
    // index by row.
    if (current.size() < n) break;
    vertices.insert(vertices.end(), current.begin(), current.end());
  }
  std::vector<ShadingTriangle> triangles;
  const std::size_t rows = vertices.size() / n;
  // Written as r + 1 < rows because rows - 1 would wrap around when there are no rows.
  for (std::size_t r = 0; r + 1 < rows; ++r) {
    const auto at = [&](std::size_t rr, std::size_t i) -> const MeshVertex& { return vertices[rr * n + i]; };
    for (std::size_t i = 0; i + 1 < n; ++i) {
      // The two triangles of a cell share the diagonal from (r + 1, i) to (r, i + 1). Two rows of
      // three vertices have two cells and give four triangles.
      triangles.push_back({at(r, i), at(r + 1, i), at(r, i + 1)});
      triangles.push_back({at(r + 1, i + 1), at(r + 1, i), at(r, i + 1)});
    }
  }
  return triangles;
}

}  // namespace quirelet::pdf_interpret
