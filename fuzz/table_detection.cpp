// Fuzz target for table detection and the writers over it: text items whose boxes, sizes and
// texts come from the input, laid out into blocks and written as DOCX, RTF and HTML.
// Invariants: one used flag per item; every table has 2 to 63 strictly ascending columns more
// than 4 points apart, at least 2 rows, and rows whose cells never cover more columns than the
// table has; the writers finish.
//
// Input layout: records of 11 bytes, at most 400 of them:
//   bytes 0-7  x0, y0, x1, y1 as signed 16-bit little-endian numbers, in quarter points
//   byte 8     font size in quarter points (0 stays 0)
//   byte 9     flags: bit 0 bold, bit 1 italic, bit 2 red, bit 3 NaN size, bit 4 a page break before
//   byte 10    text: 0 a space only, else that many letters (at most 40)
#include "quirelet/export/table_detection.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "quirelet/export/block_layout.hpp"
#include "quirelet/export/export_writers.hpp"

namespace {

using namespace quirelet::export_;

constexpr std::size_t kRecord = 11;
constexpr std::size_t kMostItems = 400;

void check(bool condition) {
  if (!condition) __builtin_trap();
}

double quarter_points(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8))) / 4.0;
}

void check_tables(const std::vector<ExportTextRun>& texts) {
  const PageTables found = detect_page_tables(texts);
  check(found.used.size() == texts.size());
  for (const ExportTable& table : found.tables) {
    const std::size_t n = table.columns.size();
    check(n >= 2 && n <= 63);
    check(table.rows.size() >= 2);
    check(table.x0 == table.columns.front());
    for (std::size_t i = 1; i < n; ++i) check(table.columns[i] - table.columns[i - 1] > 4);
    for (const auto& row : table.rows) {
      std::size_t covered = 0;
      for (const ExportCell& cell : row) {
        check(cell.colspan >= 1);
        covered += cell.colspan;
      }
      check(covered <= n);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<ExportPage> pages(1);
  for (std::size_t at = 0; at + kRecord <= size && at / kRecord < kMostItems; at += kRecord) {
    const std::uint8_t* r = data + at;
    const std::uint8_t flags = r[9];
    if ((flags & 16) != 0) pages.emplace_back();
    ExportTextRun t;
    t.rect.x0 = quarter_points(r);
    t.rect.y0 = quarter_points(r + 2);
    t.rect.x1 = quarter_points(r + 4);
    t.rect.y1 = quarter_points(r + 6);
    t.font_size = (flags & 8) != 0 ? NAN : r[8] / 4.0;
    t.bold = (flags & 1) != 0;
    t.italic = (flags & 2) != 0;
    if ((flags & 4) != 0) t.color = {1, 0, 0};
    const std::size_t letters = r[10] % 41;
    t.text = letters == 0 ? std::string(" ") : std::string(letters, static_cast<char>('a' + r[10] % 26));
    pages.back().runs.push_back(std::move(t));
  }
  for (ExportPage& page : pages) {
    page.size.width = 612;
    page.size.height = 792;
    check_tables(page.runs);
  }
  const std::vector<ExportBlock> blocks = layout_export_blocks(pages);
  check(blocks.size() >= pages.size() - 1);
  check(!export_docx(pages, "t").empty());
  check(export_rtf(pages).ends_with("}"));
  check(export_html(pages, "t").ends_with("</html>\n"));
  return 0;
}
