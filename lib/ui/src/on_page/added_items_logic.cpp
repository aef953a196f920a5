/*
 * Turns typing, clicks and drags on added items into plain values that the page tool draws or
 * queues as edits. The functions keep no state of their own: the cache and the item list come from
 * the caller. Both the encodability check and into_operation trim the text with
 * without_trailing_space first, so they judge the same string. An item's place is its index in the
 * list page_added_items builds, so it holds only while the document's items stay as they are.
 */
#include "on_page/added_items_logic.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/ui/text/lookup.hpp"

namespace quirelet::gui {

content::Rect new_text_box_rect(double x, double y, double size) {
  // With y up, the click is the top edge: a click at (100, 700) with size 10 gives x 100 to 300
  // and y 688 to 700.
  return {x, y - 1.2 * size, x + 200, y};
}

std::string without_trailing_space(std::string_view text) {
  std::size_t end = 0;
  std::size_t pos = 0;
  const auto bytes = base::byte_view(text);
  while (pos < bytes.size()) {
    const char32_t c = base::next_code_point(bytes, pos);
    // `pos` is already past `c` here, so `end` lands just after the last visible character: "a b "
    // gives 3, and text of white space alone leaves it at 0.
    if (!base::is_unicode_white_space(c)) end = pos;
  }
  return std::string(text.substr(0, end));
}

std::optional<char32_t> TextBoxEdit::first_unencodable_char(UnencodableCache& cache) const {
  UnencodableCache::Key key{without_trailing_space(text),
                            format.rect,
                            format.size,
                            format.color,
                            format.bold,
                            format.italic,
                            format.family,
                            format.align};
  // An entry whose answer is empty is still a hit: it records that nothing was undrawable.
  if (cache.entry && cache.entry->key == key) return cache.entry->answer;
  // Reads `key.text`, so it has to run before the key is moved into the cache.
  const std::optional<char32_t> answer = edit::first_undrawable_char(key.text);
  cache.entry = UnencodableCache::Entry{std::move(key), answer};
  return answer;
}

std::string unencodable_char_message(char32_t c) {
  std::string character;
  base::append_utf8(character, c);
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  return ui::fill_placeholders(
      ui::tr("The standard fonts can't draw \u201c{c}\u201d ({code}). Only Western European characters can be added "
             "as text for now."),
      {{"c", character}, {"code", code}});
}

// The pointers lead into `items` and are good only while that storage stays in place.
std::vector<const edit::AddedItem*> page_added_items(std::span<const edit::AddedItem> items, std::uint64_t page) {
  std::vector<const edit::AddedItem*> out;
  for (const edit::AddedItem& item : items) {
    if (item.page_index == page) out.push_back(&item);
  }
  return out;
}

std::optional<engine::EditOperation> TextBoxEdit::into_operation(std::optional<AddedItemPlace>& new_item_to_select,
                                                                 std::span<const edit::AddedItem> items) && {
  std::string kept = without_trailing_space(text);
  text.clear();
  // Text of white space alone is gone entirely once its trailing white space is.
  const bool empty = kept.empty();
  const auto on_page = page_added_items(items, page);
  if (existing) {
    // The item is looked up before an emptied box deletes it: a delete names the item by its
    // own stream, and whatever now has the index of an item that has gone is another item.
    if (index >= on_page.size()) return std::nullopt;
    const edit::AddedItem& item = *on_page[index];
    const auto* own = std::get_if<edit::AddedItemKind::Text>(&item.kind);
    if (own == nullptr) return std::nullopt;
    const engine::AddedItemRef ref{page, item.stream_id.number};
    if (empty) return engine::EditOperation(engine::EditOperation::DeleteAddedItem{ref});
    if (own->text == kept) return std::nullopt;
    // Only the text comes from the box; rectangle and style stay those of the item as it is now,
    // not those in `format`.
    edit::AddedItemKind::Text changed = *own;
    changed.text = std::move(kept);
    return engine::EditOperation(engine::EditOperation::EditAddedItem{changed, ref});
  }
  if (empty) return std::nullopt;
  new_item_to_select = AddedItemPlace{page, on_page.size()};
  edit::AddedItemKind::Text added = std::move(format);
  added.text = std::move(kept);
  return engine::EditOperation(engine::EditOperation::AddTextBox{std::move(added), page});
}

std::optional<ItemHandle> item_handle_at(const ViewRect& rect, float x, float y) {
  for (const ItemHandle h :
       {ItemHandle{true, true}, ItemHandle{false, true}, ItemHandle{true, false}, ItemHandle{false, false}}) {
    const float cx = h.left ? rect.x0 : rect.x1;
    const float cy = h.top ? rect.y0 : rect.y1;
    // On a very small item several corners can be in reach; the order of the list then decides.
    if (std::hypot(x - cx, y - cy) <= 6) return h;
  }
  return std::nullopt;
}

std::optional<std::size_t> item_at(std::span<const ViewRect> rects, float x, float y) {
  // Runs from the back, so the later of two overlapping items wins; testing before the decrement
  // keeps the unsigned index from wrapping.
  for (std::size_t i = rects.size(); i-- > 0;) {
    const ViewRect& r = rects[i];
    if (ViewRect{r.x0 - 2, r.y0 - 2, r.x1 + 2, r.y1 + 2}.contains(x, y)) return i;
  }
  return std::nullopt;
}

ViewRect dragged_item_rect(const ViewRect& rect, std::optional<ItemHandle> handle, bool picture, float dx, float dy) {
  if (!handle) return {rect.x0 + dx, rect.y0 + dy, rect.x1 + dx, rect.y1 + dy};
  const float w = rect.width();
  const float h = rect.height();
  if (picture && w > 0 && h > 0) {
    const float outward_x = handle->left ? -dx : dx;
    const float outward_y = handle->top ? -dy : dy;
    // A 100 by 50 picture pulled out by 20 and 5 has ratios 1.2 and 1.1, so it becomes 120 by 60.
    // The floor keeps it from collapsing or flipping over.
    const float s = std::max({(w + outward_x) / w, (h + outward_y) / h, 0.05F});
    const float fixed_x = handle->left ? rect.x1 : rect.x0;
    const float fixed_y = handle->top ? rect.y1 : rect.y0;
    const float moved_x = handle->left ? fixed_x - w * s : fixed_x + w * s;
    const float moved_y = handle->top ? fixed_y - h * s : fixed_y + h * s;
    return {std::min(fixed_x, moved_x), std::min(fixed_y, moved_y), std::max(fixed_x, moved_x),
            std::max(fixed_y, moved_y)};
  }
  ViewRect r = rect;
  (handle->left ? r.x0 : r.x1) += dx;
  (handle->top ? r.y0 : r.y1) += dy;
  // An edge dragged past its opposite swaps with it: x 10 to 50 with the left edge moved by 60
  // gives 50 to 70.
  return {std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1)};
}

}  // namespace quirelet::gui
