#include "unicode_text.hpp"

#include "quirelet/base/utf.hpp"

namespace quirelet::engine {

bool is_unicode_space(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::u32string code_points(std::string_view text) {
  std::u32string out;
  base::for_each_code_point(text, [&out](char32_t c) { out.push_back(c); });
  return out;
}

std::string_view trim_unicode_space(std::string_view text) {
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  std::size_t start = 0;
  std::size_t end = 0;
  bool seen = false;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t at = pos;
    const char32_t c = base::next_code_point(bytes, pos);
    if (is_unicode_space(c)) continue;
    if (!seen) start = at;
    seen = true;
    end = pos;
  }
  return seen ? text.substr(start, end - start) : std::string_view{};
}

}  // namespace quirelet::engine
