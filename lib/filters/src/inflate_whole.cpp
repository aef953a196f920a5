#include "quirelet/filters/inflate_whole.hpp"

#include <libdeflate.h>

#include <algorithm>
#include <cstddef>
#include <memory>

namespace quirelet::filters {
namespace {

// The first output buffer: most Flate data in documents expands by less than eight times, and a
// larger result costs a few doubled retries.
constexpr std::size_t kFirstExpansion = 8;
constexpr std::size_t kFirstCapacity = std::size_t{64} << 10;

}  // namespace

std::optional<std::vector<std::uint8_t>> inflate_whole(std::span<const std::uint8_t> data, std::uint64_t limit,
                                                       DeflateWrapping wrapping, std::size_t expected) {
  const std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> decompressor(
      libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
  if (!decompressor) return std::nullopt;
  const auto cap = static_cast<std::size_t>(std::min<std::uint64_t>(limit, SIZE_MAX));
  const std::size_t guess = data.size() > SIZE_MAX / kFirstExpansion ? SIZE_MAX : data.size() * kFirstExpansion;
  std::size_t capacity = std::min(cap, std::max(kFirstCapacity, guess));
  const auto decompress =
      wrapping == DeflateWrapping::Zlib ? &libdeflate_zlib_decompress_ex : &libdeflate_deflate_decompress_ex;
  if (expected > 0 && expected <= cap) {
    std::vector<std::uint8_t> out(expected);
    std::size_t used = 0;
    std::size_t produced = 0;
    const libdeflate_result rc =
        decompress(decompressor.get(), data.data(), data.size(), out.data(), out.size(), &used, &produced);
    if (rc == LIBDEFLATE_SUCCESS) {
      out.resize(produced);
      return out;
    }
    if (rc != LIBDEFLATE_INSUFFICIENT_SPACE || expected >= cap) return std::nullopt;
    // More than expected: the doubling below finds room for it.
    capacity = std::max(capacity, expected > cap / 2 ? cap : expected * 2);
  }
  for (;;) {
    // Left uninitialised: the decoder writes what it produces, and untouched pages cost nothing.
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    std::size_t used = 0;
    std::size_t produced = 0;
    const libdeflate_result rc =
        decompress(decompressor.get(), data.data(), data.size(), buffer.get(), capacity, &used, &produced);
    if (rc == LIBDEFLATE_SUCCESS) return std::vector<std::uint8_t>(buffer.get(), buffer.get() + produced);
    if (rc != LIBDEFLATE_INSUFFICIENT_SPACE || capacity >= cap) return std::nullopt;
    capacity = capacity > cap / 2 ? cap : capacity * 2;
  }
}

}  // namespace quirelet::filters
