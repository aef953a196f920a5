#pragma once
// The compact binary form of a CMap: how the predefined CMaps are compiled into the program.
// It holds the finished tables (usecmap already applied), delta- and varint-coded:
//
//   8 bytes  signature 0x89 "QZCMAP" 0x01
//   varint   flags: 1 vertical writing mode, 2 system info follows
//   [varint n, n bytes registry; varint n, n bytes ordering; zigzag varint supplement]
//   varint   code-space range count; each: byte length, varint low, varint high - low
//   CID ranges, then notdef ranges, then Unicode ranges, each as four lists (code lengths 1 to
//   4): varint count; each range: varint gap from the end of the previous range, varint
//   high - low, then for CIDs and notdefs zigzag varint value - the value expected (the
//   previous range's next value; for notdefs its value), for Unicode varint head length, the
//   head code points as varints and zigzag varint last - the previous range's next last.
//
// The data must end where the last list does.
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "quirelet/pdf-interpret/cmap.hpp"

namespace quirelet::pdf_interpret {

[[nodiscard]] bool is_compact_cmap(std::span<const std::uint8_t> data) noexcept;
[[nodiscard]] std::expected<CMap, CMapError> read_compact_cmap(std::span<const std::uint8_t> data);
[[nodiscard]] std::vector<std::uint8_t> write_compact_cmap(const CMap& cmap);

}  // namespace quirelet::pdf_interpret
