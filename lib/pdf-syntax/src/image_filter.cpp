#include "image_filter.hpp"

namespace quirelet::pdf_syntax::detail {

// No image codec is linked into this library yet, so every image filter fails the way a
// decoder failure does: the image is not drawn rather than drawn from made-up samples.
std::expected<ImageFilterOutput, FilterError> decode_image_filter(FilterKind /*kind*/,
                                                                  std::span<const std::uint8_t> /*input*/,
                                                                  const std::optional<SyntaxDict>& /*params*/,
                                                                  const ImageDecodeParams& /*image*/,
                                                                  std::uint64_t /*limit*/) {
  return std::unexpected(FilterError::Image);
}

}  // namespace quirelet::pdf_syntax::detail
