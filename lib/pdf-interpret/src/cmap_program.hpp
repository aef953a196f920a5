#pragma once
// Reading CMap data, whatever its form: CMap programs and the compact binary form, with the
// CMaps they use through usecmap fetched by name and read the same way.
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/pdf-interpret/cmap.hpp"

namespace quirelet::pdf_interpret {

// The data of the CMap with the name given as bytes, or nothing.
using CMapDataSource = std::function<std::optional<base::SharedBytes>(std::span<const std::uint8_t> name)>;

// How many CMaps deep usecmap may reach.
inline constexpr std::size_t kMaxUsecmapDepth = 8;
// How many different CMaps one reading may fetch and read for usecmap, all levels together; a
// CMap used again is taken from what was read the first time.
inline constexpr std::size_t kMaxUsecmapReads = 64;

[[nodiscard]] std::expected<CMap, CMapError> read_cmap_data(std::span<const std::uint8_t> data,
                                                            const CMapDataSource& used_cmaps);

}  // namespace quirelet::pdf_interpret
