// Reading and writing the record of an added item, and listing the items of a document. The
// reader takes what it finds: a record is trusted only as far as it can be parsed, and a stream
// that cannot be read as an item is simply not one.
#include "quirelet/edit/added_items.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "added_item_record.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::edit {
namespace {

using cos::CosArray;
using cos::CosDictionary;
using cos::CosObject;

std::string_view family_prefix(StandardFamily family) {
  switch (family) {
    case StandardFamily::Times: return "Times";
    case StandardFamily::Courier: return "Courier";
    case StandardFamily::Helvetica: break;
  }
  return "Helvetica";
}

CosObject reals(std::span<const double> values) {
  CosArray array;
  for (double v : values) array.emplace_back(v);
  return CosObject(std::move(array));
}

// Orders the corners so that x0 <= x1 and y0 <= y1, whichever way the rectangle was dragged out.
content::Rect normalised(const content::Rect& r) {
  return {std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1)};
}

// An integer, or a real with an integral value.
std::optional<std::int64_t> integral(const CosObject* value) {
  if (value == nullptr) return std::nullopt;
  if (const auto* i = value->as_integer()) return *i;
  if (const auto* r = value->as_real()) {
    // The bound of 9e18 lies just inside the 64-bit range, since casting a larger or non-finite
    // real would be undefined. 90.0 gives 90, while 90.5 gives nothing.
    if (std::isfinite(*r) && *r == std::trunc(*r) && std::fabs(*r) < 9e18) return static_cast<std::int64_t>(*r);
  }
  return std::nullopt;
}

// A missing entry and one that is not a boolean both count as false.
bool is_true(const CosObject* value) {
  const bool* b = value == nullptr ? nullptr : value->as_bool();
  return b != nullptr && *b;
}

// Never fails: an entry that is missing or has the wrong type leaves that field at the default of
// AddedItemKind::Text, so a damaged record still yields a text box.
AddedItemKind::Text parse_text(const cos::CosDocument& document, const CosDictionary& p, const content::Rect& rect) {
  AddedItemKind::Text item;
  item.rect = rect;
  if (const CosObject* text = p.get("Text")) {
    const cos::ObjectRef held = document.resolve(*text);
    if (const cos::CosString* s = held->as_string()) item.text = cos::decode_text_string(*s);
  }
  std::string font = "Helvetica";
  if (auto name = p.get_name("Font")) font = std::string(*name);
  // The font name is taken apart by prefix and by the words inside it, which undoes
  // standard_font_name: "Times-BoldItalic" gives Times, bold and italic. A name with neither
  // prefix keeps the default family.
  if (font.starts_with("Times")) {
    item.family = StandardFamily::Times;
  } else if (font.starts_with("Courier")) {
    item.family = StandardFamily::Courier;
  }
  item.bold = font.find("Bold") != std::string::npos;
  // Times names its slanted face Italic, the other two families Oblique, so both words are looked
  // for.
  item.italic = font.find("Italic") != std::string::npos || font.find("Oblique") != std::string::npos;
  if (const CosObject* size = p.get("Size")) {
    if (auto n = size->as_number()) item.size = *n;
  }
  const std::vector<double> color = read_number_list(document, p.get("Color"));
  // A colour with any other number of components is ignored as a whole rather than filled in part.
  if (color.size() == 3) item.color = {color[0], color[1], color[2]};
  // The range is checked before the cast, so that no number outside 0 to 3 becomes a TextAlign.
  if (auto align = integral(p.get("Align")); align && *align >= 0 && *align <= 3) {
    item.align = static_cast<TextAlign>(*align);
  }
  return item;
}

std::optional<AddedItemKind::Image> parse_image(const cos::CosDocument& document, const CosDictionary& p,
                                                const content::Rect& rect) {
  const CosObject* image = p.get("Image");
  // The picture has to be an indirect reference, because the item keeps only its object id.
  // Without one there is nothing to point at, and the record is refused.
  if (image == nullptr || image->as_reference() == nullptr) return std::nullopt;
  AddedItemKind::Image item;
  item.rect = rect;
  item.image = *image->as_reference();
  if (auto rotate = integral(p.get("Rotate")))
    item.quarter_turns = static_cast<std::uint8_t>((((*rotate % 360) + 360) % 360) / 90);
  item.flip_h = is_true(p.get("FlipH"));
  item.flip_v = is_true(p.get("FlipV"));
  const std::vector<double> crop = read_number_list(document, p.get("Crop"));
  if (crop.size() == 4) item.crop = {crop[0], crop[1], crop[2], crop[3]};
  return item;
}

// The /Contents entries of a page that are references, in order.
std::vector<cos::ObjectId> content_references(const cos::CosDocument& document, const CosDictionary& page) {
  std::vector<cos::ObjectId> out;
  const CosObject* contents = page.get("Contents");
  if (contents == nullptr) return out;
  cos::ObjectRef held;
  if (const auto* ref = contents->as_reference()) {
    out.push_back(*ref);  // a single stream reference; an array behind a reference is looked into below
    // `contents` may go on to point into this object, so `held` is declared outside the block and
    // has to live until the loop below is done.
    held = document.get_object(ref->number);
    if (held->as_array() == nullptr) return out;
    out.clear();
    contents = held.get();
  }
  if (const CosArray* array = contents->as_array()) {
    for (const CosObject& entry : *array) {
      // Entries that are not references are passed over, since a listed item is identified by the
      // id of its stream.
      if (const auto* ref = entry.as_reference()) out.push_back(*ref);
    }
  }
  return out;
}

}  // namespace

namespace detail {

// Writes the keys that parse_added_item_properties reads back; a key or a value range changed here
// has to change there too.
CosDictionary added_item_properties(const AddedItemContent& item, std::size_t line_count) {
  CosDictionary p;
  if (const auto* text = std::get_if<AddedItemKind::Text>(&item)) {
    p.set("Kind", CosObject::new_name("Text"));
    cos::CosString stored = cos::CosString::from_text(text->text);
    stored.literal = true;
    p.set("Text", CosObject(std::move(stored)));
    p.set("Font", CosObject::new_name(standard_font_name(text->family, text->bold, text->italic)));
    p.set("Size", CosObject(text->size));
    p.set("Color", reals(text->color));
    p.set("Align", CosObject(static_cast<std::int64_t>(text->align)));
    const double top = std::max(text->rect.y0, text->rect.y1);
    // A box without lines still gets the height of one, so its Rect does not collapse.
    const double lines = static_cast<double>(std::max<std::size_t>(line_count, 1));
    // The bottom edge follows from the text, not from the box as given: with the top at 700, size
    // 10 and 3 lines it lies at 700 - 36 = 664. The left and right edges are kept, only put in
    // order.
    const std::array<double, 4> rect{std::min(text->rect.x0, text->rect.x1), top - 1.2 * text->size * lines,
                                     std::max(text->rect.x0, text->rect.x1), top};
    p.set("Rect", reals(rect));
    return p;
  }
  const auto& image = std::get<AddedItemKind::Image>(item);
  p.set("Kind", CosObject::new_name("Image"));
  p.set("Image", CosObject(image.image));
  const content::Rect box = normalised(image.rect);
  p.set("Rect", reals(std::array<double, 4>{box.x0, box.y0, box.x1, box.y1}));
  // Default values are left out from here on: no turn, no flip and a crop of four zeros write no
  // key. Turns are reduced modulo 4 first, so 5 is stored as 90.
  if (const int turns = image.quarter_turns % 4; turns != 0) p.set("Rotate", CosObject(std::int64_t{turns * 90}));
  if (image.flip_h) p.set("FlipH", CosObject(true));
  if (image.flip_v) p.set("FlipV", CosObject(true));
  if (std::ranges::any_of(image.crop, [](double v) { return v != 0; })) p.set("Crop", reals(image.crop));
  return p;
}

// Both kinds need a Rect, so it is checked before the kind. Its corners are taken in the order
// they are stored. An unknown or missing Kind gives none.
std::optional<AddedItemContent> parse_added_item_properties(const cos::CosDocument& document,
                                                            const CosDictionary& properties) {
  const std::vector<double> rect = read_number_list(document, properties.get("Rect"));
  if (rect.size() != 4) return std::nullopt;
  const content::Rect box{rect[0], rect[1], rect[2], rect[3]};
  const auto kind = properties.get_name("Kind");
  if (kind == "Text") return parse_text(document, properties, box);
  if (kind == "Image") {
    if (auto image = parse_image(document, properties, box)) return *image;
  }
  return std::nullopt;
}

}  // namespace detail

// Gives an empty list for null or for a value that is not an array, and drops elements that are
// not numbers. Callers therefore check the size: an array of three numbers and a name comes back
// with three entries and fails a test for four.
std::vector<double> read_number_list(const cos::CosDocument& document, const CosObject* value) {
  std::vector<double> out;
  if (value == nullptr) return out;
  const cos::ObjectRef held = document.resolve(*value);
  if (const CosArray* array = held->as_array()) {
    for (const CosObject& element : *array) {
      if (element.as_integer() != nullptr || element.as_real() != nullptr) out.push_back(*element.as_number());
    }
  }
  return out;
}

// Only Times has a suffix for its plain face, "Times-Roman". Bold goes before the slant, as in
// "Helvetica-BoldOblique".
std::string standard_font_name(StandardFamily family, bool bold, bool italic) {
  std::string name(family_prefix(family));
  const bool times = family == StandardFamily::Times;
  if (!bold && !italic) return times ? name + "-Roman" : name;
  name += '-';
  if (bold) name += "Bold";
  if (italic) name += times ? "Italic" : "Oblique";
  return name;
}

// Items come in page order and, within a page, in the order of its content references;
// find_added_item counts on this. A stream that is referenced twice is listed twice.
std::vector<AddedItem> read_added_items(const cos::CosDocument& document) {
  std::vector<AddedItem> items;
  const std::vector<pagetree::PageEntry> pages = pagetree::flatten_page_tree(document);
  for (std::size_t page_index = 0; page_index < pages.size(); ++page_index) {
    for (const cos::ObjectId& ref : content_references(document, pages[page_index].dict)) {
      const cos::ObjectRef object = document.get_object(ref.number);
      const CosDictionary* dict = object->dictionary_of();
      // The mark on the stream is tested before its properties are looked at, so ordinary page
      // content is left out early. A marked stream whose record can't be parsed is skipped without
      // an error.
      if (dict == nullptr || dict->get_name("QZMark") != "Added") continue;
      const CosObject* properties = dict->get("QZAdded");
      if (properties == nullptr) continue;
      const cos::ObjectRef held = document.resolve(*properties);
      const CosDictionary* p = held->dictionary_of();
      if (p == nullptr) continue;
      auto item = detail::parse_added_item_properties(document, *p);
      if (!item) continue;
      items.push_back(AddedItem{std::move(*item), page_index, ref});
    }
  }
  return items;
}

// Both numbers count from zero, but the message counts from one: page_index 0 and position 2 fail
// with "page 1 has no added item 3". A page beyond the end gives the same error. Each call lists
// the whole document again, and positions shift when an earlier item of the page goes away.
std::expected<AddedItem, EditError> find_added_item(const cos::CosDocument& document, std::uint64_t page_index,
                                                    std::uint64_t position) {
  std::uint64_t seen = 0;
  for (AddedItem& item : read_added_items(document)) {
    if (item.page_index != page_index) continue;
    // Only items of the wanted page get this far, so `seen` is the position within the page.
    if (seen++ == position) return std::move(item);
  }
  return std::unexpected(EditError::message("page " + std::to_string(page_index + 1) + " has no added item " +
                                            std::to_string(position + 1)));
}

}  // namespace quirelet::edit
