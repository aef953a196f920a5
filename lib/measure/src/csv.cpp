/*
 * Builds the whole table in memory as one string. Page, index, type and value go in bare, while
 * unit, label, author and scale ratio pass through csv_field, which adds the quotes and the
 * formula guard.
 */
#include "quirelet/measure/csv.hpp"

#include <limits>

#include "decimal_text.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"

namespace quirelet::measure {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// A spreadsheet starts a formula at these characters, also after leading blanks, and some read
// a leading tab or carriage return as the start of one too.
bool needs_guard(std::string_view text) {
  const std::span<const std::uint8_t> bytes = base::byte_view(text);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const char32_t c = base::next_code_point(bytes, pos);
    // Blanks beyond ASCII are skipped too, so only the first visible character decides.
    if (base::is_unicode_white_space(c)) continue;
    if (c == U'=' || c == U'+' || c == U'-' || c == U'@') return true;
    break;
  }
  // Catches a leading tab or carriage return followed by harmless text, which the loop lets
  // through.
  return !text.empty() && (text.front() == '\t' || text.front() == '\r');
}

std::string counted_from_one(std::uint64_t value) {
  // The largest value stays as it is instead of wrapping round to 0.
  return std::to_string(value == std::numeric_limits<std::uint64_t>::max() ? value : value + 1);
}

}  // namespace

std::string csv_field(std::string_view text) {
  std::string field = "\"";
  if (needs_guard(text)) field += '\'';
  for (const char c : text) {
    if (c == '"') field += '"';
    field += c;
  }
  field += '"';
  // The text =A1" comes out as "'=A1""".
  return field;
}

std::string export_measurements_csv(std::span<const MeasurementRecord> records) {
  std::string csv = "Page,Index,Type,Value,Unit,Label,Author,Scale";
  csv += kLineEnd;
  for (const MeasurementRecord& record : records) {
    csv += counted_from_one(record.page);
    csv += ',';
    csv += counted_from_one(record.index);
    csv += ',';
    csv += measure_kind_word(record.reading.kind);
    csv += ',';
    // Written at full precision, not rounded to the scale's decimal places as the reading's label
    // is.
    csv += detail::shortest_decimal(record.reading.value);
    csv += ',';
    csv += csv_field(record.reading.unit);
    csv += ',';
    csv += csv_field(record.label);
    csv += ',';
    csv += csv_field(record.author);
    csv += ',';
    csv += csv_field(record.scale.ratio);
    csv += kLineEnd;
  }
  return csv;
}

}  // namespace quirelet::measure
