// Page text analysis and text replacement on arbitrary files. The bytes are loaded as a PDF; the
// lines and paragraphs of its first pages are analysed, every line's font is asked to encode the
// file's first bytes, the first line of the first page is replaced by them (which may reach
// the standard substitute or the Japanese fallback font), and the first paragraph is measured
// against its box and rewritten with them under formatting taken from the next bytes. Nothing may crash, hang or run
// away with memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "quirelet/cos/document.hpp"
#include "quirelet/edit/edit_paragraph.hpp"
#include "quirelet/edit/paragraph_fit.hpp"
#include "quirelet/edit/replace_text.hpp"
#include "quirelet/edit/text_fallback.hpp"
#include "quirelet/edit/text_lines.hpp"
#include "quirelet/fonts/standard_fonts.hpp"
#include "quirelet/pagetree/page_tree.hpp"

using namespace quirelet;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  // Few distinct characters keep the fallback font to a handful of outlines.
  const std::string head(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 12));
  (void)fonts::encode_single_byte_text(head);
  (void)edit::has_non_winansi_char(head);
  const fonts::FallbackGlyph table[] = {{U'a', 1, 0.5}};
  (void)edit::encode_text_with_table(table, head);

  auto loaded =
      cos::load_document(base::SharedBytes(std::vector<std::uint8_t>(data, data + size)), std::nullopt, 1 << 24);
  if (!loaded) return 0;
  cos::CosDocument& doc = *loaded;
  const std::size_t pages = pagetree::flatten_page_tree(doc).size();
  if (pages == 0 || pages > 64) return 0;
  for (std::uint64_t page = 0; page < std::min<std::size_t>(pages, 2); ++page) {
    auto lines = edit::analyze_page_lines(doc, page);
    if (!lines) continue;
    (void)edit::group_lines_into_paragraphs(*lines);
    auto read = edit::read_page_text_content(doc, page);
    if (!read) continue;
    for (const edit::TextLine& line : *lines) {
      const cos::CosObject* font = read->fonts.get(line.font_resource);
      if (font == nullptr) continue;
      const cos::ObjectRef resolved = doc.resolve(*font);
      if (const cos::CosDictionary* dict = resolved->dictionary_of())
        (void)fonts::load_pdf_font(doc, *dict).encode_text(head);
    }
  }
  (void)edit::replace_text_run(doc, 0, 0, head);
  (void)edit::analyze_page_lines(doc, 0);

  // Formatting from bytes 12 to 15; the text stays short so the line breaking stays cheap.
  const auto byte_at = [&](std::size_t i) { return i < size ? data[i] : std::uint8_t{0}; };
  edit::ParagraphChanges changes;
  changes.align = static_cast<edit::ParagraphAlign>(byte_at(12) % 5);
  changes.underline = (byte_at(13) & 1) != 0;
  if (byte_at(13) & 2) changes.width = static_cast<double>(byte_at(14)) - 20;
  if (byte_at(13) & 4) changes.size = static_cast<double>(byte_at(15)) / 4;
  if (byte_at(13) & 8) changes.move_by = std::pair{static_cast<double>(byte_at(14)), -static_cast<double>(byte_at(15))};
  if (byte_at(13) & 16)
    changes.font = edit::FontChoice{static_cast<fonts::FontFamilyClass>(byte_at(14) % 3), true, false};
  if (byte_at(13) & 32) changes.line_spacing = static_cast<double>(byte_at(15)) / 16;
  if (byte_at(13) & 64) changes.horizontal_scale = static_cast<double>(byte_at(14)) * 2;
  if (const auto fit = edit::paragraph_fit(doc, 0, 0, head, changes)) (void)edit::paragraph_overflow_warning(*fit);
  (void)edit::edit_paragraph(doc, 0, 0, head, changes);
  (void)edit::list_page_paragraphs(doc, 0);
  return 0;
}
