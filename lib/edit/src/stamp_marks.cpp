/*
 * Adds, finds and removes page content streams that carry a mark name in their dictionary, which
 * tells a stamp from the page's own drawing. The functions list the entries of Contents, read
 * their marks and, when changing a page, write the list back. Before a stamp is drawn on top, the
 * page's own streams are enclosed in a marked pair that saves and restores the graphics state;
 * removal drops the pair once no stamp needs it. The order of the list is the drawing order and
 * has to be kept.
 */
#include "quirelet/edit/stamp_marks.hpp"

#include <algorithm>
#include <ranges>
#include <span>

#include "object_store.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/edit/stamp_resources.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::edit {
namespace {

// Stamps are recognised by this key, so changing it would leave those in already saved documents
// unfound.
constexpr std::string_view kMarkKey = "QZMark";
constexpr std::string_view kWrap = "Wrap";

bool marked_as(const cos::CosDocument& document, const cos::CosObject& entry, std::string_view mark) {
  const auto found = read_stream_mark(document, entry);
  return found && *found == mark;
}

// The content entries of a page dictionary without storing anything: a direct value other than
// an array stands for itself.
std::vector<cos::CosObject> content_entries(const cos::CosDocument& document, const cos::CosObject& contents) {
  if (const cos::CosArray* array = contents.as_array()) return *array;
  if (const cos::ObjectId* ref = contents.as_reference()) {
    // One reference is followed to see whether it leads to an array. If it doesn't, the reference
    // itself is the single entry.
    const cos::ObjectRef target = document.get_object(ref->number);
    if (const cos::CosArray* array = target->as_array()) return *array;
  }
  return {contents};
}

cos::CosObject reference(std::uint32_t number) {
  return cos::CosObject(cos::ObjectId{number, 0});
}

}  // namespace

std::string_view stamp_kind_mark(StampKind kind) noexcept {
  switch (kind) {
    case StampKind::HeaderFooter: return "HeaderFooter";
    case StampKind::Watermark: return "Watermark";
    // Background leaves the switch and shares the last return, which also covers a value outside
    // the enum.
    case StampKind::Background: break;
  }
  return "Background";
}

std::optional<std::string> read_stream_mark(const cos::CosDocument& document, const cos::CosObject& entry) {
  // Keeps the fetched object alive while object and dict point into it.
  cos::ObjectRef held;
  const cos::CosObject* object = &entry;
  if (const cos::ObjectId* ref = entry.as_reference()) {
    held = document.get_object(ref->number);
    object = held.get();
  }
  const cos::CosDictionary* dict = object->dictionary_of();
  if (dict == nullptr) return std::nullopt;
  const cos::CosObject* value = dict->get(kMarkKey);
  if (value == nullptr) return std::nullopt;
  const auto name = value->name();
  if (!name) return std::nullopt;
  return base::utf8_lossy(base::byte_view(*name));
}

cos::CosDictionary stamp_mark_dictionary(std::string_view mark) {
  cos::CosDictionary dict;
  dict.set(std::string(kMarkKey), cos::CosObject::new_name(mark));
  return dict;
}

// Can add an object to the document, but doesn't touch the page: a caller that changes the list
// has to store it in Contents itself. A page without Contents gives an empty list, not an error.
std::expected<std::vector<cos::CosObject>, EditError> page_content_refs(cos::CosDocument& document,
                                                                        cos::ObjectId page) {
  const cos::ObjectRef object = document.get_object(page.number);
  const cos::CosDictionary* dict = object->dictionary_of();
  const cos::CosObject* contents = dict == nullptr ? nullptr : dict->get("Contents");
  if (contents == nullptr) return std::vector<cos::CosObject>{};
  if (contents->as_array() != nullptr || contents->as_reference() != nullptr)
    return content_entries(document, *contents);
  // A direct stream gets a number of its own so that every entry can be referred to.
  return std::vector<cos::CosObject>{reference(detail::add_object(document, contents->clone()))};
}

std::expected<void, EditError> add_marked_content_stream(cos::CosDocument& document, cos::ObjectId page,
                                                         std::string_view mark, std::vector<std::uint8_t> content,
                                                         bool behind) {
  auto listed = page_content_refs(document, page);
  if (!listed) return std::unexpected(listed.error());
  std::vector<cos::CosObject> list = std::move(*listed);
  const std::uint32_t added =
      detail::add_object(document, cos::CosObject(cos::CosStream::new_flate(stamp_mark_dictionary(mark), content)));
  if (behind) {
    // First in the list means drawn first, beneath the page and before its content can change the
    // graphics state, so no wrapping is needed.
    list.insert(list.begin(), reference(added));
  } else {
    const bool wrapped =
        std::ranges::any_of(list, [&](const cos::CosObject& e) { return marked_as(document, e, kWrap); });
    const auto first_own =
        std::ranges::find_if(list, [&](const cos::CosObject& e) { return !read_stream_mark(document, e).has_value(); });
    // The page's own content may leave a changed matrix or colour behind, so q and Q enclose it.
    // [Background, own1, own2] becomes [Background, q, own1, own2, Q, new]. This happens once:
    // with a wrap present, or no unmarked stream, the stamp is simply appended.
    if (first_own != list.end() && !wrapped) {
      const auto wrap_stream = [&](std::string_view data) {
        return detail::add_object(document, cos::CosObject(cos::CosStream::make(stamp_mark_dictionary(kWrap),
                                                                                cos::Bytes(data.begin(), data.end()))));
      };
      const std::uint32_t open = wrap_stream("q %Vellumor\n");
      const std::uint32_t close = wrap_stream("Q %Vellumor\n");
      // The insert invalidates first_own, so it comes after the last use of that iterator.
      list.insert(first_own, reference(open));
      list.push_back(reference(close));
    }
    list.push_back(reference(added));
  }
  return detail::rewrite_page(document, page,
                              [&](cos::CosDictionary& dict) { dict.set("Contents", cos::CosObject(std::move(list))); });
}

std::expected<void, EditError> add_marked_stream_to_page(cos::CosDocument& document, std::uint64_t page_index,
                                                         std::string_view mark, std::vector<std::uint8_t> content) {
  const auto pages = pagetree::flatten_page_tree(document);
  if (page_index >= pages.size()) return std::unexpected(EditError::page_out_of_range(page_index));
  // This searches content for font names, so it has to run before content is moved into the
  // stream.
  if (auto fonts = add_stamp_font_resources(document, pages[page_index], std::nullopt, content); !fonts) return fonts;
  return add_marked_content_stream(document, pages[page_index].id, mark, std::move(content), false);
}

std::vector<StampKind> find_existing_stamps(const cos::CosDocument& document) {
  std::vector<StampKind> kinds;
  constexpr StampKind kAll[] = {StampKind::HeaderFooter, StampKind::Watermark, StampKind::Background};
  for (const pagetree::PageEntry& page : pagetree::flatten_page_tree(document)) {
    const cos::ObjectRef object = document.get_object(page.id.number);
    const cos::CosDictionary* dict = object->dictionary_of();
    const cos::CosObject* contents = dict == nullptr ? nullptr : dict->get("Contents");
    if (contents == nullptr) continue;
    // The document is const here, so content_entries is used and not page_content_refs, which may
    // store an object. A kind is reported once, in the order the pages first show it.
    for (const cos::CosObject& entry : content_entries(document, *contents)) {
      const auto mark = read_stream_mark(document, entry);
      if (!mark) continue;
      for (const StampKind kind : kAll) {
        if (*mark == stamp_kind_mark(kind) && std::ranges::find(kinds, kind) == kinds.end()) kinds.push_back(kind);
      }
    }
  }
  return kinds;
}

std::expected<std::uint64_t, EditError> remove_page_stamps(cos::CosDocument& document,
                                                           const std::vector<std::uint64_t>& pages, StampKind kind) {
  const auto entries = pagetree::flatten_page_tree(document);
  // The indices are all checked before the first page is changed, so a bad one leaves the document
  // as it was.
  for (const std::uint64_t index : pages) {
    if (index >= entries.size()) return std::unexpected(EditError::page_out_of_range(index));
  }
  const std::string_view name = stamp_kind_mark(kind);
  std::uint64_t removed = 0;
  for (const std::uint64_t index : pages) {
    const cos::ObjectId page = entries[index].id;
    auto listed = page_content_refs(document, page);
    if (!listed) return std::unexpected(listed.error());
    std::vector<cos::CosObject> list = std::move(*listed);
    const std::size_t old_count = list.size();
    std::vector<std::optional<std::string>> marks;
    std::erase_if(list, [&](const cos::CosObject& e) { return marked_as(document, e, name); });
    // Counted before wrap streams are dropped, so the result is stamps alone. A page listed twice
    // adds nothing the second time, as its stamps are gone by then.
    removed += old_count - list.size();
    if (!list.empty()) {
      for (const cos::CosObject& e : list) marks.push_back(read_stream_mark(document, e));
      // The wrap pair stays only while something marked is still drawn after its closing stream.
      const auto last_wrap = std::ranges::find(std::views::reverse(marks), std::optional<std::string>(kWrap));
      bool keep = false;
      if (last_wrap != marks.rend()) {
        // Read in reverse, this range is what follows the last wrap stream. [Wrap, own, Wrap,
        // Watermark] keeps the pair; [Background, Wrap, own, Wrap] loses it, since the background
        // is drawn before the pair opens.
        keep = std::any_of(marks.rbegin(), last_wrap, [](const auto& m) { return m && *m != kWrap; });
      }
      if (!keep) std::erase_if(list, [&](const cos::CosObject& e) { return marked_as(document, e, kWrap); });
    }
    // Nothing was dropped, so the page isn't rewritten.
    if (list.size() == old_count) continue;
    auto stored = detail::rewrite_page(
        document, page, [&](cos::CosDictionary& dict) { dict.set("Contents", cos::CosObject(std::move(list))); });
    if (!stored) return std::unexpected(stored.error());
  }
  return removed;
}

}  // namespace quirelet::edit
