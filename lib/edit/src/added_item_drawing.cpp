// Drawing an added item into its own content stream and storing it: the checks run first, so a
// refused item changes nothing; the page's resources gain the font or picture the item names.
#include <algorithm>
#include <cmath>

#include "added_item_record.hpp"
#include "object_store.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/edit/added_items.hpp"
#include "quirelet/edit/arabic_text.hpp"
#include "quirelet/edit/stamp_marks.hpp"
#include "quirelet/edit/stamp_resources.hpp"
#include "quirelet/edit/text_lines.hpp"
#include "quirelet/fonts/standard_fonts.hpp"
#include "quirelet/pagetree/page_geometry.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::edit {
namespace {

using content::Matrix;
using cos::CosDictionary;
using cos::CosObject;

using Collected = std::vector<std::pair<std::string, std::vector<std::pair<std::string, CosObject>>>>;

// Entries are grouped under their category in the order first met. A repeated name is simply
// appended; merge_resources later sets the entries one by one, so the last value given for a name
// wins.
void collect(Collected& resources, std::string_view category, std::string name, CosObject value) {
  auto at = std::ranges::find_if(resources, [&](const auto& entry) { return entry.first == category; });
  // The insertion can move the whole vector, so the iterator it returns is taken up again before
  // the new group is used.
  if (at == resources.end()) at = resources.insert(resources.end(), {std::string(category), {}});
  at->second.emplace_back(std::move(name), std::move(value));
}

// Joins the values with single spaces and leaves none at either end, so callers add their own
// separators. Each value goes through format_pdf_number and so keeps at most three decimals.
std::string numbers(std::initializer_list<double> values) {
  std::string out;
  for (double v : values) {
    if (!out.empty()) out += ' ';
    out += format_pdf_number(v);
  }
  return out;
}

void append(std::vector<std::uint8_t>& buffer, std::string_view text) {
  buffer.insert(buffer.end(), text.begin(), text.end());
}

// Gives the reason an item is refused, or none when it may be drawn. add_or_update_item asks this
// before anything else, and the drawing code relies on finite corners and a usable font size
// without testing them again.
std::optional<EditError> check_item(const AddedItemContent& item) {
  const auto* text = std::get_if<AddedItemKind::Text>(&item);
  const content::Rect& r = text != nullptr ? text->rect : std::get<AddedItemKind::Image>(item).rect;
  // This has to come first: comparisons with NaN are false, so a NaN corner would pass the
  // "smaller than 1" tests below.
  if (!std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.x1) || !std::isfinite(r.y1)) {
    return EditError::message("invalid position");
  }
  // An image needs both sides to be at least 1 because it is stretched to the rectangle. For text
  // only the width is tested, further down, since lines run down from the top edge however many
  // there are.
  if (text == nullptr) {
    if (std::fabs(r.x1 - r.x0) < 1 || std::fabs(r.y1 - r.y0) < 1) return EditError::message("the image is too small");
    return std::nullopt;
  }
  if (base::trim_unicode_white_space(text->text).empty()) return EditError::message("type some text first");
  if (!(std::isfinite(text->size) && text->size >= 1 && text->size <= 500)) {
    return EditError::message("the font size must be between 1 and 500 points");
  }
  if (std::fabs(r.x1 - r.x0) < 1) return EditError::message("the text box is too narrow");
  // Text holding Arabic is drawn by the Arabic face and the standard font together: only what is
  // not an Arabic letter needs a WinAnsi code.
  if (const auto refused = first_undrawable_char(text->text)) return undrawable_char_error(*refused);
  return std::nullopt;
}

// Appends the clip, the matrix and the Do operator for the picture, and collects the XObject entry
// they need. It leaves the document itself unchanged, so an object that is not an image is refused
// before the page is rewritten.
std::expected<void, EditError> draw_image(const cos::CosDocument& document, const AddedItemKind::Image& item,
                                          std::vector<std::uint8_t>& buffer, Collected& resources) {
  const cos::ObjectRef image = document.get_object(item.image.number);
  const cos::CosStream* stream = image->as_stream();
  if (stream == nullptr || stream->dict.get_name("Subtype") != "Image") {
    return std::unexpected(EditError::message("not an image"));
  }
  // The name comes from the object number, so the same picture placed twice on a page uses one
  // resource entry.
  const std::string name = "QZImg" + std::to_string(item.image.number);
  collect(resources, "XObject", name, CosObject(item.image));

  // The crop holds the shares cut from the left, bottom, right and top, in that order. With each
  // held to 0 to 0.45, two opposite cuts leave at least a tenth of the side, which keeps the
  // divisions below away from zero.
  const auto clamp = [](double v) { return std::clamp(v, 0.0, 0.45); };
  const double left = clamp(item.crop[0]), bottom = clamp(item.crop[1]);
  const double cw = std::max(1 - left - clamp(item.crop[2]), 0.05);
  const double ch = std::max(1 - bottom - clamp(item.crop[3]), 0.05);
  // Stretches the kept part of the unit square over the whole of it. With 0.2 cut on the left and
  // 0.3 on the right, cw is 0.5, the scale 2 and the shift -0.4, so x = 0.2 lands on 0 and x = 0.7
  // on 1.
  Matrix m{1 / cw, 0, 0, 1 / ch, -left / cw, -bottom / ch};
  // Both flips mirror within the unit square, x to 1 - x or y to 1 - y. They follow the crop, so
  // the crop shares refer to the picture as stored, before it is flipped or turned.
  if (item.flip_h) m = Matrix::concat(m, Matrix{-1, 0, 0, 1, 1, 0});
  if (item.flip_v) m = Matrix::concat(m, Matrix{1, 0, 0, -1, 0, 1});
  // One turn takes (x, y) to (1 - y, x), a quarter counter-clockwise that stays inside the unit
  // square; five turns draw the same as one. Because the rectangle is applied afterwards, a turned
  // picture still fills it exactly and its sides are not swapped.
  for (int i = 0; i < item.quarter_turns % 4; ++i) m = Matrix::concat(m, Matrix{0, 1, -1, 0, 1, 0});
  // The rectangle's corners may come in either order, so the lower left corner and the positive
  // sizes are worked out here.
  const double l = std::min(item.rect.x0, item.rect.x1), b = std::min(item.rect.y0, item.rect.y1);
  const double w = std::fabs(item.rect.x1 - item.rect.x0), h = std::fabs(item.rect.y1 - item.rect.y0);
  m = Matrix::concat(m, Matrix{w, 0, 0, h, l, b});
  // The crop matrix pushes the cut margins outside the rectangle, and the clip is what hides them.
  // It must stand before "cm", since its numbers are in the rectangle's coordinates and not the
  // picture's. The caller's closing Q ends it.
  append(buffer,
         numbers({l, b, w, h}) + " re W n " + numbers({m.a, m.b, m.c, m.d, m.e, m.f}) + " cm /" + name + " Do\n");
  return {};
}

// Without the cast, a platform with signed char would see bytes from 0x80 up as negative and count
// them as ASCII.
bool ascii_only(std::string_view text) {
  return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The item's standard font collected under its QZF name; gives the name.
std::string collect_standard_font(const AddedItemKind::Text& item, Collected& resources) {
  const std::string base_font = standard_font_name(item.family, item.bold, item.italic);
  // The name depends on the base font alone, hyphens dropped: a base font Helvetica-Bold gives
  // QZFHelveticaBold.
  std::string name = "QZF" + base_font;
  std::erase(name, '-');
  CosDictionary font;
  font.set("Type", CosObject::new_name("Font"));
  font.set("Subtype", CosObject::new_name("Type1"));
  font.set("BaseFont", CosObject::new_name(base_font));
  if (item.family != StandardFamily::Courier || !ascii_only(item.text)) {
    font.set("Encoding", CosObject::new_name("WinAnsiEncoding"));
  }
  collect(resources, "Font", name, CosObject(std::move(font)));
  return name;
}

// Writes one text object with a line of its own for each wrapped line. The font name must be the
// one collected for this item, and text holding Arabic letters goes to draw_arabic_text instead.
void draw_text(const AddedItemKind::Text& item, const std::string& name, std::vector<std::uint8_t>& buffer) {
  const std::vector<std::string> lines = wrapped_line_texts(item);
  const double left = std::min(item.rect.x0, item.rect.x1), right = std::max(item.rect.x0, item.rect.x1);
  const double top = std::max(item.rect.y0, item.rect.y1);
  const double width = right - left;
  append(buffer, "BT /" + name + " " + format_pdf_number(item.size) + " Tf " + fill_color_operator(item.color) + "\n");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const double w = standard_family_width(item, line);
    double x = left;
    if (item.align == TextAlign::Center) x = left + (width - w) * 0.5;
    if (item.align == TextAlign::Right) x = right - w;
    // The first baseline lies 0.95 of the size below the top edge and the others follow 1.2 sizes
    // apart. With a top of 700 and size 10 they are at 690.5, 678.5 and 666.5.
    const double y = top - item.size * (0.95 + 1.2 * static_cast<double>(i));
    const auto spaces = std::ranges::count(line, ' ');
    double tw = 0;
    if (item.align == TextAlign::Justify && i + 1 < lines.size() && spaces > 0) {
      tw = std::max(width - w, 0.0) / static_cast<double>(spaces);
    }
    // Tm places each line absolutely, independent of the line before. Tw is written even when it
    // is 0, because word spacing persists and a stretched line would otherwise pass its spacing on
    // to the next.
    append(buffer, "1 0 0 1 " + numbers({x, y}) + " Tm " + format_pdf_number(tw) + " Tw ");
    const std::vector<std::uint8_t> literal = fonts::pdf_literal_string(fonts::encode_single_byte_text(line));
    buffer.insert(buffer.end(), literal.begin(), literal.end());
    append(buffer, " Tj\n");
  }
  append(buffer, "ET\n");
}

// Every collected name set into the working resources' category dictionaries, in place.
void merge_resources(const cos::CosDocument& document, CosDictionary& working, Collected collected) {
  for (auto& [category, entries] : collected) {
    // The additions go into a copy that is then set as a direct dictionary, so the category's
    // other entries stay and a dictionary object shared with other pages is not altered.
    CosDictionary dict = detail::dictionary_copy(document, working.get(category));
    for (auto& [name, value] : entries) dict.set(name, std::move(value));
    working.set(category, CosObject(std::move(dict)));
  }
}

}  // namespace

// Lists the font names an item's stream uses that begin with QZAr, without the slash, by splitting
// the decoded content at white space. A name used several times is listed several times; an object
// that is not a stream, or does not decode within 1 GiB, gives an empty list.
std::vector<std::string> stream_arabic_font_names(const cos::CosDocument& document, cos::ObjectId stream) {
  std::vector<std::string> names;
  const cos::ObjectRef object = document.get_object(stream.number);
  const cos::CosStream* content = object ? object->as_stream() : nullptr;
  if (content == nullptr) return names;
  const auto decoded = content->decode(1ULL << 30);
  if (!decoded) return names;
  const std::string_view text = base::text_view(*decoded);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = text.find_first_not_of(" \t\n\f\r", at);
    if (start == std::string_view::npos) break;
    // The last token may run to the end of the content, where the search finds nothing; taking the
    // smaller value turns that into the text's size.
    const std::size_t end = std::min(text.find_first_of(" \t\n\f\r", start), text.size());
    const std::string_view token = text.substr(start, end - start);
    if (token.starts_with("/QZAr")) names.emplace_back(token.substr(1));
    at = end;
  }
  return names;
}

// Changes only the dictionary passed in, which the caller still has to store. The font dictionary
// is copied before names are taken out, as it may be an object of its own that other pages refer
// to.
void remove_font_resources(const cos::CosDocument& document, CosDictionary& resources,
                           const std::vector<std::string>& names) {
  if (names.empty() || resources.empty()) return;
  const CosObject* entry = resources.get("Font");
  if (entry == nullptr) return;
  const cos::ObjectRef fonts = document.resolve(*entry);
  const CosDictionary* dict = fonts ? fonts->dictionary_of() : nullptr;
  if (dict == nullptr) return;
  CosDictionary copy = *dict;
  for (const std::string& name : names) copy.remove(name);
  resources.set("Font", CosObject(std::move(copy)));
}

// Draws the item into a buffer, stores the page's resources, then stores the stream. With an
// existing id the stream object is overwritten, so its id and its place in /Contents stay the
// same; without one a new stream is added in front of the page's content.
std::expected<cos::ObjectId, EditError> add_or_update_item(cos::CosDocument& document, std::uint64_t page_index,
                                                           const AddedItemContent& item,
                                                           std::optional<cos::ObjectId> existing) {
  if (auto refused = check_item(item)) return std::unexpected(std::move(*refused));
  const auto page = page_entry_at(document, page_index);
  if (!page) return std::unexpected(page.error());

  const Matrix display = pagetree::page_display_matrix(document, page->dict);
  std::vector<std::uint8_t> buffer;
  append(buffer, "q " + numbers({display.a, display.b, display.c, display.d, display.e, display.f}) + " cm\n");
  // The page entry includes inherited attributes, so this copy may start from a parent's
  // resources. It is stored in the page's own dictionary below, which leaves the parent and its
  // other pages as they were.
  CosDictionary resources = detail::dictionary_copy(document, page->dict.get("Resources"));
  // The Type3 fonts of the text being replaced go with it.
  if (existing) remove_font_resources(document, resources, stream_arabic_font_names(document, *existing));
  Collected collected;
  std::size_t line_count = 1;
  if (const auto* image = std::get_if<AddedItemKind::Image>(&item)) {
    if (auto drawn = draw_image(document, *image, buffer, collected); !drawn) return std::unexpected(drawn.error());
  } else {
    const auto& text = std::get<AddedItemKind::Text>(item);
    const std::string font = collect_standard_font(text, collected);
    if (holds_arabic_letter(text.text)) {
      // Read after the removal above, so the fonts of the text being replaced no longer count as
      // present.
      const CosDictionary existing_fonts = detail::dictionary_copy(document, resources.get("Font"));
      // The search cannot fail, because collect_standard_font has just added the Font group. The
      // reference holds only while no further category is inserted into the collected list.
      auto& box_fonts = std::ranges::find(collected, std::string("Font"), &Collected::value_type::first)->second;
      if (auto drawn = draw_arabic_text(document, text, font, existing_fonts, box_fonts, buffer); !drawn) {
        return std::unexpected(drawn.error());
      }
    } else {
      draw_text(text, font, buffer);
    }
    line_count = wrapped_line_texts(text).size();
  }
  append(buffer, "Q\n");
  merge_resources(document, resources, std::move(collected));
  // The resources are moved into the page here, so the working copy must not be used after this
  // call.
  auto stored = detail::rewrite_page(
      document, page->id, [&](CosDictionary& dict) { dict.set("Resources", CosObject(std::move(resources))); });
  if (!stored) return std::unexpected(stored.error());

  CosDictionary stream_dict;
  stream_dict.set("QZMark", CosObject::new_name("Added"));
  stream_dict.set("QZAdded", CosObject(detail::added_item_properties(item, line_count)));
  CosObject stream(cos::CosStream::new_flate(std::move(stream_dict), buffer));
  if (existing) {
    detail::set_object(document, *existing, std::move(stream));
    return *existing;
  }
  // This call writes only the mark into the stream's dictionary, without the item's properties.
  // The new stream is therefore looked up as the last /Contents entry, where drawings in front are
  // put, and its object is replaced by the full stream built above.
  if (auto added = add_marked_content_stream(document, page->id, "Added", buffer, false); !added) {
    return std::unexpected(added.error());
  }
  auto refs = page_content_refs(document, page->id);
  if (!refs) return std::unexpected(refs.error());
  if (refs->empty() || refs->back().as_reference() == nullptr) {
    return std::unexpected(EditError::message("could not add the content"));
  }
  const cos::ObjectId id = *refs->back().as_reference();
  detail::set_object(document, id, std::move(stream));
  return id;
}

// Returns the new item's position on its page, counted from 0. It relies on the item just added
// being the last one there: with three items on the page the result is 2. The lower bound of 1
// keeps the subtraction from going below zero.
std::expected<std::uint64_t, EditError> add_added_item(cos::CosDocument& document, std::uint64_t page_index,
                                                       const AddedItemContent& item) {
  auto stored = add_or_update_item(document, page_index, item, std::nullopt);
  if (!stored) return std::unexpected(stored.error());
  const auto items = read_added_items(document);
  const auto on_page = std::ranges::count_if(items, [&](const AddedItem& i) { return i.page_index == page_index; });
  return static_cast<std::uint64_t>(std::max<std::ptrdiff_t>(on_page, 1) - 1);
}

std::expected<void, EditError> edit_added_item(cos::CosDocument& document, std::uint64_t page_index,
                                               std::uint64_t position, const AddedItemContent& item) {
  const auto old = find_added_item(document, page_index, position);
  if (!old) return std::unexpected(old.error());
  // The variant index tells text from image, so a change of type is refused before the stored
  // stream is touched.
  if (old->kind.index() != item.index()) {
    return std::unexpected(EditError::message("an item can't change between text and image"));
  }
  auto stored = add_or_update_item(document, page_index, item, old->stream_id);
  if (!stored) return std::unexpected(stored.error());
  return {};
}

std::expected<void, EditError> delete_added_item(cos::CosDocument& document, std::uint64_t page_index,
                                                 std::uint64_t position) {
  const auto old = find_added_item(document, page_index, position);
  if (!old) return std::unexpected(old.error());
  const auto page = page_entry_at(document, page_index);
  if (!page) return std::unexpected(page.error());
  auto refs = page_content_refs(document, page->id);
  if (!refs) return std::unexpected(refs.error());
  // Only references are compared; a direct entry in the list is kept whatever it holds.
  std::erase_if(*refs, [&](const CosObject& entry) {
    const cos::ObjectId* ref = entry.as_reference();
    return ref != nullptr && *ref == old->stream_id;
  });
  // The page's Arabic fonts go with the item, when the page holds its resources itself.
  std::optional<CosDictionary> resources;
  const std::vector<std::string> names = stream_arabic_font_names(document, old->stream_id);
  const cos::ObjectRef page_object = document.get_object(page->id.number);
  const CosDictionary* own = page_object ? page_object->dictionary_of() : nullptr;
  const CosObject* own_resources = own != nullptr ? own->get("Resources") : nullptr;
  // Resources that are inherited or held in a separate object may serve other pages too, so they
  // are left alone. Without Arabic fonts to drop, no new resources are handed on either.
  if (own_resources != nullptr && own_resources->as_dictionary() != nullptr && !names.empty()) {
    resources = *own_resources->as_dictionary();
    remove_font_resources(document, *resources, names);
  }
  return detail::set_page_content_list(document, page->id, std::move(*refs), std::move(resources));
}

}  // namespace quirelet::edit
