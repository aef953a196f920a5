#pragma once
// Deflate data decoded in one call of the fast decoder, for readers that keep a streaming
// decoder behind it for everything this declines.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quirelet::filters {

enum class DeflateWrapping : std::uint8_t { Raw, Zlib };

// The whole data decoded into a buffer that doubles until the output fits or reaches `limit`.
// Nothing on any error (for zlib data a checksum mismatch included), for data cut short and when
// the output would pass `limit`: the caller's streaming decoder then decides, so damaged and
// overlong data keep their established results. Deflate decoding is deterministic, so whenever
// this succeeds zlib would have produced the same bytes. A caller that knows how much the data
// should give (an image's rows) passes it as `expected`: output of that size or less is then
// decoded straight into the vector returned, with no second copy of what can be hundreds of
// megabytes.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> inflate_whole(std::span<const std::uint8_t> data,
                                                                     std::uint64_t limit, DeflateWrapping wrapping,
                                                                     std::size_t expected = 0);

}  // namespace quirelet::filters
