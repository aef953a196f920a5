#pragma once
// Private: the dispatch from the filter chain to the image codec filters.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "quirelet/pdf-syntax/filter_chain.hpp"

namespace quirelet::pdf_syntax::detail {

struct ImageFilterOutput {
  std::vector<std::uint8_t> samples;
  ImageInfo info;
};

// Runs the codec of `kind` (CCITTFax, JBIG2, DCT or JPX) over `input`.
[[nodiscard]] std::expected<ImageFilterOutput, FilterError> decode_image_filter(FilterKind kind,
                                                                                std::span<const std::uint8_t> input,
                                                                                const std::optional<SyntaxDict>& params,
                                                                                const ImageDecodeParams& image,
                                                                                std::uint64_t limit);

}  // namespace quirelet::pdf_syntax::detail
