// Tab-separated and CSV form data: a names record, then a values record.
#include <string>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/xfdf/readers.hpp"

namespace quirelet::xfdf {
namespace {

using Record = std::vector<std::string>;

// A carriage return is removed just when a line feed follows it; one at the very end of the text
// stays part of the cell.
std::string_view line_at(std::string_view text, std::size_t start) {
  std::string_view line = text.substr(start);
  line = line.substr(0, line.find('\n'));
  if (line.ends_with('\r') && start + line.size() < text.size()) line.remove_suffix(1);
  return line;
}

// A line with n tabs gives n + 1 cells, so empty cells keep their position and an empty line gives
// one empty cell.
Record split_tabs(std::string_view line) {
  Record cells;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    cells.emplace_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return cells;
    start = tab + 1;
  }
}

// Surplus names or values at the end of the longer record are ignored.
std::vector<FieldData> paired(const Record& names, const Record& values) {
  std::vector<FieldData> out;
  const std::size_t count = std::min(names.size(), values.size());
  for (std::size_t i = 0; i < count; ++i) out.push_back({names[i], {values[i]}});
  return out;
}

// Needs a line feed with something after it, since a names line alone holds no form data. Lines
// after the second are ignored.
FormDataResult<std::vector<FieldData>> read_tab_separated(std::string_view text) {
  const std::size_t first_lf = text.find('\n');
  if (first_lf == std::string_view::npos || first_lf + 1 == text.size()) {
    return std::unexpected(FormDataError::not_form_data());
  }
  return paired(split_tabs(line_at(text, 0)), split_tabs(line_at(text, first_lf + 1)));
}

// Reads records until two non-blank ones are found; later records are never needed.
std::vector<Record> csv_records(std::string_view text) {
  std::vector<Record> records;
  Record record;
  std::string cell;
  bool quoted = false;
  const auto close_record = [&] {
    record.push_back(std::move(cell));
    cell.clear();
    // A record of one empty cell is a blank line and isn't counted. It still sits in the record
    // then, so the clear below is needed to keep it out of the next one.
    if (!(record.size() == 1 && record.front().empty())) records.push_back(std::move(record));
    record.clear();
  };
  for (std::size_t i = 0; i < text.size() && records.size() < 2; ++i) {
    const char c = text[i];
    // Inside quotes, commas and line breaks are content and a doubled quote stands for one quote.
    // Any other quote ends the quoted part, but not the cell.
    if (quoted) {
      if (c != '"') {
        cell += c;
      } else if (i + 1 < text.size() && text[i + 1] == '"') {
        cell += '"';
        ++i;
      } else {
        quoted = false;
      }
      continue;
    }
    if (c == ',') {
      record.push_back(std::move(cell));
      cell.clear();
    } else if (c == '\n') {
      // The carriage return of a "\r\n" pair is skipped so that the line feed alone closes the
      // record; a lone one is kept as text.
      close_record();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      continue;
    } else if (c == '"') {
      // Quotes may open in the middle of a cell: ab"c,d" reads as abc,d.
      quoted = true;
    } else {
      cell += c;
    }
  }
  // Closes a last record that has no line feed after it, or whose quotes were never closed.
  if (records.size() < 2) close_record();
  return records;
}

}  // namespace

// Returns a view into the given text, so the string behind it must outlive the result. Byte order
// marks are removed before white space; one that follows white space stays.
std::string_view skip_leading_marks(std::string_view text, bool white_space) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  while (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  if (!white_space) return text;
  while (!text.empty()) {
    std::size_t pos = 0;
    const auto bytes = base::byte_view(text);
    if (!base::is_unicode_white_space(base::next_code_point(bytes, pos))) break;
    text.remove_prefix(pos);
  }
  return text;
}

// A tab in the first line selects the tab-separated reader, even if the line also has commas.
// Without one the text is read as CSV, which also covers a single field: a name line and a value
// line.
FormDataResult<std::vector<FieldData>> read_text_form_data(std::string_view text) {
  text = skip_leading_marks(text, false);
  if (line_at(text, 0).find('\t') != std::string_view::npos) return read_tab_separated(text);
  const std::vector<Record> records = csv_records(text);
  if (records.size() < 2) return std::unexpected(FormDataError::not_form_data());
  return paired(records[0], records[1]);
}

}  // namespace quirelet::xfdf
