#pragma once
// Whether texts lined up in columns are preformatted text, such as a code listing or a
// program's output, rather than a table: set in one monospaced face, every text advances by one
// width per character and every column starts a whole number of characters from the first.
#include <span>
#include <vector>

#include "quirelet/export/export_model.hpp"

namespace quirelet::export_ {

[[nodiscard]] bool on_one_character_grid(std::span<const ExportTextRun* const> texts, std::span<const double> columns);

}  // namespace quirelet::export_
