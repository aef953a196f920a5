#pragma once
// Decoding a stream's content through its Filter chain, predictors included, within an
// optional decode limit (TolerantStream's decoding members are defined with these). Damaged Flate and LZW data keeps
// what decoded and is logged rather than refused; image filters are not decoded here and fail the whole chain.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "quirelet/pdf-reader/object.hpp"

namespace quirelet::pdf_reader {

using DecodeLimit = std::optional<std::size_t>;

// The decoded content as a new vector. Without a usable Filter the raw content is the result.
// With a limit, any result longer than it fails with MemoryLimitExceeded carrying the limit.
[[nodiscard]] std::expected<Bytes, TolerantError> decompress_stream(const TolerantStream& stream, DecodeLimit limit);

// Undoes the TIFF (2) or PNG (10-15) predictor that `params` names; other values, missing
// parameters or a missing Predictor leave the data as it is.
[[nodiscard]] std::expected<Bytes, TolerantError> apply_predictor(Bytes data, const TolerantDictionary* params);

// Rows of one PNG filter-type byte and `row_length` data bytes, each unfiltered by its own
// type. Fails with an InvalidData or UnexpectedEof I/O error.
[[nodiscard]] std::expected<Bytes, IoError> decode_png_rows(ByteView data, std::size_t bytes_per_pixel,
                                                            std::size_t row_length);

}  // namespace quirelet::pdf_reader
