#pragma once
// Private: the one look JPXDecode takes inside a JPEG 2000 file before OpenJPEG reads it.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quirelet::pdf_syntax::detail {

// OpenJPEG allocates a tile part's length as its header states it before it reads the data,
// so a 20-byte header can ask for gigabytes. A tile part that claims more bytes than the input
// holds is rewritten to "until the end of the data" (length 0, as a last tile part may say).
// Gives the rewritten copy, or nothing when every tile part fits (the input is used as it is).
[[nodiscard]] std::optional<std::vector<std::uint8_t>> fit_tile_parts(std::span<const std::uint8_t> input);

}  // namespace quirelet::pdf_syntax::detail
