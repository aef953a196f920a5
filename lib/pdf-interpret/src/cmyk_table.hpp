#pragma once
// DeviceCMYK to sRGB through the built-in profile's ink model, without the colour-management
// library: that library precomputes its table by running the profile's whole pipeline for each
// of 83,521 grid points (some 30 ms, paid by every process that meets one CMYK colour), where
// the same table is worked out here from the profile's own grid in a fraction of that. Every run,
// one colour or a whole image, goes through that one table, so a colour converts the same way
// wherever it appears.
#include <cstddef>
#include <cstdint>
#include <span>

namespace quirelet::pdf_interpret {

// Interleaved 8-bit CMYK to interleaved 8-bit RGB; false when the runs do not hold the same
// number of pixels.
[[nodiscard]] bool builtin_cmyk_to_rgb8(std::span<const std::uint8_t> samples, std::span<std::uint8_t> out);

namespace detail {

// The table's points along each ink.
inline constexpr std::size_t kCmykTablePoints = 17;

class CmykTable;

// One run's use of the shared table: the cyan cells whose two slices it has made sure of, so
// that the once-only guards are asked once a cell, and the lookup of one pixel.
class CmykRun {
 public:
  CmykRun();

  // The table's nodes, red, green and blue floats a node, cyan slowest and black fastest, with a
  // spare float after the last; the slices of every cyan cell whose bit is set in `cells` (cell
  // c needs slices c and c + 1) are made.
  [[nodiscard]] const float* nodes_for_cells(std::uint32_t cells) {
    if ((cells & ~ready_) != 0) make_ready(cells);
    return nodes_;
  }

  // The nodes as nodes_for_cells gives them, for lanes whose slices it has made.
  [[nodiscard]] const float* nodes() const { return nodes_; }

  // The colour of one pixel of four ink bytes, red in the low byte.
  [[nodiscard]] std::uint32_t convert(const std::uint8_t* ink);

 private:
  void make_ready(std::uint32_t cells);

  const CmykTable& table_;
  const float* nodes_;
  std::uint32_t ready_ = 0;
};

[[nodiscard]] inline bool cmyk_runs_match(std::span<const std::uint8_t> samples, std::span<const std::uint8_t> out) {
  return samples.size() % 4 == 0 && out.size() == samples.size() / 4 * 3;
}

// Three bytes of a colour, red in the low byte of `rgb`.
inline void put_rgb8(std::uint8_t* out, std::uint32_t rgb) {
  for (std::size_t k = 0; k < 3; ++k) out[k] = static_cast<std::uint8_t>(rgb >> (8 * k));
}

// The conversion a pixel at a time, each pixel that differs from the one before looked up on its
// own: what runs where the processor lacks AVX2, and what the eight-lane path must match byte for
// byte.
[[nodiscard]] bool builtin_cmyk_to_rgb8_by_pixel(std::span<const std::uint8_t> samples, std::span<std::uint8_t> out);

// Whether the processor runs builtin_cmyk_to_rgb8_in_lanes.
[[nodiscard]] bool cmyk_lanes_available();

// The conversion eight pixels a step in AVX2 lanes, each lane doing the one-pixel lookup's float
// operations in its order. Only where cmyk_lanes_available().
[[nodiscard]] bool builtin_cmyk_to_rgb8_in_lanes(std::span<const std::uint8_t> samples, std::span<std::uint8_t> out);

}  // namespace detail
}  // namespace quirelet::pdf_interpret
