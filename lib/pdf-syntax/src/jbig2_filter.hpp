#pragma once
// Private: the JBIG2Decode image filter, which hands the stream and its JBIG2Globals to the
// JBIG2 decoder and turns the decoded page into image samples.
#include <expected>
#include <optional>
#include <span>

#include "image_filter.hpp"

namespace quirelet::pdf_syntax::detail {

// Decodes `input` with the globals named by the DecodeParms (a globals stream that cannot be
// decoded is left out). Black pixels become 0: packed 1-bit rows for an indexed image, else one
// byte per pixel (0 black, 255 white). Any decoder failure: FilterError::Image.
[[nodiscard]] std::expected<ImageFilterOutput, FilterError> decode_jbig2_filter(std::span<const std::uint8_t> input,
                                                                                const std::optional<SyntaxDict>& params,
                                                                                const ImageDecodeParams& image);

}  // namespace quirelet::pdf_syntax::detail
