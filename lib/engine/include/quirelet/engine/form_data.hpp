#pragma once
// Form data of an open document written out, and the merge of many data files into one table.
#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "quirelet/base/shared_bytes.hpp"
#include "quirelet/engine/engine.hpp"

namespace quirelet::engine {

// The document's field values and/or comments as a file: format 0 XFDF, 1 FDF, 2 XML field
// data, 3 CSV, any other tab-separated text. The session does not change.
[[nodiscard]] std::expected<std::vector<std::uint8_t>, EngineError> export_form_data(const Engine& engine,
                                                                                     std::uint64_t id,
                                                                                     std::uint8_t format, bool comments,
                                                                                     bool fields);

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
[[nodiscard]] std::expected<MergedTable, EngineError> merge_form_data_files(const std::vector<NamedBytes>& files);

}  // namespace quirelet::engine
