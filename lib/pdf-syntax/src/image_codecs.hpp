#pragma once
// Private: the codec filters the image dispatch runs, one file each. Every one reads its
// parameters from the filter's DecodeParms, decodes `input` on the caller's thread and fails
// with FilterError::Image.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>

#include "image_filter.hpp"

namespace quirelet::pdf_syntax::detail {

[[nodiscard]] std::expected<ImageFilterOutput, FilterError> decode_ccitt_filter(std::span<const std::uint8_t> input,
                                                                                const std::optional<SyntaxDict>& params,
                                                                                const ImageDecodeParams& image);

[[nodiscard]] std::expected<ImageFilterOutput, FilterError> decode_dct_filter(std::span<const std::uint8_t> input,
                                                                              const std::optional<SyntaxDict>& params,
                                                                              const ImageDecodeParams& image);

[[nodiscard]] std::expected<ImageFilterOutput, FilterError> decode_jpx_filter(std::span<const std::uint8_t> input,
                                                                              const ImageDecodeParams& image);

}  // namespace quirelet::pdf_syntax::detail
