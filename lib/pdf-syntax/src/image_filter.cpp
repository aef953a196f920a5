/*
 * Routes an image filter to its codec and returns the samples with their image info. The codec's
 * result or error passes through unchanged, and decode_filter_chain then makes the samples its
 * current data.
 */
#include "image_filter.hpp"

#include "image_codecs.hpp"
#include "jbig2_filter.hpp"

namespace quirelet::pdf_syntax::detail {

// The codecs bound their own output (see each one), so the chain's limit is not consulted.
std::expected<ImageFilterOutput, FilterError> decode_image_filter(FilterKind kind, std::span<const std::uint8_t> input,
                                                                  const std::optional<SyntaxDict>& params,
                                                                  const ImageDecodeParams& image,
                                                                  std::uint64_t /*limit*/) {
  switch (kind) {
    case FilterKind::CCITTFax: return decode_ccitt_filter(input, params, image);
    case FilterKind::DCT: return decode_dct_filter(input, params, image);
    // JPX is the one codec that gets no parameter dictionary.
    case FilterKind::JPX: return decode_jpx_filter(input, image);
    case FilterKind::JBIG2: return decode_jbig2_filter(input, params, image);
    // Byte filters are refused here; the chain runs them itself. Listing them without a default
    // lets the compiler warn when a new kind is not handled.
    case FilterKind::ASCIIHex:
    case FilterKind::ASCII85:
    case FilterKind::LZW:
    case FilterKind::Flate:
    case FilterKind::RunLength:
    case FilterKind::Crypt: return std::unexpected(FilterError::Image);
  }
  return std::unexpected(FilterError::Image);
}

}  // namespace quirelet::pdf_syntax::detail
