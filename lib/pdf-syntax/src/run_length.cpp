/*
 * Expands run-length data, where a length byte introduces either literal bytes or one byte to
 * repeat, until the end marker or the output limit is reached.
 */
#include <algorithm>

#include "quirelet/pdf-syntax/byte_filters.hpp"

namespace quirelet::pdf_syntax {

std::optional<std::vector<std::uint8_t>> decode_run_length(std::span<const std::uint8_t> data, std::uint64_t limit) {
  std::vector<std::uint8_t> out;
  if (limit == 0) return out;
  out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(limit, std::uint64_t{data.size()} * 2)));
  std::size_t pos = 0;
  while (out.size() < limit) {
    if (pos >= data.size()) return std::nullopt;  // the end-of-data byte is missing
    const std::uint8_t length = data[pos++];
    if (length == 128) break;
    const std::uint64_t room = limit - out.size();
    if (length < 128) {
      const std::size_t run = std::size_t{length} + 1;
      if (data.size() - pos < run) break;  // a short literal run is dropped, not an error
      // Only the copy is cut to the room left; pos still passes the whole run.
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(run, room));
      out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
                 data.begin() + static_cast<std::ptrdiff_t>(pos + n));
      pos += run;
    } else {
      if (pos >= data.size()) return std::nullopt;
      // Lengths 129 to 255 mean 128 down to 2 copies: the bytes 254, 65 give three times 65.
      const std::size_t run = 257 - std::size_t{length};
      out.insert(out.end(), static_cast<std::size_t>(std::min<std::uint64_t>(run, room)), data[pos++]);
    }
  }
  return out;
}

}  // namespace quirelet::pdf_syntax
