#pragma once
// The colours of an axial or radial shading along its parameter, evaluated once per step of a
// table instead of once per device pixel: a gradient's colour depends on its position s alone,
// and the function and colour conversion behind it cost far more than the mix of two entries.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "quirelet/pdf-interpret/shading_encode.hpp"

namespace quirelet::pdf_raster {

class GradientTable {
 public:
  // Fewest and most entries a table holds; within those, two entries per device pixel of the
  // part of the axis the table spans.
  static constexpr std::size_t kMinEntries = 256;
  static constexpr std::size_t kMaxEntries = 16384;

  // A table over positions s_low..s_high (within 0..1) of `shading`'s gradient, with `entries`
  // entries, each the colour after the transfer functions and the shading's opacity, kept
  // premultiplied in 0..1. None when `shading` is not a gradient or has no colour space.
  [[nodiscard]] static std::optional<GradientTable> make(const pdf_interpret::EncodedShading& shading, float s_low,
                                                         float s_high, std::size_t entries);

  // The premultiplied pixel at position s (as gradient_position gives it), in Cairo's ARGB32
  // layout: the two nearest entries mixed linearly, or the nearer one alone when the other has
  // no colour. None for a NaN position or one outside the table's span, which the caller
  // samples directly.
  [[nodiscard]] std::optional<std::uint32_t> pixel(float s) const noexcept {
    if (!(s >= low_ && s <= high_)) return std::nullopt;
    const float position = (s - low_) * steps_per_unit_;
    const std::size_t last = entries_.size() - 1;
    const std::size_t index = std::min(static_cast<std::size_t>(position), last);
    const Entry& a = entries_[index];
    const Entry& b = entries_[std::min(index + 1, last)];
    const float f = position - static_cast<float>(index);
    if (!a.painted || !b.painted) {
      const Entry& nearer = f < 0.5F ? a : b;
      return nearer.painted ? pack(nearer.bytes) : 0;
    }
    std::array<float, 4> mixed;
    for (std::size_t c = 0; c < 4; ++c) mixed[c] = a.bytes[c] + f * (b.bytes[c] - a.bytes[c]);
    return pack(mixed);
  }

  [[nodiscard]] std::size_t size() const noexcept { return entries_.size(); }

 private:
  struct Entry {
    // Red, green, blue and alpha, premultiplied, as v x 255 + 0.5 with v kept within 0..1 (NaN
    // as 0): truncating one of these, or a mix of two, gives its byte.
    std::array<float, 4> bytes{0.5F, 0.5F, 0.5F, 0.5F};
    bool painted = false;  // false: the function gave no colour here
  };
  [[nodiscard]] static std::uint32_t pack(const std::array<float, 4>& b) noexcept {
    const auto byte = [](float v) { return static_cast<std::uint32_t>(v); };
    return (byte(b[3]) << 24) | (byte(b[0]) << 16) | (byte(b[1]) << 8) | byte(b[2]);
  }

  float low_ = 0;
  float high_ = 1;
  float steps_per_unit_ = 0;
  std::vector<Entry> entries_;
};

// One channel, 0..1, as a rounded byte; NaN gives 0. The comparisons are ordered so that a NaN
// fails the first and the whole runs without a branch; every shaded pixel passes here.
[[nodiscard]] inline std::uint32_t channel_byte(float v) noexcept {
  const float scaled = v * 255.0F + 0.5F;
  const float low = scaled > 0.0F ? scaled : 0.0F;
  return static_cast<std::uint32_t>(low < 255.0F ? low : 255.0F);
}

// Premultiplied ARGB32 bytes of a colour whose channels already carry the alpha; NaN gives 0.
[[nodiscard]] inline std::uint32_t pack_premultiplied(const std::array<float, 4>& premultiplied) noexcept {
  const auto& c = premultiplied;
  return (channel_byte(c[3]) << 24) | (channel_byte(c[0]) << 16) | (channel_byte(c[1]) << 8) | channel_byte(c[2]);
}

}  // namespace quirelet::pdf_raster
