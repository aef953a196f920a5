#pragma once
// Private to lib/pdf-reader: the text header of an object stream, the "number offset" pairs
// written before its First byte.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quirelet::pdf_reader::detail {

// Why `bytes` is not UTF-8, worded as the reader reports it ("invalid utf-8 sequence of 1
// bytes from index 3", "incomplete utf-8 byte sequence from index 5"); none when it is.
[[nodiscard]] std::optional<std::string> utf8_error_text(std::span<const std::uint8_t> bytes);

// The tokens of a UTF-8 header split at Unicode white space. A token that is not an unsigned
// 32-bit decimal (an optional '+', then digits) still counts, without a value, so that it
// keeps its place in the pairs.
[[nodiscard]] std::vector<std::optional<std::uint32_t>> header_tokens(std::span<const std::uint8_t> header);

}  // namespace quirelet::pdf_reader::detail
