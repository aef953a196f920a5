#pragma once
// Small Unicode helpers of the engine's texts.
#include <string>
#include <string_view>
#include <vector>

namespace quirelet::engine {

[[nodiscard]] bool is_unicode_space(char32_t c) noexcept;
// `text` without Unicode white space at either end.
[[nodiscard]] std::string_view trim_unicode_space(std::string_view text);
// The characters of UTF-8 `text` (invalid bytes as U+FFFD).
[[nodiscard]] std::u32string code_points(std::string_view text);

}  // namespace quirelet::engine
