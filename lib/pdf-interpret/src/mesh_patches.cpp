// Coons (type 6) and tensor-product (type 7) patch meshes. Patch data is not byte-aligned:
// one patch follows the previous bit by bit.
#include "quirelet/pdf-interpret/shading.hpp"

namespace quirelet::pdf_interpret {

namespace {

// Positions (from 0) in the previous patch of the points and colours a patch with flag 1, 2 or 3
// shares with it.
constexpr std::array<std::array<std::size_t, 4>, 3> kSharedPoints{{{3, 4, 5, 6}, {6, 7, 8, 9}, {9, 10, 11, 0}}};
// Indexed by flag - 1, like the points. Flag 3 takes colours 3 and 0, the edge that closes the
// outline.
constexpr std::array<std::array<std::size_t, 2>, 3> kSharedColors{{{1, 2}, {2, 3}, {3, 0}}};

// Decodes patches of either type; the length of Patch::points decides how many points are read.
// The shared tables index up to point 11 and colour 3, so Patch needs at least 12 points and 4
// colours. With exactly those, flag 0 reads 12 points and 4 colours, while flags 1 to 3 read 8 and
// 2.
template <typename Patch>
std::optional<std::vector<Patch>> decode_patches(std::span<const std::uint8_t> data, std::uint8_t bits_per_flag,
                                                 std::uint8_t bits_per_coordinate, std::uint8_t bits_per_component,
                                                 bool has_function, std::span<const float> decode) {
  const auto params = MeshDecodeParams::make(decode, bits_per_coordinate, bits_per_component);
  if (!params) return std::nullopt;
  MeshBitReader reader(data);
  std::vector<Patch> patches;
  while (true) {
    const auto flag = reader.read(bits_per_flag);
    // These cases end the mesh and keep the patches so far: no bits left for a flag, the cap
    // reached, or a flag above 3.
    if (!flag || patches.size() >= kMaxPatches || *flag > 3) break;
    // A first patch has no neighbour to take an edge from, so the whole mesh is refused.
    if (*flag != 0 && patches.empty()) return std::nullopt;
    Patch patch;
    std::size_t first_point = 0;
    std::size_t first_color = 0;
    if (*flag != 0) {
      const Patch& previous = patches.back();
      const std::size_t k = *flag - 1;
      // The shared edge fills the first four points, in the order the table gives. For flag 2
      // these are points 6, 7, 8 and 9 of the previous patch.
      for (std::size_t i = 0; i < 4; ++i) patch.points[i] = previous.points[kSharedPoints[k][i]];
      for (std::size_t i = 0; i < 2; ++i) patch.colors[i] = previous.colors[kSharedColors[k][i]];
      first_point = 4;
      first_color = 2;
    }
    for (std::size_t i = first_point; i < patch.points.size(); ++i) {
      const auto point = read_mesh_point(reader, *params);
      // Data that runs out inside a patch discards the whole mesh, unlike data that runs out at a
      // flag.
      if (!point) return std::nullopt;
      patch.points[i] = *point;
    }
    for (std::size_t i = first_color; i < patch.colors.size(); ++i) {
      auto color = read_mesh_color(reader, *params, has_function);
      if (!color) return std::nullopt;
      patch.colors[i] = std::move(*color);
    }
    // This may reallocate the vector, so the reference to the previous patch is confined to the
    // block above.
    patches.push_back(std::move(patch));
  }
  return patches;
}

}  // namespace

std::optional<std::vector<CoonsPatch>> decode_coons_patches(std::span<const std::uint8_t> data,
                                                            std::uint8_t bits_per_flag,
                                                            std::uint8_t bits_per_coordinate,
                                                            std::uint8_t bits_per_component, bool has_function,
                                                            std::span<const float> decode) {
  return decode_patches<CoonsPatch>(data, bits_per_flag, bits_per_coordinate, bits_per_component, has_function, decode);
}

std::optional<std::vector<TensorPatch>> decode_tensor_patches(std::span<const std::uint8_t> data,
                                                              std::uint8_t bits_per_flag,
                                                              std::uint8_t bits_per_coordinate,
                                                              std::uint8_t bits_per_component, bool has_function,
                                                              std::span<const float> decode) {
  return decode_patches<TensorPatch>(data, bits_per_flag, bits_per_coordinate, bits_per_component, has_function,
                                     decode);
}

}  // namespace quirelet::pdf_interpret
