// content_list, page_add_text, page_add_image, content_update and content_delete: the text
// boxes and pictures added to pages as page content, numbered from 1 per page in list order and
// placed in points from the top-left of the displayed page.
#include <cmath>
#include <string>

#include "handlers.hpp"
#include "quirelet/automation/arguments/argument_decoders.hpp"
#include "quirelet/automation/arguments/argument_readers.hpp"
#include "quirelet/automation/session/document_edits.hpp"
#include "quirelet/automation/session/input_files.hpp"
#include "quirelet/automation/session/root_confinement.hpp"
#include "quirelet/edit/added_items.hpp"
#include "quirelet/render/page_text.hpp"

namespace quirelet::automation {
namespace {

using engine::EditOperation;
using TextItem = edit::AddedItemKind::Text;
using ImageItem = edit::AddedItemKind::Image;

// Returns a copy, so a caller may move items out of it without disturbing the document.
std::vector<edit::AddedItem> added_items_of(const engine::DocumentSession& document) {
  return document.added_items;
}

// The height used to turn y coordinates over. A page index beyond the inspected pages gets 792
// instead of reading out of range.
double display_height(const engine::DocumentSession& document, std::size_t page) {
  if (page >= document.inspection.pages.size()) return 792;
  return render::page_geometry(document.inspection.pages[page]).display_size[1];
}

// Points from the top-left, y down, to the item frame: from the bottom-left, y up.
content::Rect from_display(const Rect& r, double height) {
  // The min and max calls accept the two corners in either order. On a page 792 high, both {100,
  // 50, 300, 90} and {300, 90, 100, 50} become {100, 702, 300, 742}.
  return {std::min(r[0], r[2]), height - std::max(r[1], r[3]), std::max(r[0], r[2]), height - std::min(r[1], r[3])};
}

// The reverse of from_display for a rectangle with ordered corners: y1, the upper edge in the item
// frame, becomes the top. With height 792, {100, 702, 300, 742} gives {100, 50, 300, 90}.
Rect to_display(const content::Rect& r, double height) {
  return {r.x0, height - r.y1, r.x1, height - r.y0};
}

// JSON has no way to write infinity or NaN, so those become null.
Json finite_or_null(double value) {
  return std::isfinite(value) ? Json(value) : Json(nullptr);
}

// The reference points into item and is valid only as long as item is. Whatever is not a text box
// is taken to be an image.
const content::Rect& rect_of(const edit::AddedItemContent& item) {
  if (const auto* text = std::get_if<TextItem>(&item)) return text->rect;
  return std::get<ImageItem>(item).rect;
}

// An added item together with what is needed to edit it. The item is a copy, so changing it has no
// effect until an edit is applied.
struct FoundItem {
  edit::AddedItem item;
  std::size_t page = 0;
  std::uint64_t index = 0;  // 0-based
  // Displayed height of the item's page, kept so that a new rectangle can be converted without
  // resolving the document again.
  double height = 0;
};

// Finds the item by counting those on the requested page in list order, the same count
// content_list reports. If the list holds items for pages 1, 2 and 1, then page 1 with index 2
// selects the third entry. The numbers are not stored anywhere, so they shift when an earlier item
// on the page goes away.
ArgResult<FoundItem> find_added_item_by_index(ToolSession& session, const Json& args) {
  const auto page = resolve_page(session.engine.sessions, args);
  if (!page) return std::unexpected(page.error());
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const auto index = require_int_arg(args, "index");
  if (!index) return std::unexpected(index.error());
  std::int64_t seen = 0;
  for (edit::AddedItem& item : added_items_of(**document)) {
    if (item.page_index != *page) continue;
    // The count is raised before the comparison, so it starts at 1 and an index of 0 or less runs
    // through to the error below.
    if (++seen == *index) {
      return FoundItem{std::move(item), *page, static_cast<std::uint64_t>(*index - 1),
                       display_height(**document, *page)};
    }
  }
  return std::unexpected(ToolError::from_string("page " + std::to_string(*page + 1) + " has no added item " +
                                                std::to_string(*index) + " (see content_list)"));
}

// Writes only the fields the caller gave. A new text box therefore keeps the TextItem defaults for
// the rest, and an updated one keeps its present style. On an error some fields may already be
// changed, so callers must drop the item, as both do here.
ArgResult<void> parse_text_style(const Json& args, TextItem& style) {
  // The readers used here have three outcomes: an error for an unusable argument, an empty
  // optional for one not given, and a value. The outer test handles the first, the inner one tells
  // the other two apart.
  if (auto size = get_number_arg(args, "size"); !size) {
    return std::unexpected(size.error());
  } else if (*size) {
    if (!std::isfinite(**size)) return std::unexpected(ToolError::invalid_argument("size must be a number"));
    style.size = **size;
  }
  if (auto font = get_str_arg(args, "font"); !font) {
    return std::unexpected(font.error());
  } else if (*font) {
    // Font names are matched in lower case, so "Arial" and "arial" both select Helvetica. The
    // error message shows the lowered name.
    const std::string name = ascii_lower(**font);
    if (name == "helvetica" || name == "arial" || name == "sans") {
      style.family = edit::StandardFamily::Helvetica;
    } else if (name == "times" || name == "serif") {
      style.family = edit::StandardFamily::Times;
    } else if (name == "courier" || name == "mono" || name == "monospace") {
      style.family = edit::StandardFamily::Courier;
    } else {
      return std::unexpected(ToolError::invalid_argument("unknown font " + name + " (helvetica, times, courier)"));
    }
  }
  // Pairs each argument name with a pointer to the field it sets, so both share one body. An
  // explicit false switches the style off; leaving the argument out keeps it as it was.
  for (const auto& [key, field] : {std::pair{"bold", &TextItem::bold}, std::pair{"italic", &TextItem::italic}}) {
    const auto value = get_bool_arg(args, key);
    if (!value) return std::unexpected(value.error());
    if (*value) style.*field = **value;
  }
  if (auto color = get_str_arg(args, "color"); !color) {
    return std::unexpected(color.error());
  } else if (*color) {
    const auto parsed = parse_colour(**color);
    if (!parsed) return std::unexpected(parsed.error());
    style.color = *parsed;
  }
  if (auto align = get_str_arg(args, "align"); !align) {
    return std::unexpected(align.error());
  } else if (*align) {
    const std::string_view a = **align;
    // Unlike the font name, the alignment is compared as written, so "Left" is refused.
    if (a == "left") {
      style.align = edit::TextAlign::Left;
    } else if (a == "center" || a == "centre") {
      style.align = edit::TextAlign::Center;
    } else if (a == "right") {
      style.align = edit::TextAlign::Right;
    } else if (a == "justify") {
      style.align = edit::TextAlign::Justify;
    } else {
      return std::unexpected(ToolError::invalid_argument("unknown align " + std::string(a)));
    }
  }
  return {};
}

// Tells whether an argument is present and not null. Callers rely on it before args.at(key), which
// throws for a missing key.
bool given(const Json& args, std::string_view key) {
  const auto at = args.find(key);
  return at != args.end() && !at->is_null();
}

// The page and stream number name an item to the engine. Edits use this pair, not the per-page
// index, which is only a position in the list.
engine::AddedItemRef identity(const FoundItem& found) {
  return {found.item.page_index, found.item.stream_id.number};
}

// Returns the picture's file name, without its folders, and its contents. Reading happens before
// any edit, so an unreadable file leaves the document as it was.
ArgResult<std::pair<std::string, base::SharedBytes>> read_picture(ToolSession& session, std::string_view text) {
  const auto path = resolve_tool_path(session, text, false);
  if (!path) return std::unexpected(path.error());
  auto bytes = read_whole_file(*path);
  if (!bytes) return std::unexpected(bytes.error());
  return std::pair{path->filename().string(), std::move(*bytes)};
}

// Lists every added item in document order, each with its page and its number on that page. These
// are the "page" and "index" values that content_update and content_delete look up.
ToolResult handle_content_list(ToolSession& session, const Json& args) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  Json items = Json::array();
  std::vector<std::size_t> per_page;
  for (const edit::AddedItem& item : added_items_of(**document)) {
    // Counters are added as pages turn up, so items need not be sorted by page. A first item on
    // page index 2 grows the vector to three zeros and is then numbered 1.
    if (per_page.size() <= item.page_index) per_page.resize(item.page_index + 1, 0);
    const std::size_t index = ++per_page[item.page_index];
    Json rect = Json::array();
    for (double v : to_display(rect_of(item.kind), display_height(**document, item.page_index))) {
      // Rounds to hundredths of a point: 100.128 becomes 10012.8, then 10013, then 100.13.
      rect.push_back(std::round(v * 100) / 100);
    }
    Json entry{{"page", item.page_index + 1}, {"index", index}, {"rect", std::move(rect)}};
    if (const auto* text = std::get_if<TextItem>(&item.kind)) {
      static constexpr const char* kFamilies[] = {"Helvetica", "Times", "Courier"};
      // The enum value is used as an index, so kFamilies must keep the order of StandardFamily. A
      // value past the end falls back to the first name and not to a read outside the array.
      const auto family = static_cast<std::size_t>(text->family);
      entry["type"] = "text";
      entry["text"] = text->text;
      entry["font"] = kFamilies[family < 3 ? family : 0];
      entry["size"] = finite_or_null(text->size);
      entry["bold"] = text->bold;
      entry["italic"] = text->italic;
    } else {
      entry["type"] = "image";
    }
    items.push_back(std::move(entry));
  }
  // Read before items is moved into the reply.
  const std::size_t count = items.size();
  return ToolOutputs{Json{{"count", count}, {"items", std::move(items)}}};
}

// Counts the added items on a page and, if asked, leaves the display rectangle of the last one in
// last_rect. It resolves the document anew, so a call after an edit sees the new state. With no
// item on the page last_rect is left alone, and a document that can't be resolved counts as 0.
std::size_t items_on_page(ToolSession& session, const Json& args, std::size_t page, Json* last_rect) {
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return 0;
  std::size_t count = 0;
  for (const edit::AddedItem& item : added_items_of(**document)) {
    if (item.page_index != page) continue;
    ++count;
    // Each match overwrites the one before, so the last item's rectangle remains. The values are
    // not rounded, unlike those in content_list.
    if (last_rect != nullptr) {
      *last_rect = Json::array();
      for (double v : to_display(rect_of(item.kind), display_height(**document, page)))
        last_rect->push_back(finite_or_null(v));
    }
  }
  return count;
}

// Adds a text box placed either by "rect" or by "at" with an optional "width". A given "rect"
// wins, and the other two are then not read. The edit is applied only after all the arguments have
// been read.
ToolResult handle_page_add_text(ToolSession& session, const Json& args) {
  const auto page = resolve_page(session.engine.sessions, args);
  if (!page) return std::unexpected(page.error());
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const double height = display_height(**document, *page);
  TextItem item;
  const auto rect = get_four_numbers_arg(args, "rect");
  if (!rect) return std::unexpected(rect.error());
  if (*rect) {
    item.rect = from_display(**rect, height);
  } else {
    if (!given(args, "at"))
      return std::unexpected(ToolError::invalid_argument("pass at [x, y] (the text's top-left) or rect"));
    const Json& at = args.at("at");
    // Anything but an array is turned into an empty list, so it fails the same length test as an
    // array with the wrong number of numbers.
    const std::vector<double> xy = at.is_array() ? collect_json_numbers(at) : std::vector<double>{};
    if (xy.size() != 2) return std::unexpected(ToolError::at_shape());
    const auto width = get_number_arg(args, "width");
    if (!width) return std::unexpected(width.error());
    const double w = width->value_or(200);
    // The box hangs 20 points down from the given point and is 200 wide unless told otherwise. On
    // a page 792 high, at [72, 100] gives {72, 672, 272, 692}.
    item.rect = {xy[0], height - xy[1] - 20, xy[0] + w, height - xy[1]};
  }
  const auto text = require_str_arg(args, "text");
  if (!text) return std::unexpected(text.error());
  item.text = std::string(*text);
  if (auto style = parse_text_style(args, item); !style) return std::unexpected(style.error());
  auto summary = apply_document_edit(session, args, EditOperation::AddTextBox{item, *page});
  // The count after the edit serves as the new item's index, which holds because a new item comes
  // last among those on its page.
  if (!summary) return std::unexpected(summary.error());
  (*summary)["index"] = items_on_page(session, args, *page, nullptr);
  return ToolOutputs{std::move(*summary)};
}

ToolResult handle_page_add_image(ToolSession& session, const Json& args) {
  const auto page = resolve_page(session.engine.sessions, args);
  if (!page) return std::unexpected(page.error());
  const auto document = resolve_document(session.engine.sessions, args);
  if (!document) return std::unexpected(document.error());
  const double height = display_height(**document, *page);
  const auto path = require_str_arg(args, "path");
  if (!path) return std::unexpected(path.error());
  auto picture = read_picture(session, *path);
  if (!picture) return std::unexpected(picture.error());
  const auto rect = get_four_numbers_arg(args, "rect");
  if (!rect) return std::unexpected(rect.error());
  // Without a "rect" the engine chooses the place; with one, the rectangle is converted to the
  // bottom-left frame first.
  engine::ImagePlacement placement = engine::FitOnPage{};
  if (*rect) {
    const content::Rect r = from_display(**rect, height);
    placement = engine::PdfRect{r.x0, r.y0, r.x1, r.y1};
  }
  auto summary = apply_document_edit(
      session, args, EditOperation::AddImage{placement, std::move(picture->first), std::move(picture->second), *page});
  if (!summary) return std::unexpected(summary.error());
  // The final rectangle is read back from the document, since the engine may have picked it. It
  // stays null if no item is found on the page.
  Json last = nullptr;
  (*summary)["index"] = items_on_page(session, args, *page, &last);
  (*summary)["rect"] = std::move(last);
  return ToolOutputs{std::move(*summary)};
}

// Deletes by identity. Items after it on the page move up one number, so a caller deleting several
// must list again or work from the highest index down.
ToolResult handle_content_delete(ToolSession& session, const Json& args) {
  const auto found = find_added_item_by_index(session, args);
  if (!found) return std::unexpected(found.error());
  return json_output(apply_document_edit(session, args, EditOperation::DeleteAddedItem{identity(*found)}));
}

// Applies the image arguments to a copy of the item and returns the edit with an empty identity,
// which the caller must fill in. A replacement picture takes a separate edit, so it is handed back
// through picture, which stays empty when no "image" was given.
ArgResult<EditOperation> updated_image(ToolSession& session, const Json& args, ImageItem image,
                                       std::optional<std::pair<std::string, base::SharedBytes>>& picture) {
  if (given(args, "text")) return std::unexpected(ToolError::invalid_argument("images have no text"));
  if (given(args, "rotate")) {
    const Json& rotate = args.at("rotate");
    if (!rotate.is_number_integer()) return std::unexpected(ToolError::invalid_argument("rotate must be an integer"));
    const std::int64_t degrees = rotate.get<std::int64_t>();
    if (degrees % 90 != 0) return std::unexpected(ToolError::invalid_argument("rotate must be a multiple of 90"));
    // The turn is added to the one the image already has and brought into 0 to 270. With one
    // quarter turn in place and rotate -180, -180 + 90 is -90, which becomes 270, or three quarter
    // turns. The inner + 360 is needed because % keeps the sign of a negative number, and reducing
    // degrees first keeps the sum from overflowing.
    const std::int64_t total = ((degrees % 360 + 90 * image.quarter_turns) % 360 + 360) % 360;
    image.quarter_turns = static_cast<std::uint8_t>(total / 90);
  }
  for (const auto& [key, field] : {std::pair{"flip_h", &ImageItem::flip_h}, std::pair{"flip_v", &ImageItem::flip_v}}) {
    const auto value = get_bool_arg(args, key);
    if (!value) return std::unexpected(value.error());
    // True turns the present state over, so flipping twice restores the image. False does nothing,
    // unlike "bold" and "italic", where it sets the field.
    if (value->value_or(false)) image.*field = !(image.*field);
  }
  const auto crop = get_four_numbers_arg(args, "crop");
  if (!crop) return std::unexpected(crop.error());
  if (*crop) {
    for (double v : **crop) {
      // Written as a negated range test so that NaN is refused as well. Keeping each side under
      // 0.5 means opposite crops can't meet: 0.49 on the left and on the right still leaves 0.02
      // of the width.
      if (!(v >= 0 && v < 0.5)) {
        return std::unexpected(
            ToolError::invalid_argument("crop takes fractions from 0 to under 0.5 (left, bottom, right, top)"));
      }
    }
    image.crop = {(**crop)[0], (**crop)[1], (**crop)[2], (**crop)[3]};
  }
  const auto path = get_str_arg(args, "image");
  if (!path) return std::unexpected(path.error());
  if (*path) {
    auto read = read_picture(session, **path);
    if (!read) return std::unexpected(read.error());
    picture = std::move(*read);
  }
  return EditOperation{EditOperation::EditAddedItem{image, {}}};
}

// Changes a copy of the item and applies it as an edit. "rect" is handled first because both kinds
// have one; after that images and text boxes part ways, each refusing certain arguments meant for
// the other. All arguments are checked before the first edit is applied.
ToolResult handle_content_update(ToolSession& session, const Json& args) {
  auto found = find_added_item_by_index(session, args);
  if (!found) return std::unexpected(found.error());
  const auto rect = get_four_numbers_arg(args, "rect");
  if (!rect) return std::unexpected(rect.error());
  edit::AddedItemContent item = found->item.kind;
  if (*rect) {
    const content::Rect r = from_display(**rect, found->height);
    std::visit([&](auto& kind) { kind.rect = r; }, item);
  }
  if (auto* image = std::get_if<ImageItem>(&item)) {
    std::optional<std::pair<std::string, base::SharedBytes>> picture;
    auto operation = updated_image(session, args, *image, picture);
    if (!operation) return std::unexpected(operation.error());
    // Fills in the identity updated_image left empty.
    std::get<EditOperation::EditAddedItem>(operation->kind).item = identity(*found);
    auto summary = apply_document_edit(session, args, *operation);
    // With no new picture, or when the first edit failed, its result is the reply. Otherwise a
    // second edit swaps the picture, and the reply is that one's result.
    if (!summary || !picture) return json_output(std::move(summary));
    return json_output(apply_document_edit(
        session, args,
        EditOperation::ReplaceAddedImage{std::move(picture->first), std::move(picture->second), identity(*found)}));
  }
  // A reference into item, so the changes made through it are part of what the edit below sends.
  auto& text = std::get<TextItem>(item);
  const auto new_text = get_str_arg(args, "text");
  if (!new_text) return std::unexpected(new_text.error());
  if (*new_text) text.text = std::string(**new_text);
  if (auto style = parse_text_style(args, text); !style) return std::unexpected(style.error());
  // Image arguments on a text box are an error and not silently dropped. A null value counts as
  // not given.
  for (const char* key : {"rotate", "flip_h", "flip_v", "crop", "image"}) {
    if (given(args, key))
      return std::unexpected(ToolError::invalid_argument("rotate, flip, crop and image apply to images"));
  }
  return json_output(apply_document_edit(session, args, EditOperation::EditAddedItem{item, identity(*found)}));
}

}  // namespace

std::span<const HandlerRow> added_item_handler_rows() {
  static constexpr HandlerRow kRows[] = {
      {"content_list", handle_content_list},     {"page_add_text", handle_page_add_text},
      {"page_add_image", handle_page_add_image}, {"content_update", handle_content_update},
      {"content_delete", handle_content_delete},
  };
  return kRows;
}

}  // namespace quirelet::automation
