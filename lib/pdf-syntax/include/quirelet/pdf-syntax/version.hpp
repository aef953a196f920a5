#pragma once
#include <cstdint>
#include <optional>
#include <span>

namespace quirelet::pdf_syntax {

// PDF versions in order; the numeric codes 0 to 8 are the underlying values.
enum class SyntaxPdfVersion : std::uint8_t { V1_0, V1_1, V1_2, V1_3, V1_4, V1_5, V1_6, V1_7, V2_0 };

// The version of the first "%PDF-" marker within the first 2000 bytes of a file: "1." and a
// digit 0 to 7, or "2.0", all inside that window. Only the first marker is examined.
[[nodiscard]] std::optional<SyntaxPdfVersion> read_pdf_header_version(std::span<const std::uint8_t> file) noexcept;
// The same operation under the name the object syntax reader's callers use.
[[nodiscard]] inline std::optional<SyntaxPdfVersion> read_header_version(std::span<const std::uint8_t> file) noexcept {
  return read_pdf_header_version(file);
}

// The version from the first three bytes of a version text ("1.4", "2.0"), as used for a
// catalog's /Version; none for anything else.
[[nodiscard]] std::optional<SyntaxPdfVersion> pdf_version_from_text(std::span<const std::uint8_t> text) noexcept;

}  // namespace quirelet::pdf_syntax
