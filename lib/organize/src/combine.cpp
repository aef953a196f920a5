/*
 * Builds one new document by appending the chosen pages of each source in turn, then adds what
 * belongs to the file as a whole. The loop in combine_files copies pages and gathers bookmark
 * records, embedded files and document-level data. After it come the document-level data, resource
 * deduplication, the outline and the embedded-file tree, in that order. Bookmark records point
 * into the caller's sources, which must stay alive until the outline is written. An error returns
 * at once and drops the half-built result.
 */
#include "quirelet/organize/combine.hpp"

#include <algorithm>
#include <set>

#include "cos_access.hpp"
#include "quirelet/organize/dedupe.hpp"
#include "quirelet/organize/document_level.hpp"
#include "quirelet/organize/import.hpp"
#include "quirelet/organize/page_list.hpp"

namespace quirelet::organize {

using cos::Bytes;
using cos::CosArray;
using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;
using cos::ObjectId;

namespace {

// The root passed by this file has depth 0, so depths 0 to 32 are read, 33 levels in all; deeper
// nodes are ignored.
constexpr std::uint8_t kMaxNameTreeDepth = 32;
// Granted afresh to each source in write_bookmarks, so a huge outline in one file takes nothing
// from the next.
constexpr std::uint64_t kOutlineBudget = 10'000;

// Kept from the page loop for write_bookmarks: the first copied page is the bookmark's target, and
// the page map goes into the context that copies the source's own outline.
struct BookmarkRecord {
  std::string title;
  ObjectId first_page;
  const CosDocument* source = nullptr;
  IdMap page_map;
};

// None means there is nothing to take over: both callers then skip the source's extras without an
// error, unlike destination_catalog, where a missing catalog is a failure.
std::optional<CosDictionary> source_catalog(const CosDocument& source) {
  const auto root = source.trailer().get_reference("Root");
  if (!root) return std::nullopt;
  const auto object = source.get_object(root->number);
  if (const CosDictionary* dict = object->as_dictionary()) return *dict;
  return std::nullopt;
}

void collect_embedded_files(const CosDocument& source, CosDocument& destination,
                            std::vector<std::pair<Bytes, CosObject>>& out) {
  const auto catalog = source_catalog(source);
  if (!catalog) return;
  const auto names = detail::resolve_dictionary(source, catalog->get("Names"));
  if (!names) return;
  const CosObject* tree = names->get("EmbeddedFiles");
  if (tree == nullptr) return;
  std::vector<std::pair<Bytes, CosObject>> entries;
  collect_name_tree_entries(source, *tree, 0, entries);
  // The entries still hold values as they stand in the source, references included, which mean
  // nothing in the destination until copy_value has brought them over. One context serves all
  // files of this source.
  CopyContext context(source.clone());
  for (auto& [name, value] : entries) {
    out.emplace_back(std::move(name), copy_value(context, destination, value, std::nullopt));
  }
}

void make_names_unique(std::vector<std::pair<Bytes, CosObject>>& files) {
  std::set<Bytes> used;
  for (auto& [name, value] : files) {
    if (used.contains(name)) {
      for (std::uint64_t counter = 2;; ++counter) {
        Bytes candidate = name;
        const std::string suffix = " (" + std::to_string(counter) + ")";
        candidate.insert(candidate.end(), suffix.begin(), suffix.end());
        if (!used.contains(candidate)) {
          name = std::move(candidate);
          break;
        }
      }
    }
    used.insert(name);
  }
  // A PDF name tree must list its keys in order, as readers may search it by halving. Sorting has
  // to follow the renaming, which changes keys.
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

// `id` is set before the dictionary is fetched and tells the caller where to store it: edits to
// the returned dictionary reach the document through store_dictionary.
std::expected<CosDictionary, OrganizeError> destination_catalog(const CosDocument& destination, ObjectId& id) {
  const auto root = destination.root_id();
  if (!root) return std::unexpected(OrganizeError::no_page_tree());
  id = *root;
  auto catalog = detail::fetch_dictionary(destination, *root);
  if (!catalog) return std::unexpected(OrganizeError::not_dictionary({root->number, 0}));
  return std::move(*catalog);
}

// `records` must not be empty, since the root takes its /First and /Last from the item list;
// combine_files checks this before the call.
std::expected<void, OrganizeError> write_bookmarks(CosDocument& destination,
                                                   const std::vector<BookmarkRecord>& records) {
  const std::size_t n = records.size();
  // Empty objects reserve the ids first, because /Parent and /Next refer to objects whose content
  // is written later.
  const ObjectId outline_root = detail::add_object(destination, CosObject());
  std::vector<ObjectId> items;
  for (std::size_t j = 0; j < n; ++j) items.push_back(detail::add_object(destination, CosObject()));
  for (std::size_t j = 0; j < n; ++j) {
    const BookmarkRecord& record = records[j];
    CosDictionary item;
    item.set("Title", CosObject(cos::CosString::from_text(record.title)));
    item.set("Parent", detail::ref(outline_root));
    item.set("Dest", CosObject(CosArray{detail::ref(record.first_page), detail::name("Fit")}));
    if (j > 0) item.set("Prev", detail::ref(items[j - 1]));
    if (j + 1 < n) item.set("Next", detail::ref(items[j + 1]));
    if (const auto catalog = source_catalog(*record.source)) {
      const auto outlines = detail::resolve_dictionary(*record.source, catalog->get("Outlines"));
      const auto first = outlines ? outlines->get_reference("First") : std::nullopt;
      if (first) {
        CopyContext context(record.source->clone());
        context.page_map = record.page_map;
        std::uint64_t budget = kOutlineBudget;
        const NamedDestinations names(*record.source);
        if (const auto copied = copy_outline_items(destination, context, first, items[j], 0, budget, &names)) {
          item.set("First", detail::ref(copied->first));
          item.set("Last", detail::ref(copied->last));
          // A negative count marks the item as closed in PDF: with 5 copied entries it is -5, and
          // the source's own bookmarks stay folded under its title.
          item.set("Count", CosObject(-static_cast<std::int64_t>(copied->count)));
        }
      }
    }
    detail::store_object(destination, items[j], std::move(item));
  }
  CosDictionary root;
  root.set("Type", detail::name("Outlines"));
  root.set("First", detail::ref(items.front()));
  root.set("Last", detail::ref(items.back()));
  // With the items closed, just the top level is visible, so three sources give 3 whatever lies
  // beneath them.
  root.set("Count", CosObject(static_cast<std::int64_t>(n)));
  detail::store_object(destination, outline_root, std::move(root));
  ObjectId catalog_id;
  auto catalog = destination_catalog(destination, catalog_id);
  if (!catalog) return std::unexpected(catalog.error());
  catalog->set("Outlines", detail::ref(outline_root));
  catalog->set("PageMode", detail::name("UseOutlines"));
  (void)detail::store_dictionary(destination, catalog_id, std::move(*catalog));
  return {};
}

std::expected<void, OrganizeError> write_embedded_files(CosDocument& destination,
                                                        std::vector<std::pair<Bytes, CosObject>> files) {
  // Must run before the names are moved into the array: the single leaf written here is the whole
  // tree, so it needs unique, sorted keys.
  make_names_unique(files);
  CosArray names;
  for (auto& [name, value] : files) {
    names.emplace_back(cos::CosString{std::move(name), false});
    names.push_back(std::move(value));
  }
  CosDictionary leaf;
  leaf.set("Names", CosObject(std::move(names)));
  const ObjectId leaf_id = detail::add_object(destination, std::move(leaf));
  ObjectId catalog_id;
  auto catalog = destination_catalog(destination, catalog_id);
  if (!catalog) return std::unexpected(catalog.error());
  CosDictionary names_dict;
  // Starting from the existing dictionary keeps its other entries; just /EmbeddedFiles is
  // replaced.
  if (const CosObject* existing = catalog->get("Names"); existing != nullptr && existing->as_dictionary() != nullptr) {
    names_dict = *existing->as_dictionary();
  }
  names_dict.set("EmbeddedFiles", detail::ref(leaf_id));
  catalog->set("Names", CosObject(std::move(names_dict)));
  (void)detail::store_dictionary(destination, catalog_id, std::move(*catalog));
  return {};
}

// Walks a name tree with a set of visited nodes: /Kids that list the same node many times
// would otherwise collect its pairs again and again.
void collect_entries(const CosDocument& doc, const CosObject& node, std::uint8_t depth,
                     std::vector<std::pair<Bytes, CosObject>>& out, detail::IdSet& visited) {
  if (depth > kMaxNameTreeDepth) return;
  // Nodes written directly in /Kids have no id to remember, so for them the depth limit is the
  // sole bound.
  if (const ObjectId* id = node.as_reference(); id != nullptr && detail::insert_seen(visited, *id)) return;
  const auto resolved = doc.resolve(node);
  const CosDictionary* dict = resolved->dictionary_of();
  if (dict == nullptr) return;
  if (const auto names = detail::resolve_array(doc, dict->get("Names"))) {
    // Keys and values alternate. A last key without a value is dropped: [k1 v1 k2] yields one
    // pair.
    for (std::size_t i = 0; i + 1 < names->size(); i += 2) {
      const auto key = doc.resolve((*names)[i]);
      // The value is stored unresolved, so a reference stays a reference for the caller; a pair
      // whose key is not a string is left out.
      if (const cos::CosString* string = key->as_string()) out.emplace_back(string->bytes, (*names)[i + 1]);
    }
  }
  if (const auto kids = detail::resolve_array(doc, dict->get("Kids"))) {
    for (const CosObject& kid : *kids) collect_entries(doc, kid, static_cast<std::uint8_t>(depth + 1), out, visited);
  }
}

}  // namespace

// The visited set lasts for one call, so a second walk of the same tree finds its entries again.
// Results are appended to `out`, which is not cleared.
void collect_name_tree_entries(const CosDocument& doc, const CosObject& node, std::uint8_t depth,
                               std::vector<std::pair<Bytes, CosObject>>& out) {
  detail::IdSet visited;
  collect_entries(doc, node, depth, out, visited);
}

std::expected<CosDocument, OrganizeError> combine_files(const std::vector<CombineSource>& sources) {
  CosDocument destination = CosDocument::create();
  std::vector<BookmarkRecord> bookmarks;
  std::vector<std::pair<Bytes, CosObject>> embedded;
  std::optional<DocumentLevelData> first_data;
  const CosDocument* first_source = nullptr;
  IdMap first_object_map;
  bool agree = true;

  for (const CombineSource& input : sources) {
    const auto pages = collect_page_nodes(input.source);
    if (!pages) return std::unexpected(pages.error());
    std::vector<std::uint64_t> indices;
    if (input.pages) {
      if (auto checked = check_page_indices(*input.pages, pages->size()); !checked) {
        return std::unexpected(checked.error());
      }
      indices = *input.pages;
    } else {
      for (std::uint64_t i = 0; i < pages->size(); ++i) indices.push_back(i);
    }
    // Counted anew for each source so that its pages go to the end: after a first source of 3
    // pages, the second is inserted at position 3.
    const auto count = page_count(destination);
    if (!count) return std::unexpected(count.error());
    auto copied = copy_pages(destination, input.source, indices, *count);
    if (!copied) return std::unexpected(copied.error());
    // A source with no pages selected gets no bookmark, having no page to point at, but its
    // embedded files and document-level data still count below.
    if (!copied->pages.empty()) {
      bookmarks.push_back({input.title, copied->pages.front(), &input.source, copied->page_map});
    }
    collect_embedded_files(input.source, destination, embedded);
    DocumentLevelData data = read_document_level_data(input.source);
    // Each later source is compared with the first, and one difference is enough to leave the
    // document-level data out of the result: settings of one file are not imposed on pages of
    // another.
    if (!first_data) {
      first_data = std::move(data);
      first_source = &input.source;
      first_object_map = std::move(copied->object_map);
    } else if (!(data == *first_data)) {
      agree = false;
    }
  }
  if (first_data && agree) {
    // The data comes from the first source, so it needs the object map made when that source's
    // pages were copied; the map of a later source would not fit its ids.
    auto applied =
        apply_document_level_data(destination, *first_source, std::move(*first_data), std::move(first_object_map));
    if (!applied) return std::unexpected(applied.error());
  }
  std::vector<ObjectId> live;
  for (const std::uint32_t number : destination.object_numbers()) {
    live.push_back({number, destination.generation_of(number)});
  }
  (void)dedupe_resources(destination, live, false);
  // Written after the document-level data, so the /Outlines, /PageMode and /EmbeddedFiles entries
  // set here are the ones that remain.
  if (!bookmarks.empty()) {
    if (auto written = write_bookmarks(destination, bookmarks); !written) return std::unexpected(written.error());
  }
  if (!embedded.empty()) {
    if (auto written = write_embedded_files(destination, std::move(embedded)); !written) {
      return std::unexpected(written.error());
    }
  }
  return destination;
}

}  // namespace quirelet::organize
