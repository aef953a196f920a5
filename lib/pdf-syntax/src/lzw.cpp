#include "quirelet/filters/lzw.hpp"

#include "quirelet/pdf-syntax/byte_filters.hpp"

namespace quirelet::pdf_syntax {

std::optional<std::vector<std::uint8_t>> decode_lzw(std::span<const std::uint8_t> data, bool early_change,
                                                    std::uint64_t limit) {
  // Drawing refuses a stream with a code it cannot expand rather than showing part of it.
  filters::LzwExpansion expanded = filters::expand_lzw(data, early_change, limit);
  if (expanded.end == filters::LzwEnd::BadCode) return std::nullopt;
  return std::move(expanded.bytes);
}

}  // namespace quirelet::pdf_syntax
