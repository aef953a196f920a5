#pragma once
// Collecting the field values of many form-data files and filled forms into one CSV table.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "quirelet/xfdf/records.hpp"

namespace quirelet::xfdf {

// The field values of one FDF file, PDF form or XFDF document, in file order.
[[nodiscard]] FormDataResult<std::vector<FieldData>> read_form_data_values(std::span<const std::uint8_t> bytes);
// The distinct field names of the records in first-seen order: the columns of the table.
[[nodiscard]] std::vector<std::string> merged_columns(const std::vector<std::vector<FieldData>>& records);
// A header line of column names, then one line per record.
[[nodiscard]] std::string write_merged_csv(const std::vector<std::vector<FieldData>>& records);

}  // namespace quirelet::xfdf
