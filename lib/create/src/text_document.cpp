// Plain text as pages of Helvetica lines.
#include "quirelet/create/text_document.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "numbers.hpp"
#include "object_store.hpp"
#include "quirelet/create/new_document.hpp"
#include "quirelet/fonts/standard_fonts.hpp"

namespace quirelet::create {
namespace {

// In points, one inch on each side.
constexpr double kMargin = 72;
constexpr std::string_view kPageBreak = "\f";

// NaN, infinity, zero and negative sizes fall back to 11; other sizes are pulled into 4 to 72.
double clamped_font_size(double requested) {
  if (!std::isfinite(requested) || !(requested > 0)) return 11;
  return std::clamp(requested, 4.0, 72.0);
}

// For a page 792 high and leading 13.75, (792 - 144) / 13.75 is 47.1, so 47 lines. A page too
// short for its margins still gets one line. The upper test comes before the cast because
// converting a double beyond the range of size_t is undefined.
std::size_t lines_per_page(double page_height, double leading) {
  const double lines = std::floor((page_height - 2 * kMargin) / leading);
  std::size_t count = 0;
  if (lines >= static_cast<double>(std::numeric_limits<std::size_t>::max())) {
    count = std::numeric_limits<std::size_t>::max();
  } else if (lines > 0) {
    count = static_cast<std::size_t>(lines);
  }
  return std::max<std::size_t>(count, 1);
}

// Replaced text is not searched again. The pattern must not be empty, or start would never
// advance.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
    out.append(text, start, at - start).append(to);
    start = at + from.size();
  }
  out.append(text, start);
  return out;
}

// The text's lines with a page-break marker where a form feed stood.
std::vector<std::string> flowed_lines(std::string_view text, double font_size, double line_width) {
  // Line ends are unified before wrapping, and a tab becomes four spaces wherever it stands in the
  // line.
  const std::string normal = replace_all(replace_all(std::string(text), "\r\n", "\n"), "\t", "    ");
  std::vector<std::string> entries;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = normal.find('\f', start);
    const std::string_view part =
        std::string_view(normal).substr(start, end == std::string::npos ? std::string::npos : end - start);
    auto lines = fonts::wrap_text_lines(part, font_size, line_width);
    // Every part gives at least one line, so every page holds one.
    if (lines.empty()) lines.emplace_back();
    for (auto& line : lines) entries.push_back(std::move(line));
    // The parts are split at form feeds and hold none themselves, so this marker cannot be
    // mistaken for a line of text. "a\fb" gives a, marker, b.
    entries.emplace_back(kPageBreak);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  // Each part added a marker behind it, and the last one would open an extra blank page.
  entries.pop_back();
  return entries;
}

}  // namespace

// Flows the text into pages of lines first, then writes one content stream per page. Empty text
// still gives one page, with a single empty line.
std::expected<cos::CosDocument, OpenError> build_text_document(std::string_view title, std::string_view text,
                                                               double page_width, double page_height,
                                                               double font_size) {
  const double size = clamped_font_size(font_size);
  const double leading = size * 1.25;
  // At least 36 points, so a very narrow page still leaves room to wrap; on a page 612 wide it is
  // 468.
  const double line_width = std::max(page_width - 2 * kMargin, 36.0);
  const double first_baseline = page_height - kMargin - size;
  const std::size_t per_page = lines_per_page(page_height, leading);

  std::vector<std::vector<std::string>> pages(1);
  for (std::string& entry : flowed_lines(text, size, line_width)) {
    if (entry == kPageBreak) {
      pages.emplace_back();
      continue;
    }
    // A page is opened only when a line needs it, so a form feed right after a full page does not
    // leave an extra blank one.
    if (pages.back().size() >= per_page) pages.emplace_back();
    pages.back().push_back(std::move(entry));
  }

  cos::CosDocument document = cos::CosDocument::create();
  cos::CosDictionary font;
  font.set("Type", cos::CosObject::new_name("Font"));
  font.set("Subtype", cos::CosObject::new_name("Type1"));
  font.set("BaseFont", cos::CosObject::new_name("Helvetica"));
  font.set("Encoding", cos::CosObject::new_name("WinAnsiEncoding"));
  // One font object serves all pages; each page's resources refer to it as F1, the name the
  // content stream selects.
  const std::uint32_t font_number = detail::add_object(document, std::move(font));

  // Identical for all pages. At size 11 on a page 792 high it sets leading 13.750 and starts at 72
  // 709.000, one font size below the top margin.
  const std::string header = "BT /F1 " + detail::shortest(size) + " Tf " + detail::fixed3(leading) + " TL " +
                             detail::shortest(kMargin) + " " + detail::fixed3(first_baseline) + " Td\n";
  for (const auto& lines : pages) {
    std::vector<std::uint8_t> content(header.begin(), header.end());
    for (const std::string& line : lines) {
      const auto literal = fonts::pdf_literal_string(fonts::encode_single_byte_text(line));
      content.insert(content.end(), literal.begin(), literal.end());
      // T* moves down by the leading set in the header, so no line needs a position of its own.
      constexpr std::string_view kShow = " Tj T*\n";
      content.insert(content.end(), kShow.begin(), kShow.end());
    }
    constexpr std::string_view kEnd = "ET\n";
    content.insert(content.end(), kEnd.begin(), kEnd.end());
    cos::CosDictionary fonts_dict;
    fonts_dict.set("F1", cos::ObjectId{font_number, 0});
    cos::CosDictionary resources;
    resources.set("Font", std::move(fonts_dict));
    auto page = append_page(document, page_width, page_height, std::move(resources), std::move(content));
    if (!page) return std::unexpected(page.error());
  }
  set_document_info(document, title);
  return document;
}

}  // namespace quirelet::create
