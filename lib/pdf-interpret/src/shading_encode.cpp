// Preparing a shading for one painting: the device-to-parameter transform of each kind, and
// what a mesh's drawing reaches.
#include "quirelet/pdf-interpret/shading_encode.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "patch_grid.hpp"
#include "quirelet/pdf-interpret/interpretation_limits.hpp"

namespace quirelet::pdf_interpret {

namespace {

namespace geo = shading_geometry;

// The function of a geometry, shared with the geometry that owns it.
std::shared_ptr<const ShadingFunction> share(const std::shared_ptr<const ShadingGeometry>& owner,
                                             const ShadingFunction* function) {
  // Without this test the aliasing constructor would return a null pointer that still keeps the
  // geometry alive.
  if (function == nullptr) return nullptr;
  // The result points at the function inside the geometry but shares the geometry's reference
  // count, so nothing is copied and the function cannot dangle.
  return std::shared_ptr<const ShadingFunction>(owner, function);
}

// Visitor over the geometry kinds, each overload filling in out.kind. It holds references only, so
// it must not outlive the encode_shading call that builds it.
struct Encoder {
  const std::shared_ptr<const ShadingGeometry>& owner;
  const Matrix& transform;
  const Rect& area;
  std::uint64_t whole_mesh_pixels;
  EncodedShading& out;

  // A transform that cannot be inverted maps nothing meaningful: the shading paints nothing.
  bool set_to_shading(const Matrix& to_device, const Matrix& after = kIdentityMatrix) {
    const auto inverse = invert(to_device);
    if (!inverse) {
      out.kind = encoded::Empty{};
      return false;
    }
    // Device points go through the inverse first and then through after, which works in the
    // shading's own coordinates.
    out.to_shading = multiply(*inverse, after);
    return true;
  }

  void operator()(const geo::FunctionBased& g) {
    if (!set_to_shading(multiply(g.matrix, transform))) return;
    // The domain is stored as x range then y range and is handed on as two corners: {0, 1, 0, 2}
    // becomes {0, 0, 1, 2}.
    out.kind = encoded::FunctionBased{share(owner, &g.function), {g.domain[0], g.domain[2], g.domain[1], g.domain[3]}};
  }
  void operator()(const geo::RadialAxial& g) {
    const auto& c = g.coords;
    encoded::Gradient gradient{share(owner, &g.function), !g.axial, 0, 0, 0, 0, g.domain, g.extend};
    Matrix after = kIdentityMatrix;
    if (g.axial) {
      const double dx = c[2] - c[0];
      const double dy = c[3] - c[1];
      const double length2 = dx * dx + dy * dy;
      // Projects a point onto the axis so that x becomes the parameter, 0 at the start and 1 at
      // the end, and y becomes 0. For an axis from (10, 0) to (30, 0) this is {0.05, 0, 0, 0,
      // -0.5, 0}, which takes x = 20 to 0.5. The division relies on radial_axial having turned
      // coincident end points into a Dummy.
      after = {dx / length2, 0, dy / length2, 0, -(c[0] * dx + c[1] * dy) / length2, 0};
    } else {
      gradient.dx = c[3] - c[0];
      gradient.dy = c[4] - c[1];
      gradient.r0 = c[2];
      gradient.r1 = c[5];
      // Moves the first circle's centre to the origin, which is why dx and dy are stored relative
      // to it. The radii keep their scale.
      after = {1, 0, 0, 1, -static_cast<double>(c[0]), -static_cast<double>(c[1])};
    }
    if (set_to_shading(transform, after)) out.kind = std::move(gradient);
  }
  // A large mesh is only planned here; it is rasterised band by band where it is drawn.
  template <typename Geometry>
  void mesh(const Geometry& g) {
    encoded::Mesh mesh{share(owner, g.function ? &*g.function : nullptr), owner, transform, area, {}, {}, 0, {}, {}};
    const double pixels = std::ceil(std::max(area.x1 - area.x0, 0.0)) * std::ceil(std::max(area.y1 - area.y0, 0.0));
    // Both sides are rounded up before multiplying, so an area of 100.5 by 20 counts as 2020
    // pixels.
    if (pixels <= static_cast<double>(whole_mesh_pixels)) {
      mesh.drawn = ShadingPixelMap::over(area);
      draw_whole(*mesh.drawn, g);
      mesh.visits_left = mesh.drawn->visits_left;
    } else {
      plan_mesh_drawing(mesh);
    }
    out.kind = std::move(mesh);
  }
  void draw_whole(ShadingPixelMap& map, const geo::TriangleMesh& g) {
    (void)rasterize_shading_triangles(map, g.triangles, transform);
  }
  // Each patch's grid is rasterised where it lies, as its list of triangles would be.
  template <typename Patches>
  void draw_whole(ShadingPixelMap& map, const Patches& g) {
    const auto grid = std::make_unique<PatchGrid>();
    for (const auto& patch : g.patches) {
      // With no budget left rasterize_patch_grid would refuse the patch anyway, so the work of
      // filling its grid is spared.
      if (current_limits().shading_budget == 0) break;
      fill_patch_grid(patch, *grid);
      // False means the triangle budget or the map's pixel tests ran out. What was drawn before
      // stays in the map.
      if (!rasterize_patch_grid(map, *grid, transform)) break;
    }
  }
  void operator()(const geo::TriangleMesh& g) { mesh(g); }
  void operator()(const geo::CoonsPatchMesh& g) { mesh(g); }
  void operator()(const geo::TensorProductPatchMesh& g) { mesh(g); }
  void operator()(const geo::Dummy&) { out.kind = encoded::Empty{}; }
};

}  // namespace

EncodedShading encode_shading(const ShadingPattern& paint, const Rect& area, std::uint64_t whole_mesh_pixels) {
  EncodedShading out;
  out.transfer = paint.transfer;
  out.alpha = paint.opacity;
  out.kind = encoded::Empty{};
  // An incomplete shading comes back as Empty, with only transfer and alpha set.
  if (!paint.shading || !paint.shading->geometry || !paint.shading->color_space) return out;
  const Shading& shading = *paint.shading;
  out.color_space = shading.color_space;
  if (shading.background) out.background = color_to_rgba8(*shading.color_space, shading.background->items(), 1.0F);
  std::visit(Encoder{shading.geometry, paint.matrix, area, whole_mesh_pixels, out}, *shading.geometry);
  return out;
}

}  // namespace quirelet::pdf_interpret
