#pragma once
// The metrics and glyph map of a descendant CIDFont dictionary: DW, DW2, W, W2 and
// CIDToGIDMap. Broken entries never fail a font; they give partial or default values.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "quirelet/pdf-interpret/font.hpp"
#include "quirelet/pdf-syntax/array.hpp"
#include "quirelet/pdf-syntax/object.hpp"

namespace quirelet::pdf_interpret {

// The elements of an array with references resolved; reading stops at the first element that
// cannot be read or resolved.
[[nodiscard]] std::vector<pdf_syntax::SyntaxObject> resolved_elements(const pdf_syntax::SyntaxArray& array);

// DW: 1000 when missing or not a number.
[[nodiscard]] float read_default_width(const SyntaxDict& descendant);
// DW2: (880, -1000) unless an array of two numbers.
[[nodiscard]] std::array<float, 2> read_default_vertical(const SyntaxDict& descendant);
// W, walked group by group.
[[nodiscard]] std::unordered_map<std::uint32_t, float> read_cid_widths(const SyntaxDict& descendant);
// W2; an incomplete triple discards the whole map.
[[nodiscard]] std::unordered_map<std::uint32_t, std::array<float, 3>> read_cid_vertical_metrics(
    const SyntaxDict& descendant);
// A CIDToGIDMap stream's map pair; nothing (identity) for anything else or an undecodable stream.
[[nodiscard]] std::optional<Type0Font::CidToGid> read_cid_to_gid(const SyntaxDict& descendant);
// The map pair of decoded CIDToGIDMap bytes: big-endian 16-bit glyph indices, an odd last byte
// ignored.
[[nodiscard]] Type0Font::CidToGid cid_to_gid_from_bytes(std::span<const std::uint8_t> bytes);

}  // namespace quirelet::pdf_interpret
