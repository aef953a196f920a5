#pragma once
// Writes PDF files piece by piece for tests and fuzz targets: objects at recorded offsets,
// classic cross-reference sections, cross-reference streams and the file's end, so a test can
// damage exactly the part it is about. Offsets count from the first byte of the header.
// Header-only and free of the test framework, so the fuzz targets can use it too.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quirelet::testing {

class PdfWriter {
 public:
  static constexpr std::string_view kBinaryHeader = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";

  explicit PdfWriter(std::string_view header = "%PDF-1.7\n") : text(header) {}

  // Appends "N G obj\n<body>\nendobj\n", remembers where it starts and returns that offset.
  std::size_t object(std::uint32_t number, std::string_view body, std::uint16_t generation = 0) {
    const std::size_t at = text.size();
    offsets[number] = at;
    generations[number] = generation;
    pending_.push_back(number);
    text += std::to_string(number) + " " + std::to_string(generation) + " obj\n" + std::string(body) + "\nendobj\n";
    return at;
  }

  std::size_t raw(std::string_view bytes) {
    const std::size_t at = text.size();
    text += bytes;
    return at;
  }

  // A classic section listing `numbers` (each at its remembered offset, one subsection per
  // number, object 0 as the head of the free list first when `with_free_head`), the trailer and
  // the file's end pointing at the section. Returns the section's offset.
  std::size_t table(const std::vector<std::uint32_t>& numbers, std::string_view trailer_entries,
                    bool with_free_head = true) {
    const std::size_t at = section(numbers, trailer_entries, with_free_head);
    finish(at);
    return at;
  }

  // A section and trailer for the objects written since the previous section, without the
  // free-list head and without the file's end, so a test can place the end where it likes.
  std::size_t section_of_new_objects(std::string_view trailer_entries) {
    std::vector<std::uint32_t> numbers = pending_;
    std::ranges::sort(numbers);
    const auto repeated = std::ranges::unique(numbers);
    numbers.erase(repeated.begin(), repeated.end());
    return section(numbers, trailer_entries, false);
  }

  // The whole file's table: one subsection from object 0 to the highest number written, /Size
  // first in the trailer, then the file's end. Every object from 1 up must have been written.
  std::size_t dense_table(std::string_view trailer_entries) {
    const std::size_t at = text.size();
    const std::uint32_t size = offsets.empty() ? 1 : offsets.rbegin()->first + 1;
    text += "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
    for (std::uint32_t number = 1; number < size; ++number) text += entry(offsets.at(number), generations.at(number));
    text += "trailer\n<< /Size " + std::to_string(size);
    if (!trailer_entries.empty()) text += " " + std::string(trailer_entries);
    text += " >>\n";
    pending_.clear();
    finish(at);
    return at;
  }

  // A cross-reference stream object `number` with /W [1 4 2] and the given rows, unfiltered.
  // Rows must be in ascending order and are listed with one /Index pair each.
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

  // "startxref", the offset of the section or stream the file's end points at, and "%%EOF";
  // returns the file as it now stands.
  const std::string& finish(std::size_t xref_at) {
    text += "startxref\n" + std::to_string(xref_at) + "\n%%EOF\n";
    return text;
  }

  [[nodiscard]] std::size_t size() const noexcept { return text.size(); }

  std::string text;
  std::map<std::uint32_t, std::size_t> offsets;
  std::map<std::uint32_t, std::uint16_t> generations;

 private:
  std::size_t section(const std::vector<std::uint32_t>& numbers, std::string_view trailer_entries,
                      bool with_free_head) {
    const std::size_t at = text.size();
    text += "xref\n";
    if (with_free_head) text += "0 1\n0000000000 65535 f \n";
    for (const std::uint32_t number : numbers) {
      text += std::to_string(number) + " 1\n" + entry(offsets.at(number), generations.at(number));
    }
    text += "trailer\n<< " + std::string(trailer_entries) + " >>\n";
    pending_.clear();
    return at;
  }

  static std::string entry(std::size_t offset, std::uint16_t generation) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu %05u n \n", offset, unsigned{generation});
    return line;
  }

  std::vector<std::uint32_t> pending_;
};

}  // namespace quirelet::testing
