// Text boxes holding arbitrary text, Arabic and direction controls included: the text is wrapped,
// each line ordered and shaped, and the box drawn onto a blank page through the Type3 fonts of the
// Arabic face. Nothing may crash, hang or run away with memory.
#include "quirelet/edit/arabic_text.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "quirelet/base/utf.hpp"
#include "quirelet/cos/document.hpp"

using namespace quirelet;

namespace {

const char kBlankPage[] =
    "%PDF-1.7\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
    "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
    "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >> endobj\n"
    "trailer << /Root 1 0 R >>\n%%EOF\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > 2048) return 0;
  edit::AddedItemKind::Text item;
  // The first byte picks the box's width, alignment and family; the rest is the text.
  item.rect = {20, 700, 20.0 + 40 + (data[0] & 0x3F) * 8, 600};
  item.align = static_cast<edit::TextAlign>((data[0] >> 6) & 3);
  item.family = static_cast<edit::StandardFamily>(data[1] % 3);
  item.size = 6 + data[1] % 30;
  item.text = base::utf8_lossy(std::span(data + 2, size - 2));
  for (const edit::WrappedLine& line : edit::wrap_text_box(item)) {
    (void)edit::shape_bidi_text(item, line.text, line.right_to_left ? 1 : 0);
  }
  auto loaded =
      cos::load_document(base::SharedBytes(std::vector<std::uint8_t>(kBlankPage, kBlankPage + sizeof kBlankPage - 1)),
                         std::nullopt, 1 << 20);
  if (!loaded) return 0;
  (void)edit::add_added_item(*loaded, 0, item);
  return 0;
}
