#pragma once
// Pieces shared by the source files that load and read documents; not part of the interface.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"

namespace quirelet::cos::detail {

// First occurrence of `needle` lying wholly inside `hay` at or after `from`.
[[nodiscard]] std::optional<std::size_t> find_bytes(std::span<const std::uint8_t> hay, std::string_view needle,
                                                    std::size_t from = 0) noexcept;

// The run of decimal digits `token` spells, or nothing for an empty token, any other byte, or a
// value past 64 bits.
[[nodiscard]] std::optional<std::uint64_t> parse_digits(std::span<const std::uint8_t> token) noexcept;

// True for the bytes after which the search for an object header may start a number.
[[nodiscard]] constexpr bool precedes_object_header(std::uint8_t b) noexcept {
  return b == 0x00 || b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x20;
}

[[nodiscard]] constexpr std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) noexcept {
  return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

[[nodiscard]] ObjectRef null_object();

// Whether `object` is a dictionary that a trailer's /Root may name.
[[nodiscard]] bool is_catalog(const CosObject& object);

// Replaces the index and the section list of `document` (both are shared, so never changed in
// place).
void install_index(CosDocument& document, XrefIndex index, std::vector<XrefSection> sections);

// Numbers, ascending, that the catalog refers to or that its page tree reaches, but that the
// index does not list at all (free entries are listed: their objects were deleted on purpose).
[[nodiscard]] std::vector<std::uint32_t> catalog_gaps(const CosDocument& document);

// Rebuilds the index by scanning `document.source` for object headers and sets the rebuilt
// trailer. Appends its own note to `notes`.
[[nodiscard]] std::expected<void, CosError> rebuild_by_scanning(CosDocument& document, std::vector<std::string>& notes);

}  // namespace quirelet::cos::detail
