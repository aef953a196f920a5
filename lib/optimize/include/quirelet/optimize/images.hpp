#pragma once
// The image stage: every image the pages draw is decoded to 8-bit pixels when its settings ask
// for it, downsampled when drawn above the threshold resolution, encoded again as JPEG or Flate
// and put in place of the old stream only when the new data (with a resampled soft mask) is
// smaller. An image that fails anywhere is left exactly as it was.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/optimize/options.hpp"
#include "quirelet/optimize/placements.hpp"

namespace quirelet::optimize {

// What a filter chain allows: lossless filters we decode, JPEG data, or anything else (never
// touched).
enum class ImageFilterClass : std::uint8_t { Plain, Dct, Other };

[[nodiscard]] ImageFilterClass classify_image_filter(const cos::CosDictionary& image);
// width x height x components 8-bit samples, or nothing.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> decode_image_pixels(const cos::CosStream& image,
                                                                           unsigned components);
// A new stream from a copy of the old dictionary with the new size and encoding, or nothing.
[[nodiscard]] std::optional<cos::CosStream> recompress_image(const cos::CosStream& old_image,
                                                             const std::vector<std::uint8_t>& pixels,
                                                             unsigned components, std::uint32_t width,
                                                             std::uint32_t height, ImageCompression compression,
                                                             std::uint8_t quality, bool was_jpeg);

// Runs the stage over the measured images. `progress` is asked before each image and once after
// the last; false ends the stage with Cancelled, keeping the images already replaced.
[[nodiscard]] std::expected<void, OptimizeError> run_image_stage(
    cos::CosDocument& document, const ImagePlacementMap& placements, const OptimizeOptions& options,
    OptimizeReport& report, const std::function<bool(const OptimizeProgress&)>& progress);

}  // namespace quirelet::optimize
