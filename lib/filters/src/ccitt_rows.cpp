// Turning changing elements into pixels, and the texts of the fax decoder's errors.
#include <algorithm>
#include <cstring>
#include <utility>

#include "quirelet/filters/ccitt.hpp"

namespace quirelet::filters {
namespace {

// Calls `span(from, to)` for every black run of the row, clipped to the row.
template <class Span>
void for_each_black_run(std::span<const std::uint32_t> changes, std::uint32_t columns, Span&& span) {
  // A row starts white, so even entries begin black runs and odd entries end them. With 12
  // columns, {3, 5, 9} gives [3, 5) and [9, 12).
  for (std::size_t i = 0; i < changes.size(); i += 2) {
    const std::uint32_t from = std::min(changes[i], columns);
    const std::uint32_t to = i + 1 < changes.size() ? std::min(changes[i + 1], columns) : columns;
    // Dropping empty runs also protects fill_bits, which would touch the byte past the row for a
    // run that starts and ends at a column count divisible by 8.
    if (from < to) span(from, to);
  }
}

// Sets or clears bits [from, to) of a most-significant-bit-first row.
void fill_bits(std::span<std::uint8_t> out, std::uint32_t from, std::uint32_t to, bool value) noexcept {
  const auto apply = [&](std::size_t byte, std::uint8_t mask) {
    out[byte] = static_cast<std::uint8_t>(value ? out[byte] | mask : out[byte] & ~mask);
  };
  std::size_t first = from / 8;
  const std::size_t last = to / 8;
  const auto head = static_cast<std::uint8_t>(0xFF >> (from % 8));
  if (first == last) {
    // Both ends lie in one byte: [3, 5) gives 0x1F & ~0x07 = 0x18.
    apply(first, static_cast<std::uint8_t>(head & ~(0xFF >> (to % 8))));
    return;
  }
  apply(first++, head);
  std::memset(out.data() + first, value ? 0xFF : 0x00, last - first);
  // When `to` is a multiple of 8, `last` is already past the run and may be past the row, so it
  // must stay untouched.
  if (to % 8 != 0) apply(last, static_cast<std::uint8_t>(~(0xFF >> (to % 8))));
}

}  // namespace

std::string_view describe(CcittError error) noexcept {
  switch (error) {
    case CcittError::BadParameters: return "invalid CCITT parameters";
    case CcittError::InvalidCode: return "invalid CCITT code";
    case CcittError::TruncatedRow: return "CCITT data ends inside a row";
    case CcittError::BadChangingElement: return "CCITT changing element out of order";
  }
  // Reaching this is undefined behaviour, so a new CcittError value needs its own case above.
  std::unreachable();
}

// `out` must hold at least columns / 8 bytes, rounded up.
void pack_ccitt_row(std::span<const std::uint32_t> changes, std::uint32_t columns, bool black_bit,
                    std::span<std::uint8_t> out) noexcept {
  const std::size_t bytes = (std::size_t{columns} + 7) / 8;
  std::memset(out.data(), black_bit ? 0x00 : 0xFF, bytes);
  for_each_black_run(changes, columns,
                     [&](std::uint32_t from, std::uint32_t to) { fill_bits(out, from, to, black_bit); });
  // Padding bits end up zero whatever the polarity; 12 columns keep only the top four bits of the
  // second byte.
  if (columns % 8 != 0) out[bytes - 1] = static_cast<std::uint8_t>(out[bytes - 1] & ~(0xFF >> (columns % 8)));
}

// Writes one byte per column, so `out` needs `columns` bytes.
void expand_ccitt_row(std::span<const std::uint32_t> changes, std::uint32_t columns, std::uint8_t black,
                      std::uint8_t white, std::span<std::uint8_t> out) noexcept {
  std::memset(out.data(), white, columns);
  for_each_black_run(changes, columns,
                     [&](std::uint32_t from, std::uint32_t to) { std::memset(out.data() + from, black, to - from); });
}

}  // namespace quirelet::filters
