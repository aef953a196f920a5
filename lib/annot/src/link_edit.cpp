// Adding, changing, deleting and removing links. Each operation changes nothing when it fails
// before its last write.
#include <algorithm>
#include <cmath>

#include "object_store.hpp"
#include "quirelet/annot/builders.hpp"
#include "quirelet/annot/links.hpp"
#include "quirelet/annot/page_annots.hpp"

namespace quirelet::annot {
namespace {

// Smallest width and height a link area may have; exactly 2 is accepted.
constexpr double kMinLinkSide = 2;

// Expects a normalized rectangle, with the lower corner first, or the differences would be
// negative. The finite test is needed because NaN compares false and an infinite side is never
// below the minimum, so both would otherwise pass.
bool too_small(const LinkRect& r) {
  return !std::ranges::all_of(r, [](double x) { return std::isfinite(x); }) || r[2] - r[0] < kMinLinkSide ||
         r[3] - r[1] < kMinLinkSide;
}

void set_entry(cos::CosDictionary& dict, std::string key, cos::CosObject value) {
  dict.set(std::move(key), std::move(value));
}

std::string_view highlight_name(LinkHighlight highlight) {
  switch (highlight) {
    case LinkHighlight::None: return "N";
    case LinkHighlight::Outline: return "O";
    case LinkHighlight::Push: return "P";
    case LinkHighlight::Invert: break;
  }
  // Invert leaves the switch and lands here, as would a value outside the enumeration.
  return "I";
}

// Replaces the whole look of the link; BS is built anew, so nothing of an earlier BS survives.
void write_link_style(cos::CosDictionary& dict, const LinkStyle& style) {
  cos::CosDictionary bs;
  // A visible border is held between 0.5 and 12, so 20 becomes 12 and 0.1 becomes 0.5. No border
  // is written as width 0, which lies outside that range on purpose and so bypasses the clamp.
  bs.set("W", cos::CosObject(style.border ? std::clamp(style.width, 0.5, 12.0) : 0.0));
  // Dashed wins when both dashed and underline are set.
  bs.set("S", detail::name(style.dashed ? "D" : style.underline ? "U" : "S"));
  if (style.dashed) bs.set("D", cos::CosObject(cos::CosArray{cos::CosObject(3)}));
  set_entry(dict, "BS", cos::CosObject(std::move(bs)));
  // Border is the older way to describe the same thing; removing it leaves BS as the single
  // source.
  dict.remove("Border");
  const auto unit = [](double x) { return std::clamp(x, 0.0, 1.0); };
  set_entry(dict, "C", number_array(std::array{unit(style.color[0]), unit(style.color[1]), unit(style.color[2])}));
  set_entry(dict, "H", detail::name(highlight_name(style.highlight)));
}

// A link leads either to a Dest or through an action in A, so writing one removes the other. Each
// branch does its checks before touching the dictionary. A target of the Other kind changes
// nothing and succeeds: add_link refuses it beforehand, while set_link_properties thereby keeps
// the existing target.
std::expected<void, AnnotError> write_link_target(cos::CosDocument& doc, cos::CosDictionary& dict,
                                                  const LinkTarget& target) {
  if (const auto* page = std::get_if<LinkTarget::Page>(&target)) {
    const auto pages = annot_list_page_ids(doc);
    if (!pages) return std::unexpected(pages.error());
    if (page->page >= pages->size()) return std::unexpected(AnnotError::page_missing(page->page));
    dict.remove("A");
    // The destination holds the page's object id rather than its index, so it still points to the
    // same page object when the page order changes.
    set_entry(dict, "Dest", cos::CosObject(cos::CosArray{cos::CosObject((*pages)[page->page]), detail::name("Fit")}));
    return {};
  }
  if (const auto* uri = std::get_if<LinkTarget::Uri>(&target)) {
    const std::string address = detail::trim_white_space(uri->uri);
    if (address.empty()) return std::unexpected(AnnotError::message("type the web address first"));
    dict.remove("Dest");
    cos::CosDictionary action;
    action.set("S", detail::name("URI"));
    action.set("URI", detail::byte_string(address));
    set_entry(dict, "A", cos::CosObject(std::move(action)));
  }
  return {};
}

struct FoundLink {
  cos::ObjectId page;
  cos::ObjectId link;
};

bool is_link(const cos::CosObject& object) {
  const cos::CosDictionary* dict = object.dictionary_of();
  return dict != nullptr && dict->get_name("Subtype") == std::optional<std::string_view>("Link");
}

// Turns page and position into ids, and accepts only a referenced annotation whose Subtype is
// Link. Inline links are refused because set_link_properties stores its result under an object id.
std::expected<FoundLink, AnnotError> find_link_annotation(const cos::CosDocument& doc, std::uint64_t page,
                                                          std::uint64_t position) {
  const auto pages = annot_list_page_ids(doc);
  if (!pages) return std::unexpected(pages.error());
  if (page >= pages->size()) return std::unexpected(AnnotError::page_missing(page));
  const cos::ObjectId page_id = (*pages)[page];
  const std::vector<cos::CosObject> entries = read_page_annots(doc, page_id);
  if (position >= entries.size()) return std::unexpected(AnnotError::no_such_comment(page, position));
  const cos::ObjectId* id = entries[position].as_reference();
  if (id == nullptr) return std::unexpected(AnnotError::message("an inline link can't be edited"));
  if (!is_link(*doc.get_object(id->number))) {
    return std::unexpected(AnnotError::message("that annotation isn't a link"));
  }
  return FoundLink{page_id, *id};
}

}  // namespace

// Returns the new link's position in the page's list, usable as the position argument of the other
// functions until the list changes.
std::expected<std::uint64_t, AnnotError> add_link(cos::CosDocument& doc, std::uint64_t page, const LinkRect& rect,
                                                  const LinkTarget& target, const LinkStyle& style) {
  const auto pages = annot_list_page_ids(doc);
  if (!pages) return std::unexpected(pages.error());
  if (page >= pages->size()) return std::unexpected(AnnotError::page_missing(page));
  const LinkRect r = normalize_link_rect(rect);
  if (too_small(r)) return std::unexpected(AnnotError::message("the link area is too small"));
  // A new link has no earlier target to keep, so this kind is refused here.
  if (std::holds_alternative<LinkTarget::Other>(target)) {
    return std::unexpected(AnnotError::message("choose a page or a web address"));
  }
  const cos::ObjectId page_id = (*pages)[page];
  cos::CosDictionary dict;
  dict.set("Type", detail::name("Annot"));
  dict.set("Subtype", detail::name("Link"));
  dict.set("Rect", number_array(r));
  dict.set("P", cos::CosObject(page_id));
  dict.set("F", cos::CosObject(4));
  write_link_style(dict, style);
  // The dictionary is still local at this point, so a bad page or empty address returns before
  // anything reaches the document.
  if (auto written = write_link_target(doc, dict, target); !written) return std::unexpected(written.error());
  // The object has to exist first, since its number goes into the list entry.
  const std::uint32_t number = detail::add_object(doc, cos::CosObject(std::move(dict)));
  std::vector<cos::CosObject> entries = read_page_annots(doc, page_id);
  entries.emplace_back(cos::ObjectId{number, 0});
  // The link is appended, so with three entries already present its position is 3 and the existing
  // positions stay valid. It is read before entries is moved away.
  const std::uint64_t position = entries.size() - 1;
  if (auto stored = write_page_annots(doc, page_id, std::move(entries)); !stored) {
    return std::unexpected(stored.error());
  }
  return position;
}

// Only the parts that are given are replaced; an empty optional leaves its entries alone. Changes
// collect in a clone that is stored once at the end, so a bad target after a good rectangle and
// style stores none of them.
std::expected<void, AnnotError> set_link_properties(cos::CosDocument& doc, std::uint64_t page, std::uint64_t position,
                                                    const std::optional<LinkRect>& rect,
                                                    const std::optional<LinkTarget>& target,
                                                    const std::optional<LinkStyle>& style) {
  const auto found = find_link_annotation(doc, page, position);
  if (!found) return std::unexpected(found.error());
  const cos::ObjectRef object = doc.get_object(found->link.number);
  const cos::CosDictionary* current = object->dictionary_of();
  cos::CosDictionary dict = current != nullptr ? current->clone() : cos::CosDictionary{};
  if (rect) {
    // Infinite or NaN sides are refused like too small ones, as when a link is added.
    const LinkRect r = normalize_link_rect(*rect);
    if (too_small(r)) return std::unexpected(AnnotError::message("the link area is too small"));
    dict.set("Rect", number_array(r));
  }
  if (style) write_link_style(dict, *style);
  if (target) {
    if (auto written = write_link_target(doc, dict, *target); !written) return std::unexpected(written.error());
  }
  detail::set_object(doc, found->link, cos::CosObject(std::move(dict)));
  return {};
}

// Takes the entry out of the page's list but does not remove the annotation object itself. Later
// entries move down by one, so positions the caller holds beyond this one have to be read again.
std::expected<void, AnnotError> delete_link(cos::CosDocument& doc, std::uint64_t page, std::uint64_t position) {
  const auto found = find_link_annotation(doc, page, position);
  if (!found) return std::unexpected(found.error());
  std::vector<cos::CosObject> entries = read_page_annots(doc, found->page);
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(position));
  return write_page_annots(doc, found->page, std::move(entries));
}

// Without a list of page indexes every page is handled; an empty list handles none. Indexes past
// the last page match nothing, and repeated ones have no extra effect. The result counts removed
// list entries.
std::expected<std::uint64_t, AnnotError> remove_all_links(cos::CosDocument& doc,
                                                          const std::optional<std::vector<std::uint64_t>>& only) {
  const auto pages = annot_list_page_ids(doc);
  if (!pages) return std::unexpected(pages.error());
  std::uint64_t removed = 0;
  for (std::size_t index = 0; index < pages->size(); ++index) {
    if (only && std::ranges::find(*only, index) == only->end()) continue;
    const cos::ObjectId page = (*pages)[index];
    std::vector<cos::CosObject> entries = read_page_annots(doc, page);
    const std::size_t before = entries.size();
    // Entries are resolved first, so inline links go too, although delete_link refuses them.
    std::erase_if(entries, [&](const cos::CosObject& entry) { return is_link(*doc.resolve(entry)); });
    const std::size_t dropped = before - entries.size();
    // Pages without links are not rewritten.
    if (dropped == 0) continue;
    // Pages are stored one at a time, and an error ends the run without reporting the count so
    // far.
    if (auto stored = write_page_annots(doc, page, std::move(entries)); !stored) {
      return std::unexpected(stored.error());
    }
    removed += dropped;
  }
  return removed;
}

}  // namespace quirelet::annot
