// Every image that chosen pages use, each exported once under the first page that uses it.
#include <algorithm>
#include <set>

#include "quirelet/create/image_export.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "whole_number.hpp"

namespace quirelet::create {
namespace {

// Forms nested this deep below the page are still searched.
constexpr std::size_t kMaxFormDepth = 12;

const cos::CosDictionary* dictionary_or_stream(const cos::CosObject& object) {
  return object.dictionary_of();
}

// Walks the XObject resources depth first and appends image references in the order met. The list
// can hold the same image twice, for instance when the page and a form both use it;
// export_page_images removes the repeats.
void collect_page_image_ids(const cos::CosDocument& document, const cos::CosDictionary& resources, std::size_t depth,
                            std::set<cos::ObjectId>& entered, std::vector<cos::ObjectId>& out) {
  // The page itself is depth 0, so resources of forms at depth 12 are searched and those at 13 are
  // not.
  if (depth > kMaxFormDepth) return;
  const cos::CosObject* entry = resources.get("XObject");
  if (entry == nullptr) return;
  // The entry may be a reference or a direct dictionary. Copying the direct one into a shared
  // pointer gives both cases one type, and that pointer keeps names alive through the loop.
  const cos::ObjectRef xobjects = entry->as_reference() != nullptr ? document.get_object(entry->as_reference()->number)
                                                                   : std::make_shared<const cos::CosObject>(*entry);
  const cos::CosDictionary* names = dictionary_or_stream(*xobjects);
  if (names == nullptr) return;
  for (const cos::CosDictEntry& named : names->entries()) {
    const cos::ObjectId* id = named.value.as_reference();
    // Streams in PDF are always indirect objects, so a direct value cannot be an image or a form.
    if (id == nullptr) continue;
    const cos::ObjectRef object = document.get_object(id->number);
    const cos::CosStream* stream = object->as_stream();
    if (stream == nullptr) continue;
    const auto subtype = stream->dict.get_name("Subtype");
    if (subtype == "Image") {
      // Recorded by reference only; the picture is loaded later, once repeats are known.
      out.push_back(*id);
    } else if (subtype == "Form" && entered.insert(*id).second) {
      const cos::CosObject* form_resources = stream->dict.get("Resources");
      if (form_resources == nullptr) continue;
      const cos::ObjectRef resolved = document.resolve(*form_resources);
      if (const cos::CosDictionary* dict = dictionary_or_stream(*resolved)) {
        collect_page_image_ids(document, *dict, depth + 1, entered, out);
      }
    }
  }
}

}  // namespace

// Results follow the order of the requested pages, whose numbers count from 0. Numbers past the
// end and pages without resources are passed over silently.
PageImages export_page_images(const cos::CosDocument& document, std::span<const std::uint64_t> pages,
                              std::uint32_t min_side) {
  PageImages result;
  const std::vector<pagetree::PageEntry> tree = pagetree::flatten_page_tree(document);
  std::set<cos::ObjectId> handled;
  for (const std::uint64_t page : pages) {
    if (page >= tree.size()) continue;
    const cos::CosObject* entry = tree[page].dict.get("Resources");
    if (entry == nullptr) continue;
    const cos::ObjectRef resources = entry->as_reference() != nullptr
                                         ? document.get_object(entry->as_reference()->number)
                                         : std::make_shared<const cos::CosObject>(*entry);
    const cos::CosDictionary* dict = dictionary_or_stream(*resources);
    if (dict == nullptr) continue;
    // Fresh for each page, so a form shared by two pages is searched for both. Within one page it
    // stops forms that refer to each other from looping.
    std::set<cos::ObjectId> entered;
    std::vector<cos::ObjectId> ids;
    collect_page_image_ids(document, *dict, 0, entered, ids);
    const auto page_index = static_cast<std::uint32_t>(page);
    for (const cos::ObjectId id : ids) {
      // Marked before loading, so an image is tried once in the whole call, even if it then proves
      // too small or fails to export. The first page that uses it is the one reported.
      if (!handled.insert(id).second) continue;
      const auto loaded = document.load_object(id.number);
      const cos::CosStream* stream = loaded ? (*loaded)->as_stream() : nullptr;
      if (stream == nullptr) continue;
      const std::int64_t width = detail::image_side(stream->dict, "Width");
      const std::int64_t height = detail::image_side(stream->dict, "Height");
      // The shorter side decides: with min_side 16 a 200 by 10 picture is left out. Such pictures
      // do not appear in skipped, which holds only failed exports.
      if (width <= 0 || height <= 0 || std::min(width, height) < std::int64_t{min_side}) continue;
      auto exported = export_image(document, *stream);
      if (!exported) {
        result.skipped.push_back({page_index, id, std::move(exported.error())});
        continue;
      }
      // The sides are positive here but 64 bits wide, so they are capped at the 32-bit maximum
      // instead of wrapping.
      result.images.push_back({std::move(exported->data), exported->extension, page_index, id,
                               static_cast<std::uint32_t>(std::min<std::int64_t>(width, UINT32_MAX)),
                               static_cast<std::uint32_t>(std::min<std::int64_t>(height, UINT32_MAX))});
    }
  }
  return result;
}

}  // namespace quirelet::create
