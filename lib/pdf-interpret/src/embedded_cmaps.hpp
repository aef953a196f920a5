#pragma once
// The predefined CMaps in their compact form, generated at build time from poppler-data by
// tools/cmap_compile.cpp.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quirelet::pdf_interpret {

// Sorted by bytes.
[[nodiscard]] std::span<const std::string_view> embedded_cmap_names() noexcept;
// The data of the name at `index` of embedded_cmap_names(); empty past the end.
[[nodiscard]] std::span<const std::uint8_t> embedded_cmap_data(std::size_t index) noexcept;

}  // namespace quirelet::pdf_interpret
