#pragma once
// The PDF/A levels this system checks and produces, as users write them.
#include <cstdint>
#include <optional>
#include <string_view>

namespace quirelet::preflight {

enum class PdfaLevel : std::uint8_t { A2b = 0, A3b = 1 };

// ASCII letters lowered, spaces, hyphens and slashes dropped; then "2b", "a2b", "pdfa2b" or the
// same with 3. Anything else is none.
[[nodiscard]] std::optional<PdfaLevel> parse_pdfa_level(std::string_view text);

}  // namespace quirelet::preflight
