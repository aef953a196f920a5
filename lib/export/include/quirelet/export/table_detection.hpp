#pragma once
// Tables found from the geometry of one page's text items: left edges that repeat make column
// candidates, items whose heights overlap make rows, runs of rows over two or more columns
// become tables, unless they read as preformatted text such as a code listing.
#include <span>
#include <vector>

#include "quirelet/export/export_model.hpp"

namespace quirelet::export_ {

struct PageTables {
  std::vector<ExportTable> tables;  // top to bottom
  std::vector<bool> used;           // per text: placed into a table cell
};

[[nodiscard]] PageTables detect_page_tables(std::span<const ExportTextRun> texts);

}  // namespace quirelet::export_
