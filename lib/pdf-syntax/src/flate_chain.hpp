#pragma once
// Private: the FlateDecode filter of the chain before its predictor stage.
#include <cstdint>
#include <span>
#include <vector>

namespace quirelet::pdf_syntax::detail {

// zlib, then raw deflate, then the tolerant inflater; the first attempt that succeeds gives
// the output, at most `limit` bytes. Never fails: the last attempt keeps what it can.
[[nodiscard]] std::vector<std::uint8_t> inflate_for_chain(std::span<const std::uint8_t> data, std::uint64_t limit);

}  // namespace quirelet::pdf_syntax::detail
