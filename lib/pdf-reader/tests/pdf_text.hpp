#pragma once
// Writes PDF files object by object for loader tests, recording the offsets that the
// cross-reference sections written afterwards point at. Offsets count from "%PDF-".
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

namespace quirelet::pdf_reader::testing {

class PdfText {
 public:
  explicit PdfText(std::string_view header = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n") : text_(header) {}

  // Writes «N G obj body endobj» and remembers where it starts for the next table.
  PdfText& object(std::uint32_t number, std::string_view body, std::uint16_t generation = 0) {
    pending_[number] = {text_.size(), generation};
    text_ += std::to_string(number) + " " + std::to_string(generation) + " obj\n" + std::string(body) + "\nendobj\n";
    return *this;
  }
  PdfText& raw(std::string_view bytes) {
    text_ += bytes;
    return *this;
  }
  // A classic section for the objects written since the previous one, one subsection each;
  // returns its offset.
  std::size_t table(std::string_view trailer_entries) {
    const std::size_t at = text_.size();
    text_ += "xref\n";
    for (const auto& [number, place] : pending_) {
      char line[40];
      std::snprintf(line, sizeof line, "%u 1\n%010zu %05u n \n", number, place.offset, unsigned{place.generation});
      text_ += line;
    }
    pending_.clear();
    text_ += "trailer\n<< " + std::string(trailer_entries) + " >>\n";
    return at;
  }
  PdfText& startxref(std::size_t offset) {
    text_ += "startxref\n" + std::to_string(offset) + "\n%%EOF\n";
    return *this;
  }
  [[nodiscard]] std::size_t size() const noexcept { return text_.size(); }
  [[nodiscard]] const std::string& text() const noexcept { return text_; }

 private:
  struct Place {
    std::size_t offset;
    std::uint16_t generation;
  };
  std::string text_;
  std::map<std::uint32_t, Place> pending_;
};

}  // namespace quirelet::pdf_reader::testing
