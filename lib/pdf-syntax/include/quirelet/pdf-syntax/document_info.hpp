#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quirelet::pdf_syntax {

// A date of the information dictionary. Fields a date text leaves out take their defaults
// (month and day 1, the rest 0).
struct SyntaxDate {
  std::uint16_t year = 0;
  std::uint8_t month = 1;
  std::uint8_t day = 1;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  std::int8_t offset_hours = 0;  // negative for a "-" offset
  std::uint8_t offset_minutes = 0;
  friend bool operator==(const SyntaxDate&, const SyntaxDate&) = default;
};

// The document information dictionary as the renderer keeps it: string bytes as stored (not
// converted to text), dates parsed. A document without one has every field absent.
struct SyntaxDocumentInfo {
  std::optional<std::vector<std::uint8_t>> title, author, subject, keywords, creator, producer;
  std::optional<SyntaxDate> creation_date, modification_date;
};

// Parses "D:YYYYMMDDHHmmSSOHH'mm", each field after the year optional. A field that does not
// fit (out of range, not digits) keeps its default but its characters are still consumed.
// Nothing without the "D:" prefix or a four-digit year.
[[nodiscard]] std::optional<SyntaxDate> parse_pdf_date(std::span<const std::uint8_t> text) noexcept;

}  // namespace quirelet::pdf_syntax
