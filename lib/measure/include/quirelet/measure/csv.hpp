#pragma once
// Measurements as comma-separated text for spreadsheets: UTF-8, CR LF after every line, text
// fields quoted and guarded so that no label, author, unit or scale is read as a formula.
#include <span>
#include <string>
#include <string_view>

#include "quirelet/measure/records.hpp"

namespace quirelet::measure {

// The header line, then one line per record in the order given.
[[nodiscard]] std::string export_measurements_csv(std::span<const MeasurementRecord> records);
// The text as one double-quoted field, quotes doubled, with an apostrophe in front when a
// spreadsheet would otherwise take it for a formula.
[[nodiscard]] std::string csv_field(std::string_view text);

}  // namespace quirelet::measure
