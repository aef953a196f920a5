// Field suggestions over arbitrary page content and text: the input is a content stream, then
// after a line "%%text" one text line per input line as "x0 y0 x1 y1 text". The suggestions must
// carry unique, non-empty names and never overlap one another by more than a point each way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content_page.hpp"
#include "quirelet/forms/field_detection.hpp"

using namespace quirelet;

namespace {

std::vector<forms::PageTextLine> read_text_lines(std::string_view text) {
  std::vector<forms::PageTextLine> lines;
  while (!text.empty() && lines.size() < 200) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string line(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    const char* cursor = line.c_str();
    double numbers[4] = {};
    for (double& number : numbers) {
      char* next = nullptr;
      number = std::strtod(cursor, &next);
      cursor = next;
    }
    while (*cursor == ' ') ++cursor;
    lines.push_back({cursor, {numbers[0], numbers[1], numbers[2], numbers[3]}});
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 32768) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find("%%text\n");
  const std::string_view content = input.substr(0, split);
  const std::string_view text = split == std::string_view::npos ? std::string_view() : input.substr(split + 7);

  const cos::CosDocument doc =
      fuzz::page_drawing({reinterpret_cast<const std::uint8_t*>(content.data()), content.size()});
  const forms::PageLineArt art = forms::collect_page_rules_and_boxes(doc, 0);
  const std::vector<forms::PageTextLine> lines = read_text_lines(text);
  const std::vector<std::string> taken = {"Text1", "Check Box1"};
  const std::vector<forms::DetectedField> fields = forms::detect_form_fields(lines, art, {}, taken);

  std::set<std::string> names(taken.begin(), taken.end());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].name.empty() || !names.insert(fields[i].name).second) __builtin_trap();
    for (std::size_t j = 0; j < i; ++j) {
      const forms::Rect& c = fields[i].rect;
      const forms::Rect& e = fields[j].rect;
      if (c.x1 - 1 > e.x0 && c.y1 - 1 > e.y0 && c.x0 < e.x1 - 1 && c.y0 < e.y1 - 1) __builtin_trap();
    }
  }
  return 0;
}
