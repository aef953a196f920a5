#pragma once
// Private: the FlateDecode filter of the chain before its predictor stage.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quirelet::pdf_syntax::detail {

// zlib, then raw deflate, then the tolerant inflater; the first attempt that succeeds gives
// the output, at most `limit` bytes. Never fails: the last attempt keeps what it can. `expected`,
// when not 0, is the size the output should have (see filters::inflate_whole).
[[nodiscard]] std::vector<std::uint8_t> inflate_for_chain(std::span<const std::uint8_t> data, std::uint64_t limit,
                                                          std::size_t expected = 0);

}  // namespace quirelet::pdf_syntax::detail
