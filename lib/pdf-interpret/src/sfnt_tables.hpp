#pragma once
// The table directory of an OpenType / TrueType file or of one member of a collection, read
// without the font library so that tables can be handed out as views of the file's bytes.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quirelet::pdf_interpret {

[[nodiscard]] std::uint16_t read_u16be(std::span<const std::uint8_t> data, std::size_t at) noexcept;
[[nodiscard]] std::uint32_t read_u32be(std::span<const std::uint8_t> data, std::size_t at) noexcept;

// The bytes of table `tag` of face `face_index`; nothing when the directory or the table's
// range does not lie inside `file`.
[[nodiscard]] std::optional<std::span<const std::uint8_t>> find_sfnt_table(std::span<const std::uint8_t> file,
                                                                           std::uint32_t face_index,
                                                                           std::string_view tag) noexcept;

}  // namespace quirelet::pdf_interpret
