// Page stamps and flattening on arbitrary files. The bytes are loaded as a PDF; its first page
// gets a header and footer whose text is the file's first bytes (tokens included), a watermark
// and a background; its annotations are flattened; and the stamps are removed again. Nothing
// may crash, hang or run away with memory.
#include "quirelet/edit/page_stamps.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "quirelet/cos/document.hpp"
#include "quirelet/edit/flatten.hpp"
#include "quirelet/edit/stamp_marks.hpp"
#include "quirelet/pagetree/page_tree.hpp"

using namespace quirelet;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  const std::string head(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 96));
  (void)edit::expand_stamp_tokens(head, 3, 12, 42, {2025, 3, 7});
  (void)edit::parse_bates_token({head});

  auto loaded =
      cos::load_document(base::SharedBytes(std::vector<std::uint8_t>(data, data + size)), std::nullopt, 1 << 24);
  if (!loaded) return 0;
  cos::CosDocument& doc = *loaded;
  const std::size_t pages = pagetree::flatten_page_tree(doc).size();
  if (pages == 0 || pages > 64) return 0;
  edit::HeaderFooterOptions header;
  header.header_left = head;
  header.footer_center = "Page <<1>> of <<n>> <<Bates Number#6#7#A-#>>";
  (void)edit::apply_header_footer(doc, {0}, header, false, {2025, 3, 7});
  edit::WatermarkOptions watermark;
  watermark.text = "DRAFT";
  (void)edit::apply_watermark(doc, {0}, watermark, true);
  (void)edit::apply_background(doc, {0}, {}, false);
  (void)edit::flatten_page_annotations(doc, {0}, edit::FlattenMode::Kinds{});
  for (const auto kind : {edit::StampKind::HeaderFooter, edit::StampKind::Watermark, edit::StampKind::Background})
    (void)edit::remove_page_stamps(doc, {0}, kind);
  (void)edit::find_existing_stamps(doc);
  return 0;
}
