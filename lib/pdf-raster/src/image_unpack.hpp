#pragma once
// Packed image samples (1 to 16 bits, rows padded to whole bytes) spread to one byte per sample
// scaled to 0..255, optionally box-averaged by whole factors on the way.
#include <cstdint>
#include <span>
#include <vector>

namespace quirelet::pdf_raster {

// How many source samples along each axis become one delivered sample.
struct Reduction {
  std::uint32_t x = 1;
  std::uint32_t y = 1;
  friend bool operator==(const Reduction&, const Reduction&) = default;
};

// The whole factor that brings `side` samples down to no less than twice `target`; 1 when the
// side is less than four times the target, or the target is unknown (0).
[[nodiscard]] std::uint32_t reduction_factor(std::uint32_t side, std::uint32_t target) noexcept;
// Samples along an axis of `side` after reducing by `factor`: a partial block at the end
// still gives one.
[[nodiscard]] constexpr std::uint32_t reduced_side(std::uint32_t side, std::uint32_t factor) noexcept {
  return static_cast<std::uint32_t>((std::uint64_t{side} + factor - 1) / factor);
}

// width x height pixels of `components` samples each; 16-bit samples keep their high byte. Rows
// the data does not reach are 0. With a reduction, each delivered sample is the rounded mean of
// its block of source samples (blocks at the right and bottom edges may be smaller).
[[nodiscard]] std::vector<std::uint8_t> unpack_samples(std::span<const std::uint8_t> data, std::uint32_t width,
                                                       std::uint32_t height, std::uint32_t components,
                                                       std::uint8_t bits, Reduction reduction = {});

// The same grid with every sample whole, as stored; samples the data does not reach are 0.
[[nodiscard]] std::vector<std::uint16_t> unpack_wide_samples(std::span<const std::uint8_t> data, std::uint32_t width,
                                                             std::uint32_t height, std::uint32_t components,
                                                             std::uint8_t bits);

}  // namespace quirelet::pdf_raster
