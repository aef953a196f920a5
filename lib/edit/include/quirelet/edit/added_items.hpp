#pragma once
// Text boxes and pictures the user puts on a page. Each is one content stream of its own in the
// page's /Contents, marked /QZMark /Added, whose /QZAdded property dictionary holds everything
// needed to show the item in an editor again and to redraw it. Coordinates are display space:
// points from the lower-left corner of the page as shown, after its /Rotate.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "quirelet/content/geometry.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/edit/edit_error.hpp"

namespace quirelet::edit {

enum class StandardFamily : std::uint8_t { Helvetica = 0, Times = 1, Courier = 2 };
enum class TextAlign : std::uint8_t { Left = 0, Center = 1, Right = 2, Justify = 3 };

struct AddedItemKind {
  struct Text {
    std::string text;    // UTF-8; a line feed starts a new paragraph
    content::Rect rect;  // two corners in any order
    double size = 12;
    std::array<double, 3> color{0, 0, 0};  // drawn clamped to 0..1, stored as given
    bool bold = false;
    bool italic = false;
    StandardFamily family = StandardFamily::Helvetica;
    TextAlign align = TextAlign::Left;
  };
  struct Image {
    content::Rect rect;                      // the image fills this box
    std::array<double, 4> crop{0, 0, 0, 0};  // fractions cut off left, bottom, right, top
    cos::ObjectId image;
    std::uint8_t quarter_turns = 0;  // counter-clockwise inside the box
    bool flip_h = false;
    bool flip_v = false;
  };
};

using AddedItemContent = std::variant<AddedItemKind::Text, AddedItemKind::Image>;

struct AddedItem {
  AddedItemContent kind;
  std::uint64_t page_index = 0;
  cos::ObjectId stream_id;
};

// Every item of the document: pages in page-tree order, within a page in /Contents order.
// Never fails; a stream whose record is unusable is left out.
[[nodiscard]] std::vector<AddedItem> read_added_items(const cos::CosDocument& document);

// The item at `position` among the page's items, or "page {} has no added item {}" (1-based).
[[nodiscard]] std::expected<AddedItem, EditError> find_added_item(const cos::CosDocument& document,
                                                                  std::uint64_t page_index, std::uint64_t position);

// The numbers of an array value, one reference to the array followed; other elements skipped.
[[nodiscard]] std::vector<double> read_number_list(const cos::CosDocument& document, const cos::CosObject* value);

// "Helvetica-BoldOblique" and the like, from the family and the two style flags.
[[nodiscard]] std::string standard_font_name(StandardFamily family, bool bold, bool italic);

// The text broken into the lines a text box draws: paragraphs at line feeds, words at spaces,
// within the larger of the box width and the font size (the texts of `wrap_text_box`).
[[nodiscard]] std::vector<std::string> wrapped_line_texts(const AddedItemKind::Text& item);

// The width of a line in the item's standard font at its size.
[[nodiscard]] double standard_family_width(const AddedItemKind::Text& item, std::string_view text);

// The first character of the text a text box cannot draw, or none: tabs, the Arabic letters the
// Arabic face draws and characters with a WinAnsi code pass; line feeds are not looked at.
[[nodiscard]] std::optional<char32_t> first_undrawable_char(std::string_view text);

// The names of the Arabic Type3 fonts (/QZAr...) a content stream uses, in content order.
[[nodiscard]] std::vector<std::string> stream_arabic_font_names(const cos::CosDocument& document, cos::ObjectId stream);
// Removes the names from the resources' /Font, which becomes a direct copy (a shared font
// dictionary stays as it is).
void remove_font_resources(const cos::CosDocument& document, cos::CosDictionary& resources,
                           const std::vector<std::string>& names);

// Checks, draws and stores an item: as a new stream on top of the page, or in place of
// `existing`, which keeps its place in /Contents. Gives the stored stream.
[[nodiscard]] std::expected<cos::ObjectId, EditError> add_or_update_item(cos::CosDocument& document,
                                                                         std::uint64_t page_index,
                                                                         const AddedItemContent& item,
                                                                         std::optional<cos::ObjectId> existing);

// Adds the item on top of the page and gives its position among the page's items.
[[nodiscard]] std::expected<std::uint64_t, EditError> add_added_item(cos::CosDocument& document,
                                                                     std::uint64_t page_index,
                                                                     const AddedItemContent& item);

// Redraws the item at the position with the new content; text stays text and images images.
[[nodiscard]] std::expected<void, EditError> edit_added_item(cos::CosDocument& document, std::uint64_t page_index,
                                                             std::uint64_t position, const AddedItemContent& item);

// Takes the item's stream out of the page's /Contents; the object stays in the file.
[[nodiscard]] std::expected<void, EditError> delete_added_item(cos::CosDocument& document, std::uint64_t page_index,
                                                               std::uint64_t position);

}  // namespace quirelet::edit
