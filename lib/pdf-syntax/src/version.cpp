/*
 * Finds the PDF header marker near the start of a file and turns the digits after it into a
 * version.
 */
#include "quirelet/pdf-syntax/version.hpp"

#include <algorithm>
#include <string_view>

namespace quirelet::pdf_syntax {

namespace {
constexpr std::size_t kHeaderWindow = 2000;
constexpr std::string_view kHeaderMarker = "%PDF-";
}  // namespace

std::optional<SyntaxPdfVersion> pdf_version_from_text(std::span<const std::uint8_t> text) noexcept {
  if (text.size() < 3) return std::nullopt;
  if (text[0] == '1' && text[1] == '.' && text[2] >= '0' && text[2] <= '7') {
    // Digits '0' to '7' become 0 to 7, so the enumerators for 1.0 to 1.7 must keep those values.
    return static_cast<SyntaxPdfVersion>(text[2] - '0');
  }
  if (text[0] == '2' && text[1] == '.' && text[2] == '0') return SyntaxPdfVersion::V2_0;
  return std::nullopt;
}

std::optional<SyntaxPdfVersion> read_pdf_header_version(std::span<const std::uint8_t> file) noexcept {
  // Marker and version must both lie within this window.
  const auto window = file.first(std::min(file.size(), kHeaderWindow));
  const auto found = std::ranges::search(window, kHeaderMarker);
  if (found.empty()) return std::nullopt;
  return pdf_version_from_text(window.subspan(static_cast<std::size_t>(found.end() - window.begin())));
}

}  // namespace quirelet::pdf_syntax
