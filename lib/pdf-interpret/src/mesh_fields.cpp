// Bit fields of mesh data and the vertex fields built from them, mapped through Decode in
// single precision.
#include <cmath>

#include "quirelet/pdf-interpret/shading.hpp"

namespace quirelet::pdf_interpret {

namespace {
// Largest value a field of this width can hold: 255 for 8 bits. At 32 bits single precision rounds
// the result to 4294967296. A width of 0 gives 0, but nothing is divided by it, as
// MeshBitReader::read refuses such a field first.
float max_of_bits(std::uint8_t bits) noexcept {
  return std::pow(2.0F, static_cast<float>(bits)) - 1.0F;
}
// Raw 0 maps to lo and raw equal to max maps to hi. With 8 bits and a range of 0 to 10, raw 51
// gives 51 * 10 / 255 = 2.
float decode_value(std::uint32_t raw, float lo, float hi, float max) noexcept {
  return lo + static_cast<float>(raw) * (hi - lo) / max;
}
}  // namespace

std::optional<MeshDecodeParams> MeshDecodeParams::make(std::span<const float> decode, std::uint8_t bpc_coord,
                                                       std::uint8_t bpc_comp) noexcept {
  // The x and y pairs are required; colour pairs may be missing and are checked where a colour is
  // read.
  if (decode.size() < 4) return std::nullopt;
  MeshDecodeParams params;
  params.coord_max = max_of_bits(bpc_coord);
  params.comp_max = max_of_bits(bpc_comp);
  params.x_range = {decode[0], decode[1]};
  params.y_range = {decode[2], decode[3]};
  params.bits_per_coordinate = bpc_coord;
  params.bits_per_component = bpc_comp;
  // A view into the caller's Decode array, which must outlive the params.
  params.color_ranges = decode.subspan(4);
  return params;
}

// Reads the next bits, highest first, as an unsigned number. On failure the position does not
// move.
std::optional<std::uint32_t> MeshBitReader::read(std::uint32_t bits) noexcept {
  if (bits == 0 || bits > 32) return std::nullopt;
  if (position_ + bits > 8 * static_cast<std::uint64_t>(data_.size())) return std::nullopt;
  // A mesh is read a field at a time, tens of thousands of them: the at most five bytes a field
  // touches are read whole rather than bit by bit.
  const auto first = static_cast<std::size_t>(position_ / 8);
  const auto last = static_cast<std::size_t>((position_ + bits - 1) / 8);
  std::uint64_t window = 0;
  for (std::size_t i = first; i <= last; ++i) window = (window << 8) | data_[i];
  // Bits of the window that lie after the field. For 7 bits at position 3, bytes 0 and 1 are
  // loaded and 16 - 3 - 7 = 6 bits are shifted out.
  const auto unused_below = static_cast<unsigned>(8 * (last - first + 1) - position_ % 8 - bits);
  position_ += bits;
  // The mask is built in 64 bits because a 32-bit field would need a shift by the full width of a
  // 32-bit type, which is undefined.
  return static_cast<std::uint32_t>((window >> unused_below) & ((std::uint64_t{1} << bits) - 1));
}

std::optional<Point> read_mesh_point(MeshBitReader& reader, const MeshDecodeParams& params) noexcept {
  const auto raw_x = reader.read(params.bits_per_coordinate);
  if (!raw_x) return std::nullopt;
  const auto raw_y = reader.read(params.bits_per_coordinate);
  if (!raw_y) return std::nullopt;
  const float x = decode_value(*raw_x, params.x_range[0], params.x_range[1], params.coord_max);
  const float y = decode_value(*raw_y, params.y_range[0], params.y_range[1], params.coord_max);
  return Point{x, y};
}

// With a function a vertex carries one parametric value in place of colour components, so only the
// first range is used. Otherwise there is one component per pair of ranges, and an unpaired last
// number is ignored. Components read before a failure stay consumed.
std::optional<ColorComponents> read_mesh_color(MeshBitReader& reader, const MeshDecodeParams& params,
                                               bool has_function) {
  const std::span<const float> ranges = params.color_ranges;
  ColorComponents color;
  if (has_function) {
    if (ranges.size() < 2) return std::nullopt;
    const auto raw = reader.read(params.bits_per_component);
    if (!raw) return std::nullopt;
    color.push_back(decode_value(*raw, ranges[0], ranges[1], params.comp_max));
    return color;
  }
  for (std::size_t i = 0; i < ranges.size() / 2; ++i) {
    const auto raw = reader.read(params.bits_per_component);
    if (!raw) return std::nullopt;
    color.push_back(decode_value(*raw, ranges[2 * i], ranges[2 * i + 1], params.comp_max));
  }
  return color;
}

// Reads flag, point and colour in the order they are stored.
std::optional<MeshVertex> read_free_form_vertex(MeshBitReader& reader, const MeshDecodeParams& params,
                                                std::uint8_t bits_per_flag, bool has_function) {
  const auto flag = reader.read(bits_per_flag);
  if (!flag) return std::nullopt;
  const auto point = read_mesh_point(reader, params);
  if (!point) return std::nullopt;
  auto color = read_mesh_color(reader, params, has_function);
  if (!color) return std::nullopt;
  // Each vertex of a triangle mesh starts on a byte boundary. Patches call the point and colour
  // readers directly and so skip this step.
  reader.align();
  return MeshVertex{*point, std::move(*color), *flag};
}

}  // namespace quirelet::pdf_interpret
