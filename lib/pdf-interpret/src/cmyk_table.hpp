#pragma once
// DeviceCMYK to sRGB through the built-in profile's ink model, without the colour-management
// library: that library precomputes its table by running the profile's whole pipeline for each
// of 83,521 grid points (some 30 ms, paid by every process that meets one CMYK colour), where
// the same table is worked out here from the profile's own grid in a fraction of that. Every run,
// one colour or a whole image, goes through that one table, so a colour converts the same way
// wherever it appears.
#include <cstdint>
#include <span>

namespace quirelet::pdf_interpret {

// Interleaved 8-bit CMYK to interleaved 8-bit RGB; false when the runs do not hold the same
// number of pixels.
[[nodiscard]] bool builtin_cmyk_to_rgb8(std::span<const std::uint8_t> samples, std::span<std::uint8_t> out);

}  // namespace quirelet::pdf_interpret
