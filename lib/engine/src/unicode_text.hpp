#pragma once
// Small Unicode helpers of the engine's texts.
#include <string>
#include <string_view>
#include <vector>

namespace quirelet::engine {

// The characters of UTF-8 `text` (invalid bytes as U+FFFD).
[[nodiscard]] std::u32string code_points(std::string_view text);

}  // namespace quirelet::engine
