#pragma once
// What the document tests share besides the file writer: object stream bodies, loading from
// text, the repair notes and the two smallest objects of a file.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/testing/pdf_writer.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cos::fixtures {

// The body of an object stream holding `members` (number, value text) in this order.
inline std::string object_stream_body(const std::vector<std::pair<std::uint32_t, std::string>>& members,
                                      std::string_view extra_entries = "") {
  std::string header;
  std::string values;
  for (const auto& [number, value] : members) {
    header += std::to_string(number) + " " + std::to_string(values.size()) + " ";
    values += value + "\n";
  }
  const std::string data = header + values;
  return "<< /Type /ObjStm /N " + std::to_string(members.size()) + " /First " + std::to_string(header.size()) + " " +
         std::string(extra_entries) + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
         "\nendstream";
}

inline std::expected<CosDocument, CosError> load(std::string_view text) {
  return load_document(SharedBytes(testing::byte_vector(text)), std::nullopt, kMaxDocumentDecodeLimit);
}

inline std::vector<std::string> notes_of(const CosDocument& document) {
  return document.repair_notes();
}

inline constexpr std::string_view kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";
inline constexpr std::string_view kPages = "<< /Type /Pages /Kids [] /Count 0 >>";

}  // namespace quirelet::cos::fixtures
