// Two ways to find each pixel's converted colour without converting every pixel. With few
// distinct values per component (every image of 1 to 8 bits and few colorants), all colours
// index one table: the colours that occur are converted in a single call, then looked up. With
// more, consecutive equal pixels share one conversion, and each block of pixels converts its
// runs in a single call.
#include "tinted_image.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "quirelet/pdf-interpret/colour_conversion.hpp"

namespace quirelet::pdf_raster {
namespace {

using pdf_interpret::ColorSpace;

constexpr std::size_t kMaxTableEntries = std::size_t{1} << 16;
constexpr std::uint16_t kUnseen = 0xffff;
// Pixels whose runs convert together on the path without a table.
constexpr std::size_t kBlockPixels = 4096;

// Converts `colours` (`n` bytes each) exactly as the whole-image conversion would, or nothing
// when the tint outputs do not line up with the alternate's colours.
std::optional<std::vector<std::uint8_t>> convert_colours(const ColorSpace& space, std::span<const std::uint8_t> colours,
                                                         std::size_t n) {
  std::vector<float> values(colours.size());
  std::ranges::transform(colours, values.begin(), [](std::uint8_t v) { return v / 255.0F; });
  std::vector<float> tints;
  const pdf_interpret::SharedColorSpace* alternate = nullptr;
  if (const auto* separation = space.as<pdf_interpret::SeparationSpace>()) {
    tints = pdf_interpret::map_separation_tints(*separation, values);
    alternate = &separation->alternate;
  } else if (const auto* devicen = space.as<pdf_interpret::DeviceNSpace>()) {
    tints = pdf_interpret::map_devicen_tints(*devicen, values);
    alternate = &devicen->alternate;
  }
  if (alternate == nullptr || !*alternate) return std::nullopt;
  const std::size_t count = colours.size() / n;
  if (tints.size() != count * (*alternate)->component_count()) return std::nullopt;
  std::vector<std::uint8_t> rgb(count * 3);
  if (!(*alternate)->convert_to_rgb8(tints, rgb, false)) return std::nullopt;
  return rgb;
}

// Each component's distinct byte values numbered densely, and the table index of a pixel as a
// mixed-radix number of them; nothing when the table would exceed kMaxTableEntries.
struct ColourIndex {
  std::vector<std::array<std::uint16_t, 256>> rank;
  std::vector<std::size_t> stride;
  std::size_t entries = 1;

  static std::optional<ColourIndex> build(std::span<const std::uint8_t> samples, std::size_t n) {
    ColourIndex index;
    index.rank.resize(n);
    for (auto& ranks : index.rank) ranks.fill(kUnseen);
    for (std::size_t i = 0; i < samples.size(); i += n) {
      for (std::size_t c = 0; c < n; ++c) index.rank[c][samples[i + c]] = 0;
    }
    index.stride.resize(n);
    for (std::size_t c = 0; c < n; ++c) {
      std::uint16_t next = 0;
      for (auto& r : index.rank[c]) {
        if (r != kUnseen) r = next++;
      }
      index.stride[c] = index.entries;
      index.entries *= std::max<std::uint16_t>(next, 1);
      if (index.entries > kMaxTableEntries) return std::nullopt;
    }
    return index;
  }

  [[nodiscard]] std::size_t of(const std::uint8_t* pixel) const noexcept {
    std::size_t key = 0;
    for (std::size_t c = 0; c < rank.size(); ++c) key += rank[c][pixel[c]] * stride[c];
    return key;
  }
};

std::optional<std::vector<std::uint8_t>> convert_through_table(const ColorSpace& space,
                                                               std::span<const std::uint8_t> samples, std::size_t n,
                                                               const ColourIndex& index) {
  const std::size_t pixels = samples.size() / n;
  constexpr std::uint32_t kNoSlot = 0xffff'ffff;
  std::vector<std::uint32_t> slot(index.entries, kNoSlot);
  std::vector<std::uint8_t> distinct;
  std::uint32_t count = 0;
  for (std::size_t p = 0; p < pixels; ++p) {
    const std::uint8_t* pixel = samples.data() + p * n;
    std::uint32_t& s = slot[index.of(pixel)];
    if (s != kNoSlot) continue;
    s = count++;
    distinct.insert(distinct.end(), pixel, pixel + n);
  }
  const auto converted = convert_colours(space, distinct, n);
  if (!converted) return std::nullopt;
  std::vector<std::uint8_t> rgb(pixels * 3);
  for (std::size_t p = 0; p < pixels; ++p) {
    std::memcpy(rgb.data() + p * 3, converted->data() + std::size_t{slot[index.of(samples.data() + p * n)]} * 3, 3);
  }
  return rgb;
}

std::optional<std::vector<std::uint8_t>> convert_by_runs(const ColorSpace& space, std::span<const std::uint8_t> samples,
                                                         std::size_t n) {
  const std::size_t pixels = samples.size() / n;
  std::vector<std::uint8_t> rgb(pixels * 3);
  std::vector<std::uint8_t> firsts;
  std::vector<std::uint32_t> run_of(kBlockPixels);
  for (std::size_t start = 0; start < pixels; start += kBlockPixels) {
    const std::size_t end = std::min(pixels, start + kBlockPixels);
    firsts.clear();
    std::uint32_t runs = 0;
    for (std::size_t p = start; p < end; ++p) {
      const std::uint8_t* pixel = samples.data() + p * n;
      if (p == start || std::memcmp(pixel, pixel - n, n) != 0) {
        firsts.insert(firsts.end(), pixel, pixel + n);
        ++runs;
      }
      run_of[p - start] = runs - 1;
    }
    const auto converted = convert_colours(space, firsts, n);
    if (!converted) return std::nullopt;
    for (std::size_t p = start; p < end; ++p) {
      std::memcpy(rgb.data() + p * 3, converted->data() + std::size_t{run_of[p - start]} * 3, 3);
    }
  }
  return rgb;
}

}  // namespace

bool is_tinted_space(const ColorSpace& space) noexcept {
  const auto kind = space.without_pattern().kind();
  return kind == pdf_interpret::ColorSpaceKind::Separation || kind == pdf_interpret::ColorSpaceKind::DeviceN;
}

std::optional<std::vector<std::uint8_t>> tinted_image_to_rgb(const ColorSpace& space,
                                                             std::span<const std::uint8_t> samples) {
  if (!is_tinted_space(space)) return std::nullopt;
  const ColorSpace& tinted = space.without_pattern();
  const std::size_t n = tinted.component_count();
  if (n == 0 || samples.size() % n != 0) return std::nullopt;
  if (const auto index = ColourIndex::build(samples, n)) return convert_through_table(tinted, samples, n, *index);
  return convert_by_runs(tinted, samples, n);
}

}  // namespace quirelet::pdf_raster
