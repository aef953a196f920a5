/*
 * Reads the field values out of a form data file or a filled PDF, and lays several such records
 * out as one CSV table. The leading bytes decide which reader runs, and the readers all return the
 * same list of names with their values. For the table, the column names are gathered from all
 * records first, then each record is looked up column by column. No target document is involved,
 * so nothing is written back to a form.
 */
#include "quirelet/xfdf/merge.hpp"

#include <algorithm>
#include <unordered_set>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/xfdf/readers.hpp"
#include "quirelet/xfdf/text_encoding.hpp"

namespace quirelet::xfdf {
namespace {

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view prefix) {
  return base::text_view(bytes).starts_with(prefix);
}

// The header may start at offset 1023 at the latest. The caller passes up to 1028 bytes, 1023 plus
// the five of "%PDF-", so a header at the last allowed offset is still seen whole.
bool holds_pdf_header(std::span<const std::uint8_t> bytes) {
  const std::string_view text = base::text_view(bytes);
  const std::size_t found = text.find("%PDF-");
  return found != std::string_view::npos && found <= 1023;
}

FormDataResult<std::vector<FieldData>> fdf_values(std::span<const std::uint8_t> bytes) {
  auto source = load_fdf(bytes);
  if (!source) return std::unexpected(source.error());
  auto fdf = read_fdf_dictionary(*source);
  if (!fdf) return std::unexpected(fdf.error());
  return fdf_field_entries(*source, *fdf);
}

// Follows the same rules as the flat export: push buttons and signatures are left out and an empty
// check box or radio field reads "Off". Several values stay separate here and are joined when the
// CSV is written.
FormDataResult<std::vector<FieldData>> pdf_form_values(std::span<const std::uint8_t> bytes) {
  auto source = load_fdf(bytes);
  if (!source) return std::unexpected(source.error());
  std::vector<FieldData> out;
  for (const forms::FormField& field : forms::collect_fields(*source)) {
    if (field.kind == forms::FieldKind::PushButton || field.kind == forms::FieldKind::Signature) continue;
    const bool button = field.kind == forms::FieldKind::CheckBox || field.kind == forms::FieldKind::Radio;
    out.push_back({field.name, button && field.values.empty() ? std::vector<std::string>{"Off"} : field.values});
  }
  return out;
}

}  // namespace

// Input that is neither FDF nor PDF goes to the XFDF reader; CSV and tab-separated text aren't
// tried here.
FormDataResult<std::vector<FieldData>> read_form_data_values(std::span<const std::uint8_t> bytes) {
  if (starts_with(bytes, "%FDF")) return fdf_values(bytes);
  if (starts_with(bytes, "%PDF") || holds_pdf_header(bytes.first(std::min<std::size_t>(bytes.size(), 1028)))) {
    return pdf_form_values(bytes);
  }
  const std::string decoded = base::utf8_lossy(bytes);
  return read_xfdf_field_entries(skip_leading_marks(decoded, true));
}

// Columns keep the order in which names are first met: records with a, b and then b, c give a, b,
// c. The set keeps a repeated name from adding a second column.
std::vector<std::string> merged_columns(const std::vector<std::vector<FieldData>>& records) {
  std::vector<std::string> columns;
  std::unordered_set<std::string> seen;
  for (const auto& record : records)
    for (const FieldData& entry : record)
      if (seen.insert(entry.name).second) columns.push_back(entry.name);
  return columns;
}

// Writes one header row and then one row per record. Without records the result is a single line
// break.
std::string write_merged_csv(const std::vector<std::vector<FieldData>>& records) {
  const std::vector<std::string> columns = merged_columns(records);
  std::string out;
  for (std::size_t i = 0; i < columns.size(); ++i) out += (i == 0 ? "" : ",") + csv_quote_with_cr(columns[i]);
  out += '\n';
  for (const auto& record : records) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i != 0) out += ',';
      // If a record holds a name twice, the first entry is the one written.
      const auto entry = std::ranges::find(record, columns[i], &FieldData::name);
      // The comma is already out at this point, so a missing field leaves an empty cell and later
      // cells stay under their own columns.
      if (entry == record.end()) continue;
      std::string cell;
      for (std::size_t v = 0; v < entry->values.size(); ++v) cell += (v == 0 ? "" : ", ") + entry->values[v];
      out += csv_quote_with_cr(cell);
    }
    out += '\n';
  }
  return out;
}

}  // namespace quirelet::xfdf
