#pragma once
// The decisions of the text boxes and pictures the program adds to pages, without drawing: the
// box a click opens, the rectangle a drag leaves, the edit a closed text box makes and the
// notice for a character the standard fonts cannot draw.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "page_view/page_layout.hpp"
#include "quirelet/edit/added_items.hpp"
#include "quirelet/engine/edit_operation.hpp"

namespace quirelet::gui {

// The last encodability check of a tab's text box: what it was asked for (the text without its
// trailing white space, the box, size, colour and style) and its answer. Asked several times a
// frame, the check runs again only once one of these changed; a NaN never matches.
struct UnencodableCache {
  struct Key {
    std::string text;
    content::Rect rect;
    double size = 0;
    std::array<double, 3> colour{};
    bool bold = false;
    bool italic = false;
    edit::StandardFamily family = edit::StandardFamily::Helvetica;
    edit::TextAlign alignment = edit::TextAlign::Left;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct Entry {
    Key key;
    std::optional<char32_t> answer;
  };
  std::optional<Entry> entry;
};

// A page and an item's index among its added items.
using AddedItemPlace = std::pair<std::uint64_t, std::size_t>;

// The text box being typed: a new one, or one open on the added text item `index` of its page.
struct TextBoxEdit {
  bool existing = false;
  std::uint64_t index = 0;
  std::uint64_t page = 0;
  std::string text;
  edit::AddedItemKind::Text format;  // size, colour, style and the rectangle (display space, y up)
  bool focus_requested = true;
  // Asks the editor to show itself and its notice again.
  bool show_again = false;

  // The first character of the box the standard fonts cannot draw, or none; answered from
  // `cache` while the box is as it was last asked.
  [[nodiscard]] std::optional<char32_t> first_unencodable_char(UnencodableCache& cache) const;
  // What the closed box writes: a new text box (with `new_item_to_select` set to the place it
  // will take), the item's new text, the item deleted when its text was emptied, or nothing
  // (empty new box, unchanged text, an item that is gone or a picture). `items` are the
  // document's added items, all pages, in document order.
  [[nodiscard]] std::optional<engine::EditOperation> into_operation(std::optional<AddedItemPlace>& new_item_to_select,
                                                                    std::span<const edit::AddedItem> items) &&;
};

// A new box at a click (display space, y up): 200 wide, one line of 1.2 x size high, its
// top-left corner at the click.
[[nodiscard]] content::Rect new_text_box_rect(double x, double y, double size);

// The text without trailing white space.
[[nodiscard]] std::string without_trailing_space(std::string_view text);

[[nodiscard]] std::string unencodable_char_message(char32_t c);

// The items of `page` in their order on the page.
[[nodiscard]] std::vector<const edit::AddedItem*> page_added_items(std::span<const edit::AddedItem> items,
                                                                   std::uint64_t page);

// A corner handle of a selected item: which corner, as left and top flags.
struct ItemHandle {
  bool left = false;
  bool top = false;
  friend bool operator==(const ItemHandle&, const ItemHandle&) = default;
};
// The first corner (top-left, top-right, bottom-left, bottom-right) within 6 points.
[[nodiscard]] std::optional<ItemHandle> item_handle_at(const ViewRect& rect, float x, float y);
// The last rectangle that, grown by 2 points, holds the point.
[[nodiscard]] std::optional<std::size_t> item_at(std::span<const ViewRect> rects, float x, float y);

// The screen rectangle an item dragged by (dx, dy) takes: moved (no handle), a text box's
// flagged edges moved, or a picture scaled about the opposite corner by the larger of the two
// ratios, at least 0.05 (a picture with no width or height resizes like a text box).
[[nodiscard]] ViewRect dragged_item_rect(const ViewRect& rect, std::optional<ItemHandle> handle, bool picture, float dx,
                                         float dy);

}  // namespace quirelet::gui
