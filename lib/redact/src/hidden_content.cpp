// The pass over the pages that finds or removes what is drawn but not seen: glyphs in invisible
// render modes or outside the visible box, and the content of switched-off layers. It drives the
// redaction rewriter with no areas and stores what it returns the way applying marks does.
#include <algorithm>

#include "object_access.hpp"
#include "quirelet/pagetree/page_geometry.hpp"
#include "quirelet/pagetree/page_tree.hpp"
#include "quirelet/redact/apply.hpp"
#include "quirelet/redact/hidden_info.hpp"
#include "quirelet/redact/rewrite.hpp"

namespace quirelet::redact {
namespace {

Rect normalised(const Rect& box) {
  return {std::min(box.x0, box.x1), std::min(box.y0, box.y1), std::max(box.x0, box.x1), std::max(box.y0, box.y1)};
}

// New streams for the ones the rewriter changed and its XObjects entered into the resources;
// the page is stored back only when something changed.
std::expected<void, RedactError> store_page(cos::CosDocument& document, const pagetree::PageEntry& entry,
                                            PageContents& contents, cos::CosDictionary& resources,
                                            const ContentRewriteResult& result) {
  bool replaced = false;
  for (std::size_t k = 0; k < result.streams.size() && k < contents.entries.size(); ++k) {
    if (!result.streams[k]) continue;
    cos::CosDictionary dict;
    const cos::ObjectRef held = document.resolve(contents.entries[k]);
    if (held != nullptr && held->as_stream() != nullptr) dict = held->as_stream()->dict.clone();
    dict.remove("Length");
    const cos::ObjectId id =
        detail::add_object(document, cos::CosObject(cos::CosStream::new_flate(std::move(dict), *result.streams[k])));
    contents.entries[k] = cos::CosObject(id);
    replaced = true;
  }
  const bool xobjects_changed = !result.added_xobjects.empty() || !result.retired_xobjects.empty();
  if (!replaced && !xobjects_changed) return {};
  if (xobjects_changed) {
    cos::CosDictionary xobjects = detail::resource_subdictionary(document, resources, "XObject");
    // A hidden image or form no page draws any more leaves the resources, so it is not saved.
    for (const std::string& name : result.retired_xobjects) xobjects.remove(name);
    for (const auto& [name, id] : result.added_xobjects) xobjects.set(name, cos::CosObject(id));
    resources.set("XObject", cos::CosObject(std::move(xobjects)));
  }
  cos::CosObject page = *document.get_object(entry.id.number);
  cos::CosDictionary* dict = detail::dictionary_of(page);
  if (dict == nullptr) return std::unexpected(RedactError::from_cos(cos::CosError::not_dictionary(entry.id)));
  dict->set("Contents", cos::CosObject(std::move(contents.entries)));
  dict->set("Resources", cos::CosObject(std::move(resources)));
  detail::set_object(document, entry.id, std::move(page));
  return {};
}

}  // namespace

std::expected<std::uint64_t, RedactError> remove_hidden_content(cos::CosDocument& document, bool hide_text,
                                                                bool hide_layers, bool apply) {
  std::vector<cos::ObjectId> layers = hide_layers ? hidden_layer_ids(document) : std::vector<cos::ObjectId>{};
  if (!hide_text && layers.empty()) return 0;
  const std::vector<pagetree::PageEntry> pages = pagetree::flatten_page_tree(document);
  std::uint64_t total = 0;
  for (std::uint64_t index = 0; index < pages.size(); ++index) {
    const pagetree::PageEntry& entry = pages[index];
    auto contents = read_page_contents(document, entry.dict, index);
    if (!contents) {
      if (apply) return std::unexpected(contents.error());
      continue;
    }
    cos::CosDictionary resources = detail::resource_subdictionary(document, entry.dict, "Resources");
    ContentRewriteContext context;
    if (hide_text) context.visible_box = normalised(pagetree::page_visible_box(document, entry.dict));
    context.hidden_groups = layers;
    context.count_only = !apply;
    const ContentRewriteResult result =
        rewrite_content_for_redaction(document, context, contents->parts, resources, Matrix{});
    total += context.hidden_content_removed + context.glyphs_removed + result.found_count;
    if (!apply) continue;
    if (auto stored = store_page(document, entry, *contents, resources, result); !stored)
      return std::unexpected(stored.error());
  }
  return total;
}

}  // namespace quirelet::redact
