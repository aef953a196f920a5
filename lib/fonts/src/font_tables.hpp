#pragma once
// The byte-level readings behind page fonts: encoding CMaps of composite fonts, ToUnicode maps,
// the three base encodings of simple fonts and their /Differences.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/object.hpp"
#include "quirelet/fonts/page_font.hpp"

namespace quirelet::fonts {

struct EncodingCmap {
  std::vector<CodespaceRange> codespace_ranges;  // in CMap order
  std::vector<CidRange> cid_ranges;              // in CMap order
};

[[nodiscard]] EncodingCmap read_encoding_cmap(std::span<const std::uint8_t> data);

// Entries replace those of the same code. At most 2^20 insertions are made for one stream.
void read_to_unicode_cmap(std::span<const std::uint8_t> data, std::map<std::uint32_t, std::string>& map);

enum class BaseEncoding : std::uint8_t { Standard, WinAnsi, MacRoman };

// 256 Unicode values, 0 where a code is unmapped (always so for 0 to 31 and 127).
[[nodiscard]] const std::array<char32_t, 256>& base_encoding_table(BaseEncoding table);

// The text of a glyph name as the editor reads it (the glyph list, else a uniXXXX reading), a
// ligature character given as its letters: "fi" gives "fi", not U+FB01.
[[nodiscard]] std::optional<std::string> glyph_name_text(std::string_view name);

// Walks a /Differences array: a number sets the current code, a known glyph name maps it and
// moves on; an unknown name only moves on.
void apply_differences(const cos::CosArray& differences, std::map<std::uint32_t, std::string>& map);

}  // namespace quirelet::fonts
