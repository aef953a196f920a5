/*
 * Reads the five page boxes of a document as normalised rectangles and writes a changed box to a
 * list of pages. Reading falls back step by step: the media box to 612 by 792, the crop box to the
 * media box, the other three to the crop box; boxes found inside a page are clipped to its media
 * box. Writing starts from that reading and takes two passes: it works out and checks a plan for
 * the listed pages, then stores their dictionaries. The page list and the box list share one
 * order, so one page index serves both.
 */
#include "quirelet/organize/boxes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "cos_access.hpp"
#include "quirelet/organize/page_list.hpp"

namespace quirelet::organize {

using cos::CosArray;
using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;

namespace {

constexpr Rect kDefaultMedia{0, 0, 612, 792};
// Indexed by the numeric value of PageBoxKind, so the order must follow that enum; a swap would
// write one box under the key of another.
constexpr std::array<std::string_view, 5> kBoxKeys{"MediaBox", "CropBox", "BleedBox", "TrimBox", "ArtBox"};

// The overlap of the two. Boxes that don't meet give a negative size: 0..100 against media
// 200..300 becomes x0 200, x1 100, which set_page_boxes turns down by its minimum size.
Rect clip(const Rect& box, const Rect& media) {
  return {std::max(box.x0, media.x0), std::max(box.y0, media.y0), std::min(box.x1, media.x1),
          std::min(box.y1, media.y1)};
}

CosObject rect_array(const Rect& r) {
  return CosObject(CosArray{CosObject(r.x0), CosObject(r.y0), CosObject(r.x1), CosObject(r.y1)});
}

struct PlanEntry {
  std::size_t tag = 0;
  Rect rect;
  cos::ObjectId page;
  bool inherited = false;
  Rect media;
};

std::string page_text(std::uint64_t index) {
  return std::to_string(index + 1);
}

}  // namespace

// Elements that are not numbers are skipped before the count, so the array needs exactly four
// numbers, not four elements. Opposite corners may come in either order: [612 792 0 0] reads as 0,
// 0, 612, 792.
std::optional<Rect> read_box_rect(const CosDocument& doc, const CosObject* value) {
  if (value == nullptr) return std::nullopt;
  const auto resolved = doc.resolve(*value);
  const CosArray* array = resolved->as_array();
  if (array == nullptr) return std::nullopt;
  std::vector<double> numbers;
  for (const CosObject& element : *array) {
    const auto item = doc.resolve(element);
    if (const auto number = item->as_number()) numbers.push_back(*number);
  }
  if (numbers.size() != 4) return std::nullopt;
  if (!std::all_of(numbers.begin(), numbers.end(), [](double v) { return std::isfinite(v); })) return std::nullopt;
  return Rect{std::min(numbers[0], numbers[2]), std::min(numbers[1], numbers[3]), std::max(numbers[0], numbers[2]),
              std::max(numbers[1], numbers[3])};
}

std::expected<std::vector<PageBoxRects>, OrganizeError> read_page_boxes(const CosDocument& doc) {
  const auto nodes = collect_page_nodes(doc);
  if (!nodes) return std::unexpected(nodes.error());
  std::vector<PageBoxRects> result;
  result.reserve(nodes->size());
  for (const PageNode& node : *nodes) {
    const CosDictionary own = detail::fetch_dictionary(doc, node.id).value_or(CosDictionary{});
    // A value on the page wins even when it is unusable: a malformed own MediaBox leads to the
    // default size, not to the ancestor's box.
    const auto own_or_inherited = [&](std::string_view key) {
      const CosObject* value = own.get(key);
      return value != nullptr ? value : node.inherited.get(key);
    };
    PageBoxRects boxes;
    boxes.media = read_box_rect(doc, own_or_inherited("MediaBox")).value_or(kDefaultMedia);
    const auto crop = read_box_rect(doc, own_or_inherited("CropBox"));
    boxes.crop = crop ? clip(*crop, boxes.media) : boxes.media;
    // PDF does not let pages inherit these three, so just the page's own dictionary is asked.
    const auto page_box = [&](std::string_view key) {
      const auto box = read_box_rect(doc, own.get(key));
      return box ? clip(*box, boxes.media) : boxes.crop;
    };
    boxes.bleed = page_box("BleedBox");
    boxes.trim = page_box("TrimBox");
    boxes.art = page_box("ArtBox");
    result.push_back(boxes);
  }
  return result;
}

// The plan is complete before the first write, so a rectangle refused for the last listed page
// leaves the earlier pages unchanged. Sizes come from the boxes as they stood at the start: a page
// listed twice with media margins of 10 loses 10 per side, not 20.
std::expected<void, OrganizeError> set_page_boxes(CosDocument& doc, const std::vector<std::uint64_t>& pages,
                                                  PageBoxKind kind, const BoxChange& change) {
  const auto nodes = collect_page_nodes(doc);
  if (!nodes) return std::unexpected(nodes.error());
  if (auto checked = check_page_indices(pages, nodes->size()); !checked) return checked;
  const auto boxes = read_page_boxes(doc);
  if (!boxes) return std::unexpected(boxes.error());
  const bool is_remove = change.get_if<BoxChange::Remove>() != nullptr;
  if (kind == PageBoxKind::MediaBox && is_remove) {
    return std::unexpected(OrganizeError::page_boxes("the media box can't be removed"));
  }
  const std::string_view key = kBoxKeys[static_cast<std::size_t>(kind)];
  std::vector<PlanEntry> plan;
  for (const std::uint64_t index : pages) {
    const Rect media = (*boxes)[index].media;
    Rect rect;
    if (const BoxChange::Rectangle* r = change.get_if<BoxChange::Rectangle>()) {
      // NaN has to be stopped here: comparisons with it are false, so it could pass the size check
      // below.
      if (!std::isfinite(r->x0) || !std::isfinite(r->y0) || !std::isfinite(r->x1) || !std::isfinite(r->y1)) {
        return std::unexpected(OrganizeError::page_boxes("the rectangle is not a number"));
      }
      // The corners are put in order first because clip expects the lower one in x0, y0. A new
      // media box is not clipped and may therefore grow beyond the old one.
      rect = {std::min(r->x0, r->x1), std::min(r->y0, r->y1), std::max(r->x0, r->x1), std::max(r->y0, r->y1)};
      if (kind != PageBoxKind::MediaBox) rect = clip(rect, media);
    } else if (const BoxChange::Margins* m = change.get_if<BoxChange::Margins>()) {
      const auto valid = [](double v) { return std::isfinite(v) && v >= 0; };
      if (!valid(m->left) || !valid(m->bottom) || !valid(m->right) || !valid(m->top)) {
        return std::unexpected(OrganizeError::page_boxes("margins must be zero or more"));
      }
      // Margins count inward from the media box whichever box is set: 36 on each side of 0, 0,
      // 612, 792 gives 36, 36, 576, 756. Margins of 400 left and right give a width of -188,
      // refused below.
      rect = {media.x0 + m->left, media.y0 + m->bottom, media.x1 - m->right, media.y1 - m->top};
    }
    if (!is_remove && (rect.x1 - rect.x0 < 1 || rect.y1 - rect.y0 < 1)) {
      return std::unexpected(OrganizeError::page_boxes("page " + page_text(index) + " would be smaller than a point"));
    }
    const PageNode& node = (*nodes)[index];
    // `inherited` holds the effective value, so this is true as well when the crop box is the
    // page's own.
    plan.push_back({change.kind.index(), rect, node.id, node.inherited.contains(key), media});
  }
  for (const PlanEntry& entry : plan) {
    auto dict = detail::fetch_dictionary(doc, entry.page);
    if (!dict) return std::unexpected(OrganizeError::not_dictionary(entry.page));
    if (!is_remove) {
      dict->set(std::string(key), rect_array(entry.rect));
    } else if (entry.inherited) {
      // Removing the page's own value would let an ancestor's crop box show again.
      dict->set(std::string(key), rect_array(entry.media));
    } else {
      dict->remove(key);
    }
    (void)detail::store_dictionary(doc, entry.page, std::move(*dict));
  }
  return {};
}

// Surrounding white space and ASCII case are ignored, then the whole word must match: " Crop "
// gives CropBox, while "cropbox" and blank text give none.
std::optional<PageBoxKind> parse_page_box_name(std::string_view text) {
  constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t last = text.find_last_not_of(kWhiteSpace);
  std::string word(text.substr(first, last - first + 1));
  std::ranges::transform(word, word.begin(),
                         [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  constexpr std::array<std::pair<std::string_view, PageBoxKind>, 5> kNames = {{{"media", PageBoxKind::MediaBox},
                                                                               {"crop", PageBoxKind::CropBox},
                                                                               {"bleed", PageBoxKind::BleedBox},
                                                                               {"trim", PageBoxKind::TrimBox},
                                                                               {"art", PageBoxKind::ArtBox}}};
  for (const auto& [name, kind] : kNames) {
    if (word == name) return kind;
  }
  return std::nullopt;
}

}  // namespace quirelet::organize
