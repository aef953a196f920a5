#pragma once
// Access to the generated standard-font metrics and code tables (third_party/adobe-core14-afm),
// compiled once in builtin_tables.cpp.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quirelet::pdf_interpret {

struct StandardWidth {
  std::string_view name;
  float width;
};

// The width standard font `index` (in StandardFont order) gives the glyph `name`.
[[nodiscard]] std::optional<float> standard_table_width(std::size_t index, std::string_view name) noexcept;

enum class CodeTable : std::uint8_t {
  Standard,
  MacRoman,
  WinAnsi,
  MacExpert,
  MacRomanSupplement,
  Symbol,
  ZapfDingbats
};
// The name a table gives `code`; empty for an unused code.
[[nodiscard]] std::string_view code_table_name(CodeTable table, std::uint8_t code) noexcept;

}  // namespace quirelet::pdf_interpret
