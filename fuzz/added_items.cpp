// Added text boxes and images on arbitrary files. The bytes are loaded as a PDF; every /QZAdded
// record its pages hold is read, the first item of the first page is redrawn from its own record
// and deleted, and a text box and an image are added. Nothing may crash, hang or run away with
// memory.
#include "quirelet/edit/added_items.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/pagetree/page_tree.hpp"

using namespace quirelet;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 16) return 0;
  auto loaded =
      cos::load_document(base::SharedBytes(std::vector<std::uint8_t>(data, data + size)), std::nullopt, 1 << 24);
  if (!loaded) return 0;
  cos::CosDocument& doc = *loaded;
  const std::size_t pages = pagetree::flatten_page_tree(doc).size();
  if (pages == 0 || pages > 64) return 0;
  const std::vector<edit::AddedItem> items = edit::read_added_items(doc);
  if (items.size() > 256) return 0;
  for (const edit::AddedItem& item : items) {
    // A record's text can be long; wrapping it is the costly part, so only short ones are redrawn.
    if (const auto* text = std::get_if<edit::AddedItemKind::Text>(&item.kind); text && text->text.size() > 512)
      return 0;
  }
  if (auto first = edit::find_added_item(doc, 0, 0)) {
    (void)edit::edit_added_item(doc, 0, 0, first->kind);
    (void)edit::delete_added_item(doc, 0, 0);
  }
  edit::AddedItemKind::Text text;
  text.text = "Fuzz text\nsecond line";
  text.rect = {10, 100, 200, 80};
  (void)edit::add_added_item(doc, 0, text);
  edit::AddedItemKind::Image image;
  image.rect = {10, 10, 60, 60};
  image.image = {1, 0};
  image.quarter_turns = 1;
  (void)edit::add_added_item(doc, 0, image);
  (void)edit::read_added_items(doc);
  return 0;
}
