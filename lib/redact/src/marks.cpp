/*
 * Turns the redaction annotations of a document into plain area records, and takes those
 * annotations off their pages again. Reading visits the annotation lists in page order and gathers
 * the geometry, colours, overlay text and font settings of each mark; damaged optional entries
 * fall back to defaults. Removal repeats the same reading, uses the annotation ids it finds as the
 * list of what to drop, and rewrites only pages whose list became shorter. The two therefore agree
 * on what a mark is, and areas that are still needed must be read before the marks are removed.
 */
#include "quirelet/redact/marks.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>
#include <string_view>

#include "object_access.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::redact {
namespace {

// Missing, unresolvable and non-array values all give an empty list, which quad_rects reads as no
// quads.
std::vector<double> numbers_of(const cos::CosDocument& document, const cos::CosObject* value) {
  if (value == nullptr) return {};
  const cos::ObjectRef held = document.resolve(*value);
  if (held == nullptr || held->as_array() == nullptr) return {};
  return content::collect_numbers(*held->as_array());
}

// The whole token has to be a number: "12" parses, "12pt" does not. std::from_chars ignores the
// locale, so the decimal separator is a point on every system, and it takes no leading plus sign.
std::optional<double> parse_number(std::string_view token) {
  double value = 0;
  const char* end = token.data() + token.size();
  const auto [ptr, ec] = std::from_chars(token.data(), end, value);
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

// The tokens are views into text, which must outlive them.
std::vector<std::string_view> split_white_space(std::string_view text) {
  const std::span<const std::uint8_t> bytes = base::byte_view(text);
  std::vector<std::string_view> tokens;
  std::size_t pos = 0;
  std::optional<std::size_t> token_start;
  while (pos < bytes.size()) {
    // next_code_point moves pos past the character, so its start is kept here; a token must end
    // before the white space, not after it.
    const std::size_t at = pos;
    const bool space = base::is_unicode_white_space(base::next_code_point(bytes, pos));
    if (space && token_start) {
      tokens.push_back(text.substr(*token_start, at - *token_start));
      token_start.reset();
    } else if (!space && !token_start) {
      token_start = at;
    }
  }
  if (token_start) tokens.push_back(text.substr(*token_start));
  return tokens;
}

// Each group of eight numbers is four corner points, reduced to their bounding box, so corner
// order does not matter. The corners 10 20, 60 20, 10 8, 60 8 give the box 10, 8, 60, 20. An
// incomplete last group is ignored, so 20 numbers make two boxes.
std::vector<Rect> quad_rects(const cos::CosDocument& document, const cos::CosDictionary& annot) {
  const std::vector<double> numbers = numbers_of(document, annot.get("QuadPoints"));
  std::vector<Rect> rects;
  for (std::size_t g = 0; g + 8 <= numbers.size(); g += 8) {
    Rect box{numbers[g], numbers[g + 1], numbers[g], numbers[g + 1]};
    for (std::size_t k = 2; k < 8; k += 2) {
      box.x0 = std::min(box.x0, numbers[g + k]);
      box.x1 = std::max(box.x1, numbers[g + k]);
      box.y0 = std::min(box.y0, numbers[g + k + 1]);
      box.y1 = std::max(box.y1, numbers[g + k + 1]);
    }
    if (std::isfinite(box.x0) && std::isfinite(box.y0) && std::isfinite(box.x1) && std::isfinite(box.y1))
      rects.push_back(box);
  }
  return rects;
}

// The number of components picks the colour model: 1 is grey, 3 is RGB, 4 is CMYK. Any other
// count, including an empty array, means no fill.
std::optional<Rgb> fill_color(const cos::CosDocument& document, const cos::CosDictionary& annot) {
  const cos::CosObject* value = annot.get("IC");
  if (value == nullptr) return std::nullopt;
  const cos::ObjectRef held = document.resolve(*value);
  if (held == nullptr || held->as_array() == nullptr) return std::nullopt;
  const std::vector<double> c = content::collect_numbers(*held->as_array());
  if (c.size() == 1) return Rgb{c[0], c[0], c[0]};
  if (c.size() == 3) return Rgb{c[0], c[1], c[2]};
  // Each ink is taken from white and then darkened by black: 0, 1, 1, 0.2 becomes red 0.8, green
  // 0, blue 0.
  if (c.size() == 4) return Rgb{(1 - c[0]) * (1 - c[3]), (1 - c[1]) * (1 - c[3]), (1 - c[2]) * (1 - c[3])};
  return std::nullopt;
}

// Gives 0, 1 or 2. A missing or unusable Q gives 1; whole reals are accepted, so 2.0 is 2 while
// 1.5 gives 1.
std::uint8_t alignment_of(const cos::CosDictionary& annot) {
  const cos::CosObject* q = annot.get("Q");
  if (q == nullptr) return 1;
  // Clamping comes before narrowing: 256 becomes 2 here, whereas narrowing it first would wrap to
  // 0.
  if (const std::int64_t* i = q->as_integer()) return static_cast<std::uint8_t>(std::clamp<std::int64_t>(*i, 0, 2));
  if (const double* r = q->as_real(); r != nullptr && std::isfinite(*r) && std::trunc(*r) == *r)
    return static_cast<std::uint8_t>(std::clamp(*r, 0.0, 2.0));
  return 1;
}

// Gives nothing for an item that is not a Redact annotation with at least one usable rectangle.
// The item must also be a reference, since its id is stored and is what remove_redaction_marks
// later drops by.
std::optional<RedactionArea> read_mark(const cos::CosDocument& document, const cos::CosObject& item,
                                       std::uint64_t page_index) {
  const cos::ObjectId* ref = item.as_reference();
  if (ref == nullptr) return std::nullopt;
  const auto loaded = document.load_object(ref->number);
  if (!loaded || *loaded == nullptr) return std::nullopt;
  const cos::CosDictionary* annot = (*loaded)->dictionary_of();
  if (annot == nullptr || annot->get_name("Subtype") != "Redact") return std::nullopt;
  RedactionArea area;
  area.rects = quad_rects(document, *annot);
  // Rect is only the fallback. When at least one quad is usable the quads alone define the area,
  // because Rect merely encloses them and would also cover the gaps between lines.
  if (area.rects.empty()) {
    if (const auto rect = rect_from_value(document, annot->get("Rect"))) area.rects.push_back(*rect);
  }
  if (area.rects.empty()) return std::nullopt;
  area.fill_color = fill_color(document, *annot);
  if (const cos::CosObject* text = annot->get("OverlayText")) {
    const cos::ObjectRef held = document.resolve(*text);
    if (held != nullptr && held->as_string() != nullptr)
      area.overlay_text = cos::decode_text_string(*held->as_string());
  }
  if (const cos::CosObject* da = annot->get("DA")) {
    const cos::ObjectRef held = document.resolve(*da);
    if (held != nullptr && held->as_string() != nullptr) {
      // The converted string is a temporary that ends with this statement. That is enough, because
      // the result holds numbers and an enum and no views into the text.
      const DefaultAppearance read = read_default_appearance(base::utf8_lossy(held->as_string()->bytes));
      area.font_size = read.font_size;
      area.text_color = read.text_color;
      area.font = read.font;
    }
  }
  area.alignment = alignment_of(*annot);
  if (const cos::CosObject* repeat = annot->get("Repeat"); repeat != nullptr && repeat->as_bool() != nullptr)
    area.repeat = *repeat->as_bool();
  area.page_index = page_index;
  area.annotation_id = *ref;
  return area;
}

}  // namespace

// Operators follow their operands, so each known operator looks back at the tokens before it. "1 0
// 0 rg /Cour 9 Tf" gives red text in Courier at size 9. When an operator occurs twice the later
// one wins, and a colour with an unreadable operand leaves the earlier colour in place.
DefaultAppearance read_default_appearance(std::string_view da) {
  DefaultAppearance out;
  const std::vector<std::string_view> tokens = split_white_space(da);
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const std::string_view token = tokens[k];
    // The tests on k keep the look-back within the list; an operator with too few tokens before it
    // is ignored.
    if (token == "g" && k >= 1) {
      if (const auto v = parse_number(tokens[k - 1])) out.text_color = {*v, *v, *v};
    } else if (token == "rg" && k >= 3) {
      const auto r = parse_number(tokens[k - 3]);
      const auto g = parse_number(tokens[k - 2]);
      const auto b = parse_number(tokens[k - 1]);
      if (r && g && b) out.text_color = {*r, *g, *b};
    } else if (token == "Tf" && k >= 2) {
      std::string_view name = tokens[k - 2];
      while (name.starts_with('/')) name.remove_prefix(1);
      if (name == "TiRo" || name == "TimesRoman" || name == "Times-Roman") {
        out.font = OverlayFont::Times;
      } else if (name == "Cour" || name == "Courier") {
        out.font = OverlayFont::Courier;
      } else {
        // A font name that is not recognised is drawn as Helvetica, not rejected.
        out.font = OverlayFont::Helvetica;
      }
      const auto size = parse_number(tokens[k - 1]);
      // A size that is unreadable, zero or negative is stored as 0, so font_size is never
      // negative.
      out.font_size = size && *size > 0 ? *size : 0;
    }
  }
  return out;
}

// Items that are not numbers are skipped, and exactly four finite numbers must remain. Opposite
// corners may come in either order: 60 20 10 8 gives 10, 8, 60, 20, which the area tests rely on.
std::optional<Rect> rect_from_value(const cos::CosDocument& document, const cos::CosObject* value) {
  if (value == nullptr) return std::nullopt;
  const cos::ObjectRef held = document.resolve(*value);
  if (held == nullptr || held->as_array() == nullptr) return std::nullopt;
  std::vector<double> numbers;
  for (const cos::CosObject& item : *held->as_array()) {
    const cos::ObjectRef number = document.resolve(item);
    if (number == nullptr) continue;
    if (const std::int64_t* i = number->as_integer()) numbers.push_back(static_cast<double>(*i));
    if (const double* r = number->as_real()) numbers.push_back(*r);
  }
  if (numbers.size() != 4) return std::nullopt;
  for (const double n : numbers) {
    if (!std::isfinite(n)) return std::nullopt;
  }
  return Rect{std::min(numbers[0], numbers[2]), std::min(numbers[1], numbers[3]), std::max(numbers[0], numbers[2]),
              std::max(numbers[1], numbers[3])};
}

// Returns a copy, so it stays valid after the loaded array is released. The items are not
// resolved, which lets callers still read an annotation's object id from its reference.
cos::CosArray page_annotation_items(const cos::CosDocument& document, const cos::CosDictionary& page) {
  const cos::CosObject* annots = page.get("Annots");
  if (annots == nullptr) return {};
  const cos::ObjectRef held = document.resolve(*annots);
  if (held == nullptr || held->as_array() == nullptr) return {};
  return *held->as_array();
}

// page_index is the zero-based position in the flattened page tree, not an object number. The page
// list is taken once, before the first visit.
void for_each_page_annotation(const cos::CosDocument& document,
                              const std::function<void(std::size_t page_index, const cos::CosObject& item)>& visit) {
  const std::vector<pagetree::PageEntry> pages = pagetree::flatten_page_tree(document);
  for (std::size_t index = 0; index < pages.size(); ++index) {
    for (const cos::CosObject& item : page_annotation_items(document, pages[index].dict)) visit(index, item);
  }
}

// Areas come in page order and, within a page, in the order of its annotation list.
std::vector<RedactionArea> read_redaction_areas(const cos::CosDocument& document) {
  std::vector<RedactionArea> areas;
  for_each_page_annotation(document, [&](std::size_t index, const cos::CosObject& item) {
    if (auto area = read_mark(document, item, index)) areas.push_back(std::move(*area));
  });
  return areas;
}

// Having no marks is an error here, not a silent success, and the document is then untouched.
std::expected<void, RedactError> remove_redaction_marks(cos::CosDocument& document) {
  const std::vector<RedactionArea> areas = read_redaction_areas(document);
  if (areas.empty()) return std::unexpected(RedactError::no_marks());
  std::vector<cos::ObjectId> ids;
  for (const RedactionArea& area : areas) ids.push_back(area.annotation_id);
  for (const pagetree::PageEntry& page : pagetree::flatten_page_tree(document)) {
    const cos::CosArray items = page_annotation_items(document, page.dict);
    cos::CosArray kept = detail::annotation_items_without(document, items, ids);
    // An equal count means nothing was dropped, so a page without marks is not written back.
    if (kept.size() == items.size()) continue;
    // The page is changed as a copy and then stored under the same id. The shortened list goes
    // straight into the page, so an annotation array kept as a separate object is not edited, and
    // another page that shares it gets its own list on its turn.
    cos::CosObject copy = *document.get_object(page.id.number);
    cos::CosDictionary* dict = detail::dictionary_of(copy);
    if (dict == nullptr) return std::unexpected(RedactError::from_cos(cos::CosError::not_dictionary(page.id)));
    dict->set("Annots", cos::CosObject(std::move(kept)));
    detail::set_object(document, page.id, std::move(copy));
  }
  return {};
}

}  // namespace quirelet::redact
