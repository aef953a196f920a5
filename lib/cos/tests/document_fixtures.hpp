#pragma once
// Hand-written PDF files for the document tests: objects at known offsets, classic tables,
// cross-reference streams, object streams and incremental updates, written piece by piece so
// a test can damage exactly the part it is about.
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/testing/testing.hpp"

namespace quirelet::cos::fixtures {

class FileWriter {
 public:
  explicit FileWriter(std::string_view header = "%PDF-1.7\n") : text(header) {}

  // Appends "N G obj\n<body>\nendobj\n" and remembers where it starts.
  std::size_t object(std::uint32_t number, std::string_view body, std::uint16_t generation = 0) {
    const std::size_t at = text.size();
    offsets[number] = at;
    generations[number] = generation;
    text += std::to_string(number) + " " + std::to_string(generation) + " obj\n" + std::string(body) + "\nendobj\n";
    return at;
  }

  std::size_t raw(std::string_view bytes) {
    const std::size_t at = text.size();
    text += bytes;
    return at;
  }

  // A table listing `numbers` (each at its remembered offset, one subsection per number; object
  // 0 as the head of the free list when `with_free_head`), then the trailer, startxref and
  // %%EOF. Returns the table's offset.
  std::size_t table(const std::vector<std::uint32_t>& numbers, std::string_view trailer_entries,
                    bool with_free_head = true) {
    const std::size_t at = text.size();
    text += "xref\n";
    if (with_free_head) text += "0 1\n0000000000 65535 f\r\n";
    for (const std::uint32_t number : numbers) {
      char line[24];
      std::snprintf(line, sizeof line, "%010zu %05u n\r\n", offsets.at(number), unsigned{generations.at(number)});
      text += std::to_string(number) + " 1\n" + line;
    }
    text += "trailer\n<< " + std::string(trailer_entries) + " >>\n";
    finish(at);
    return at;
  }

  // A cross-reference stream object `number` with /W [1 4 2] and the given rows, unfiltered.
  // Each row is (object number, type, field 2, field 3); rows must be in ascending order and
  // are listed with one /Index pair each.
  struct Row {
    std::uint32_t number;
    std::uint8_t type;
    std::uint32_t field2;
    std::uint16_t field3;
  };
  std::size_t xref_stream(std::uint32_t number, const std::vector<Row>& rows, std::string_view dict_entries,
                          bool ends_file = true) {
    std::string data;
    std::string index;
    for (const Row& row : rows) {
      data.push_back(static_cast<char>(row.type));
      for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<char>((row.field2 >> shift) & 0xFF));
      data.push_back(static_cast<char>(row.field3 >> 8));
      data.push_back(static_cast<char>(row.field3 & 0xFF));
      index += std::to_string(row.number) + " 1 ";
    }
    const std::size_t at =
        object(number, "<< /Type /XRef /W [1 4 2] /Index [" + index + "] " + std::string(dict_entries) + " /Length " +
                           std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
    if (ends_file) finish(at);
    return at;
  }

  void finish(std::size_t xref_at) { text += "startxref\n" + std::to_string(xref_at) + "\n%%EOF\n"; }

  std::string text;
  std::map<std::uint32_t, std::size_t> offsets;
  std::map<std::uint32_t, std::uint16_t> generations;
};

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
