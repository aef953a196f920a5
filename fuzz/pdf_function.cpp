// Fuzz target for PDF functions, colour spaces and shadings: objects written in PDF syntax become
// a small document (so references, cycles and shared objects are reachable), object 1 is loaded
// as a function, a colour space or a shading and, when it loads, evaluated or converted. In
// shading mode the object text is also fed as raw mesh data to every mesh decoder.
// Invariants: a function's outputs stay inside its Range intervals (where they are ordered); a
// colour space has at least one component, an initial colour of that many values, and converts
// to colour channels within 0..1.
//
// Input layout:
//   byte 0   bit 0: colour space (1) or function (0); bits 1-3: number of inputs (0-7);
//            bit 4: shading (overrides bit 0), the inputs bytes 1-3 then also giving the bits per
//            flag, coordinate and component of the raw mesh decoding (taken modulo 40)
//   bytes 1-7 the inputs, byte b as (b - 64) / 64 (255 gives NaN)
//   the rest object bodies, separated by lines holding "%%", numbered from 1
#include "quirelet/pdf-interpret/pdf_function.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf_file.hpp"
#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-interpret/colour_convert.hpp"
#include "quirelet/pdf-interpret/colour_space_cache.hpp"
#include "quirelet/pdf-interpret/interpretation_limits.hpp"
#include "quirelet/pdf-interpret/shading_encode.hpp"
#include "quirelet/pdf-syntax/document.hpp"

namespace {

using namespace quirelet::pdf_interpret;
using quirelet::pdf_syntax::SyntaxDocument;

constexpr std::size_t kHeader = 8;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// A classic file of `bodies` with a one-page tree and a catalog after them.
std::string build_file(std::vector<std::string> bodies) {
  const std::size_t pages = bodies.size() + 2;
  bodies.push_back("<< /Type /Page /Parent " + std::to_string(pages) + " 0 R >>");
  bodies.push_back("<< /Type /Pages /Kids [" + std::to_string(pages - 1) + " 0 R] /Count 1 >>");
  bodies.push_back("<< /Type /Catalog /Pages " + std::to_string(pages) + " 0 R >>");
  return quirelet::fuzz::pdf_file(bodies, bodies.size());
}

std::vector<std::string> split_bodies(std::string_view text) {
  std::vector<std::string> bodies;
  constexpr std::string_view kSeparator = "\n%%\n";
  while (bodies.size() < 32) {
    const std::size_t at = text.find(kSeparator);
    bodies.emplace_back(text.substr(0, at));
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + kSeparator.size());
  }
  return bodies;
}

void check_function(const PdfFunction& function, const ColorComponents& inputs) {
  const std::optional<ColorComponents> outputs = function.evaluate(inputs);
  if (!outputs || !function.range()) return;
  const IntervalList& range = *function.range();
  for (std::size_t i = 0; i < std::min(outputs->size(), range.size()); ++i) {
    const Interval r = range[i];
    if (std::isnan(r[0]) || std::isnan(r[1]) || r[0] > r[1]) continue;
    check((*outputs)[i] >= r[0] && (*outputs)[i] <= r[1]);
  }
}

void check_colour(const ColorSpace& space, const ColorComponents& inputs) {
  const std::size_t n = space.component_count();
  check(n >= 1);
  const ColorComponents initial = space.initial_color();
  check(initial.size() == n);
  for (const std::span<const float> colour : {initial.items(), inputs.items()}) {
    const RgbaColor rgba = color_to_rgba8(space, colour, 1.0F);
    for (float channel : rgba) check(channel >= 0.0F && channel <= 1.0F);
  }
  std::vector<std::uint8_t> rgb(3 * (inputs.size() / n + 1));
  (void)space.convert_to_rgb8(inputs.items(), rgb, false);
}

void check_triangles(const std::vector<ShadingTriangle>& triangles) {
  check(triangles.size() <= kMaxFreeFormTriangles);
}

// Every decoder on the same bytes: none may read past the data or exceed its limits.
void decode_raw(std::span<const std::uint8_t> bytes, const std::uint8_t* header) {
  const auto flag = static_cast<std::uint8_t>(header[1] % 40);
  const auto coordinate = static_cast<std::uint8_t>(header[2] % 40);
  const auto component = static_cast<std::uint8_t>(header[3] % 40);
  const bool function = (header[4] & 1) != 0;
  const std::vector<float> decode{0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
  const std::span<const float> ranges = std::span(decode).first(4 + header[5] % 7);
  if (const auto t = decode_free_form_triangles(bytes, flag, coordinate, component, function, ranges))
    check_triangles(*t);
  if (const auto t = decode_lattice_triangles(bytes, coordinate, component, function, 2 + header[6] % 8, ranges))
    check(t->size() <= 2 * static_cast<std::size_t>(kMaxLatticeVertices));
  if (const auto p = decode_coons_patches(bytes, flag, coordinate, component, function, ranges))
    check(p->size() <= kMaxPatches);
  if (const auto p = decode_tensor_patches(bytes, flag, coordinate, component, function, ranges))
    check(p->size() <= kMaxPatches);
}

void check_shading(const Shading& shading, const ColorComponents& inputs) {
  check(shading.geometry != nullptr && shading.color_space != nullptr);
  const auto* function = std::visit(
      [](const auto& geometry) -> const ShadingFunction* {
        using T = std::decay_t<decltype(geometry)>;
        if constexpr (std::is_same_v<T, shading_geometry::Dummy>) {
          return nullptr;
        } else if constexpr (requires { geometry.function.has_value(); }) {
          return geometry.function ? &*geometry.function : nullptr;
        } else {
          return &geometry.function;
        }
      },
      *shading.geometry);
  if (function != nullptr) (void)function->evaluate(inputs);
  if (const auto* mesh = std::get_if<shading_geometry::TriangleMesh>(&*shading.geometry))
    check_triangles(mesh->triangles);
  // Painted over a small area, a fresh budget each time so that inputs do not depend on each other.
  reset_current_limits();
  const Matrix matrix{inputs.size() > 0 ? inputs[0] * 8.0 : 1.0, 0, 0, inputs.size() > 1 ? inputs[1] * 8.0 : 1.0, 0, 0};
  ShadingPattern paint{{}, std::make_shared<const Shading>(shading), matrix, 1.0F};
  const EncodedShading encoded = encode_shading(paint, Rect{0, 0, 16, 16});
  check(encoded.color_space != nullptr);
  for (int y = 0; y < 16; y += 3) {
    for (int x = 0; x < 16; x += 3) {
      const Point p = transform_point(encoded.to_shading, Point{x + 0.5, y + 0.5});
      if (const auto rgba = sample_shading(encoded, p, encoded.background, *encoded.color_space)) {
        for (const float channel : *rgba) check(channel >= 0.0F && channel <= 1.0F);
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeader) return 0;
  const bool colour_space = (data[0] & 1) != 0;
  const std::size_t input_count = (data[0] >> 1) & 7;
  ColorComponents inputs;
  for (std::size_t i = 0; i < input_count; ++i) {
    const std::uint8_t b = data[1 + i];
    inputs.push_back(b == 255 ? std::numeric_limits<float>::quiet_NaN() : (static_cast<float>(b) - 64.0F) / 64.0F);
  }
  if ((data[0] & 16) != 0) decode_raw(std::span(data + kHeader, size - kHeader), data);
  const std::string_view text(reinterpret_cast<const char*>(data + kHeader), size - kHeader);
  const std::string file = build_file(split_bodies(text));
  auto document =
      SyntaxDocument::open(quirelet::base::SharedBytes(std::vector<std::uint8_t>(file.begin(), file.end())), {});
  if (!document) return 0;
  const std::optional<quirelet::pdf_syntax::SyntaxObject> object =
      document->context().resolve_object(quirelet::pdf_syntax::SyntaxObjectId{1, 0});
  if (!object) return 0;
  if ((data[0] & 16) != 0) {
    const auto cache = std::make_shared<SharedValueCache>();
    std::optional<Shading> shading;
    if (const auto* stream = object->as_stream()) shading = read_shading_dict(stream->dict, &*stream, cache);
    if (const auto* dict = object->as_dict()) shading = read_shading_dict(*dict, nullptr, cache);
    if (shading) check_shading(*shading, inputs);
  } else if (colour_space) {
    const auto cache = std::make_shared<SharedValueCache>();
    if (const std::optional<SharedColorSpace> space = ColorSpace::load(*object, cache)) check_colour(**space, inputs);
  } else if (const SharedFunction function = PdfFunction::from_object(*object)) {
    check_function(*function, inputs);
  }
  return 0;
}
