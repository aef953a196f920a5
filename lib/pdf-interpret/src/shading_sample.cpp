// The colour of an encoded shading at one pixel.
#include <algorithm>
#include <cmath>

#include "quirelet/pdf-interpret/shading_encode.hpp"

namespace quirelet::pdf_interpret {

namespace {

// Applied to the coefficients of the quadratic in radial_parameter: one smaller than this in
// magnitude counts as zero and is not divided by.
constexpr float kFlat = 0.000001F;

// Without a function the inputs are themselves the components of a colour in the space. An empty
// result from a failed function differs from the background that sample_shading returns for a
// point outside the shading.
std::optional<RgbaColor> evaluate(const ShadingFunction* function, std::span<const float> inputs,
                                  const ColorSpace& space) {
  if (function == nullptr) return color_to_rgba8(space, inputs, 1.0F);
  ColorComponents values;
  for (const float v : inputs) values.push_back(v);
  const std::optional<ColorComponents> outputs = function->evaluate(values);
  if (!outputs) return std::nullopt;
  return color_to_rgba8(space, outputs->items(), 1.0F);
}

ColorComponents one(float value) {
  ColorComponents c;
  c.push_back(value);
  return c;
}

// The radial parameter s of the point (x, y) relative to the first centre; none: background.
std::optional<float> radial_parameter(const encoded::Gradient& g, float x, float y) noexcept {
  // The circle at s has its centre at s * (dx, dy) and the radius r0 + s * dr; requiring it to
  // pass through (x, y) gives a * s * s + b * s + c = 0. With both centres equal, r0 = 0 and r1 =
  // 10, the point (3, 4) gives a = -100, b = 0, c = 25 and the roots 0.5 and -0.5, of which 0.5 is
  // returned.
  const auto dx = static_cast<float>(g.dx), dy = static_cast<float>(g.dy);
  const auto r0 = static_cast<float>(g.r0), dr = static_cast<float>(g.r1 - g.r0);
  const float a = dx * dx + dy * dy - dr * dr;
  const float b = -2.0F * (x * dx + y * dy + r0 * dr);
  const float c = x * x + y * y - r0 * r0;
  const float d = b * b - 4.0F * a * c;
  if (d < 0) return std::nullopt;
  const auto radius_ok = [&](float s) { return r0 + s * dr >= 0; };
  // When the centres lie as far apart as the radii differ, the square term vanishes and one root
  // is left; the general formula would divide by nearly zero.
  if (std::abs(a) < kFlat) {
    if (std::abs(b) < kFlat) return std::nullopt;
    const float s = -c / b;
    if ((s < 0 && !g.extend[0]) || (s > 1 && !g.extend[1]) || !radius_ok(s)) return std::nullopt;
    return s;
  }
  const float q = std::sqrt(d);
  const float r1 = (-b - q) / (2.0F * a);
  const float r2 = (-b + q) / (2.0F * a);
  // The sign of a decides which root is larger, so they are sorted here.
  const float lo = std::min(r1, r2), hi = std::max(r1, r2);
  // The larger usable root wins. The smaller is returned only when the larger lies past an end
  // that is not extended or has a negative radius. A result still outside 0 to 1 is left for
  // gradient_position to reject or clamp.
  if ((lo >= 0 || g.extend[0]) && radius_ok(lo)) {
    if (hi > 1 && !g.extend[1]) return lo;
    return radius_ok(hi) ? hi : lo;
  }
  if ((hi > 1 && !g.extend[1]) || !radius_ok(hi)) return std::nullopt;
  return hi;
}

}  // namespace

std::optional<RgbaColor> sample_shading(const EncodedShading& shading, Point point, const RgbaColor& background,
                                        const ColorSpace& color_space) {
  if (std::holds_alternative<encoded::Empty>(shading.kind)) return RgbaColor{0, 0, 0, 0};
  if (const auto* mesh = std::get_if<encoded::Mesh>(&shading.kind)) {
    // Testing v >= 0 sends NaN to 0 along with negative values, since converting either to an
    // unsigned integer is undefined; 12.7 becomes 12 and 70000 becomes 65535.
    const auto clamp = [](double v) { return static_cast<std::uint32_t>(v >= 0 ? std::min(v, 65535.0) : 0.0); };
    // One row of the mesh drawn for one pixel: this serves callers that sample a few points;
    // painting draws the mesh a band of rows at a time.
    const std::uint32_t y = clamp(point.y);
    if (mesh->drawn) {
      const auto found = mesh->drawn->find(clamp(point.x), y);
      if (!found) return background;
      return evaluate(mesh->function.get(), *found, color_space);
    }
    // Only row y is rasterized into this map, so the lookup has to use the same y.
    ShadingPixelMap row = ShadingPixelMap::over(mesh->area);
    rasterize_mesh_rows(*mesh, y, y + 1, row);
    const auto found = row.find(clamp(point.x), y);
    if (!found) return background;
    return evaluate(mesh->function.get(), *found, color_space);
  }
  if (const auto* fb = std::get_if<encoded::FunctionBased>(&shading.kind)) {
    const auto& d = fb->domain;
    // The upper bounds are exclusive, and the negated form makes a NaN coordinate fall to the
    // background too.
    if (!(point.x >= d[0] && point.x < d[2] && point.y >= d[1] && point.y < d[3])) return background;
    ColorComponents inputs = one(static_cast<float>(point.x));
    inputs.push_back(static_cast<float>(point.y));
    return evaluate(fb->function.get(), inputs.items(), color_space);
  }
  const auto& g = std::get<encoded::Gradient>(shading.kind);
  const std::optional<float> s = gradient_position(g, point);
  if (!s) return background;
  return gradient_color(g, *s, color_space);
}

std::optional<float> gradient_position(const encoded::Gradient& g, Point point) noexcept {
  // For a gradient that is not radial, x already is the position and y plays no part.
  std::optional<float> s = static_cast<float>(point.x);
  if (g.radial) s = radial_parameter(g, static_cast<float>(point.x), static_cast<float>(point.y));
  if (!s) return std::nullopt;
  if (*s < 0) {
    if (!g.extend[0]) return std::nullopt;
    return 0.0F;
  }
  if (*s > 1) {
    if (!g.extend[1]) return std::nullopt;
    return 1.0F;
  }
  return s;
}

std::optional<RgbaColor> gradient_color(const encoded::Gradient& g, float s, const ColorSpace& color_space) {
  // Maps s linearly onto the domain: with a domain of 2 to 6, s = 0.25 gives 3. The range of s is
  // not checked here; gradient_position has already clamped it for sample_shading.
  return evaluate(g.function.get(), one(g.domain[0] + s * (g.domain[1] - g.domain[0])).items(), color_space);
}

}  // namespace quirelet::pdf_interpret
