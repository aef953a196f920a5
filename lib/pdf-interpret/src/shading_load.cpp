// Reading a shading dictionary into a Shading: the common keys, the keys of each type, and the
// mesh data handed to the decoders.
#include <cmath>
#include <utility>

#include "quirelet/pdf-interpret/function_array.hpp"
#include "quirelet/pdf-interpret/shading.hpp"
#include "quirelet/pdf-interpret/typed_access.hpp"
#include "quirelet/pdf-syntax/array.hpp"
#include "quirelet/pdf-syntax/filter_chain.hpp"

namespace quirelet::pdf_interpret {

namespace {

namespace geo = shading_geometry;
using pdf_syntax::SyntaxDict;
using pdf_syntax::SyntaxStream;

// Distance, in the shading's own units, up to which two coordinates or radii count as equal.
constexpr float kDegenerate = 1.0F / 256.0F;

std::optional<SyntaxObject> object_of(const SyntaxDict& dict, std::string_view key) {
  return dict.get_object(pdf_syntax::SyntaxName::copy_of(key));
}

// The leading numbers of an array entry, up to the first element that is not one.
std::optional<std::vector<float>> leading_numbers(const SyntaxDict& dict, std::string_view key) {
  // A missing array gives nothing, while an array that starts with something other than a number
  // gives an empty list.
  const auto array = dict.get_array(key);
  if (!array) return std::nullopt;
  std::vector<float> numbers;
  auto iter = array->iter();
  while (const auto value = iter.next_f32()) numbers.push_back(*value);
  return numbers;
}

std::array<bool, 2> read_extend(const SyntaxDict& dict) {
  const auto array = dict.get_array("Extend");
  if (!array) return {false, false};
  auto iter = array->iter();
  const auto start = iter.next_bool();
  const auto end = iter.next_bool();
  // Both flags must be readable: an array holding a single true extends neither end.
  if (!start || !end) return {false, false};
  return {*start, *end};
}

// The limit itself counts as near, so 0 and 0.003 are near and 0 and 0.004 are not. NaN is near
// nothing.
bool near(float a, float b) noexcept {
  return std::abs(a - b) <= kDegenerate;
}

// Only the function is required. Domain and Matrix keep the defaults of the geometry type when
// they are absent or unreadable.
std::optional<ShadingGeometry> function_based(const SyntaxDict& dict, const ColorSpace& space) {
  auto function = read_shading_function(dict, space);
  if (!function) return std::nullopt;
  geo::FunctionBased result{std::move(*function)};
  if (const auto domain = get_f32_quad(dict, "Domain")) result.domain = *domain;
  if (const auto matrix = get_matrix(dict, "Matrix")) result.matrix = *matrix;
  return result;
}

// Reads both gradient types, which differ in their coordinates: two points for an axial shading,
// two circles of x, y and radius for a radial one.
std::optional<ShadingGeometry> radial_axial(const SyntaxDict& dict, const ColorSpace& space, bool axial) {
  auto function = read_shading_function(dict, space);
  if (!function) return std::nullopt;
  geo::RadialAxial result{std::move(*function)};
  result.axial = axial;
  if (const auto domain = get_f32_pair(dict, "Domain")) result.domain = *domain;
  result.extend = read_extend(dict);
  if (axial) {
    const auto coords = get_f32_quad(dict, "Coords");
    if (!coords) return std::nullopt;
    // An axial shading fills four of the six slots. Slot 2 is then the end point's x, whereas in a
    // radial one it is the first radius, so readers must check axial before using coords.
    result.coords = {(*coords)[0], (*coords)[1], (*coords)[2], (*coords)[3], 0, 0};
    // A Dummy is still a successful result: the shading loads, keeps its background and is encoded
    // as Empty, while nullopt would reject the whole dictionary. It also keeps a zero axis length
    // out of the division in Encoder.
    if (near(result.coords[0], result.coords[2]) && near(result.coords[1], result.coords[3])) return geo::Dummy{};
  } else {
    const auto coords = get_f32_six(dict, "Coords");
    if (!coords) return std::nullopt;
    result.coords = *coords;
    const auto& c = result.coords;
    // Centres and radii must all agree, so concentric circles of radii 0 and 5 remain a real
    // gradient.
    if (near(c[0], c[3]) && near(c[1], c[4]) && near(c[2], c[5])) return geo::Dummy{};
  }
  return result;
}

// Joins decoded mesh data with its optional function into the geometry type Mesh. A failed decode
// drops the function and yields nothing.
template <typename Decoded, typename Mesh>
std::optional<ShadingGeometry> mesh_from(std::optional<Decoded> decoded, std::optional<ShadingFunction> function) {
  if (!decoded) return std::nullopt;
  return Mesh{std::move(*decoded), std::move(function)};
}

// Reads types 4 to 7, whose vertices or patches lie in the stream's data, so a plain dictionary
// without a stream is refused.
std::optional<ShadingGeometry> mesh(const SyntaxDict& dict, const SyntaxStream* stream, const ColorSpace& space,
                                    std::uint8_t type) {
  if (stream == nullptr) return std::nullopt;
  const auto data = stream->decoded_bytes();
  if (!data) return std::nullopt;
  const auto bits_per_coordinate = dict.get_u8("BitsPerCoordinate");
  const auto bits_per_component = dict.get_u8("BitsPerComponent");
  if (!bits_per_coordinate || !bits_per_component) return std::nullopt;
  // Lattice meshes carry no edge flags. The 0 only satisfies the check below and is not passed to
  // the lattice decoder.
  const std::optional<std::uint8_t> bits_per_flag =
      type == 5 ? std::optional<std::uint8_t>(0) : dict.get_u8("BitsPerFlag");
  if (!bits_per_flag) return std::nullopt;
  // Unlike the other types, a mesh may do without a function, so an empty result is not an error
  // here. The decoders are told through has_function which case they are in.
  std::optional<ShadingFunction> function = read_shading_function(dict, space);
  std::vector<float> decode;
  if (const auto array = get_decode_array(dict)) {
    auto iter = array->iter();
    while (const auto value = iter.next_f32()) decode.push_back(*value);
  } else {
    return std::nullopt;
  }
  // The span borrows from data, which therefore has to stay in scope until the decoders have
  // returned.
  const std::span<const std::uint8_t> bytes = data->bytes();
  const bool has_function = function.has_value();
  switch (type) {
    case 4:
      return mesh_from<std::vector<ShadingTriangle>, geo::TriangleMesh>(
          decode_free_form_triangles(bytes, *bits_per_flag, *bits_per_coordinate, *bits_per_component, has_function,
                                     decode),
          std::move(function));
    case 5: {
      const auto per_row = dict.get_u32("VerticesPerRow");
      if (!per_row) return std::nullopt;
      return mesh_from<std::vector<ShadingTriangle>, geo::TriangleMesh>(
          decode_lattice_triangles(bytes, *bits_per_coordinate, *bits_per_component, has_function, *per_row, decode),
          std::move(function));
    }
    case 6:
      return mesh_from<std::vector<CoonsPatch>, geo::CoonsPatchMesh>(
          decode_coons_patches(bytes, *bits_per_flag, *bits_per_coordinate, *bits_per_component, has_function, decode),
          std::move(function));
    // Only type 7 gets here, because read_shading_dict admits 1 to 7 and geometry_of handles 1 to
    // 3 itself.
    default:
      return mesh_from<std::vector<TensorPatch>, geo::TensorProductPatchMesh>(
          decode_tensor_patches(bytes, *bits_per_flag, *bits_per_coordinate, *bits_per_component, has_function, decode),
          std::move(function));
  }
}

std::optional<ShadingGeometry> geometry_of(const SyntaxDict& dict, const SyntaxStream* stream, const ColorSpace& space,
                                           std::uint8_t type) {
  switch (type) {
    case 1: return function_based(dict, space);
    case 2: return radial_axial(dict, space, true);
    case 3: return radial_axial(dict, space, false);
    default: return mesh(dict, stream, space, type);
  }
}

}  // namespace

// Accepts either one function for the whole colour or an array with one function per component of
// the colour space. A missing or unusable entry gives nothing, which callers may treat as fatal or
// not.
std::optional<ShadingFunction> read_shading_function(const SyntaxDict& dict, const ColorSpace& space) {
  if (const auto array = dict.get_array("Function")) {
    ShadingFunction::PerComponent functions;
    auto iter = array->iter();
    bool failed = false;
    while (SharedFunction function = load_next_function(iter, failed)) functions.push_back(std::move(function));
    // A three-component space needs exactly three functions here, so a short or long array is
    // refused as a whole.
    if (failed || functions.size() != space.component_count()) return std::nullopt;
    return ShadingFunction{std::move(functions)};
  }
  const auto object = object_of(dict, "Function");
  if (!object) return std::nullopt;
  SharedFunction function = PdfFunction::from_object(*object);
  if (!function) return std::nullopt;
  return ShadingFunction{std::move(function)};
}

std::optional<Shading> read_shading_dict(const SyntaxDict& dict, const SyntaxStream* stream,
                                         const std::shared_ptr<SharedValueCache>& cache) {
  Shading shading;
  shading.cache_key = font_dict_key(dict);
  const auto type = dict.get_u8("ShadingType");
  if (!type) return std::nullopt;
  const auto space_object = object_of(dict, "ColorSpace");
  if (!space_object) return std::nullopt;
  auto space = ColorSpace::load(*space_object, cache);
  // Two levels are tested, the optional and the pointer in it, because the code below dereferences
  // both.
  if (!space || !*space) return std::nullopt;
  // This must come before geometry_of, whose default branches would otherwise read a type such as
  // 9 as a tensor patch mesh.
  if (*type < 1 || *type > 7) return std::nullopt;
  // The colour space has to be loaded by now, since the function array is checked against its
  // component count.
  auto geometry = geometry_of(dict, stream, **space, *type);
  if (!geometry) return std::nullopt;
  if (const auto rect = dict.get_rect("BBox")) {
    Path outline;
    append_rect_path(outline, Rect{rect->x0, rect->y0, rect->x1, rect->y1});
    shading.bbox = std::move(outline);
  }
  if (const auto numbers = leading_numbers(dict, "Background")) {
    ColorComponents background;
    for (const float value : *numbers) background.push_back(value);
    shading.background = std::move(background);
  }
  // Shared and const from here on: encoded shadings keep pointers into this geometry, so it must
  // neither move nor change.
  shading.geometry = std::make_shared<const ShadingGeometry>(std::move(*geometry));
  shading.color_space = std::move(*space);
  return shading;
}

}  // namespace quirelet::pdf_interpret
