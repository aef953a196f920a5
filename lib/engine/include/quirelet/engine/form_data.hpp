#pragma once
// The merge of many form-data files into one table (the export of one document is an engine member).
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/engine/engine.hpp"

namespace quirelet::engine {

struct NamedBytes {
  std::string name;
  base::SharedBytes bytes;
};

struct MergedTable {
  std::string csv;
  std::size_t columns = 0;
  std::size_t rows = 0;
};

// One CSV row per file; the first file that is no form data fails with "{name}: {error}".
[[nodiscard]] std::expected<MergedTable, EngineError> merge_form_data_to_csv(const std::vector<NamedBytes>& files);

}  // namespace quirelet::engine
