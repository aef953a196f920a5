/*
 * Finds a glyph's advance width in a standard font's table, answering .notdef itself and replacing
 * two alias names before the lookup.
 */
#include "quirelet/pdf-interpret/standard_metrics.hpp"

#include "builtin_tables.hpp"

namespace quirelet::pdf_interpret {

std::optional<float> standard_advance_width(StandardFont font, std::string_view name) noexcept {
  if (name == ".notdef") return 250.0f;
  if (name == "nbspace") name = "space";
  if (name == "sfthyphen") name = "hyphen";
  return standard_table_width(static_cast<std::size_t>(font), name);
}

}  // namespace quirelet::pdf_interpret
