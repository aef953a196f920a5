#include "quirelet/pdf-interpret/standard_metrics.hpp"

#include <algorithm>

#include "builtin_tables.hpp"

namespace quirelet::pdf_interpret {

std::optional<float> standard_advance_width(StandardFont font, std::string_view name) noexcept {
  if (name == ".notdef") return 250.0f;
  if (name == "nbspace") name = "space";
  if (name == "sfthyphen") name = "hyphen";
  const auto table = standard_width_table(static_cast<std::size_t>(font));
  const auto it = std::lower_bound(table.begin(), table.end(), name,
                                   [](const StandardWidth& entry, std::string_view key) { return entry.name < key; });
  if (it == table.end() || it->name != name) return std::nullopt;
  return it->width;
}

}  // namespace quirelet::pdf_interpret
