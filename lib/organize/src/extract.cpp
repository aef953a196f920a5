/*
 * Writes chosen pages of a document into a new one and plans the page ranges for splitting.
 * read_subset_source gathers what does not depend on the choice of pages, so one SubsetSource can
 * serve many calls of write_page_subset. Each call copies the pages, writes the Info texts and
 * then the document-level data, which takes over the object map from the page copy. Last, it scans
 * the new document's page contents and trims XObject names that they do not use. plan_split_points
 * stands apart and works on page counts alone.
 */
#include "quirelet/organize/extract.hpp"

#include <algorithm>

#include "cos_access.hpp"
#include "quirelet/organize/dedupe.hpp"
#include "quirelet/organize/document_level.hpp"
#include "quirelet/organize/import.hpp"
#include "quirelet/organize/info.hpp"
#include "quirelet/organize/page_list.hpp"

namespace quirelet::organize {

using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;
using cos::ObjectId;
using NameSet = std::set<std::string, std::less<>>;

namespace {

// 1 GiB for each stream, not for the joined content of a page.
constexpr std::uint64_t kDecodeLimit = 1ULL << 30;

// The page's content streams joined; none when any of them does not decode.
std::optional<cos::Bytes> page_content(const CosDocument& doc, const CosDictionary& page) {
  // Dereferenced without a check: the page must have /Contents, which scan_pages tests before
  // calling.
  const CosObject* contents = page.get("Contents");
  const auto resolved = doc.resolve(*contents);
  if (const cos::CosStream* stream = resolved->as_stream()) {
    auto decoded = stream->decode(kDecodeLimit);
    if (!decoded) return std::nullopt;
    return std::move(*decoded);
  }
  cos::Bytes joined;
  if (const cos::CosArray* parts = resolved->as_array()) {
    for (const CosObject& part : *parts) {
      const auto part_object = doc.resolve(part);
      const cos::CosStream* stream = part_object->as_stream();
      if (stream == nullptr) continue;
      const auto decoded = stream->decode(kDecodeLimit);
      if (!decoded) return std::nullopt;
      joined.insert(joined.end(), decoded->begin(), decoded->end());
      // Keeps the last token of one stream apart from the first of the next: "Q" followed by "q"
      // would otherwise read as "Qq".
      joined.push_back('\n');
    }
  }
  return joined;
}

// Records in usage which XObjects the contents draw, keyed by where the resources are stored, so
// pages that refer to the same resources object add to one record. Pages without resources,
// without /Contents or with empty content record nothing.
std::expected<void, OrganizeError> scan_pages(const CosDocument& doc, XObjectUsage& usage) {
  const auto pages = collect_page_nodes(doc);
  if (!pages) return std::unexpected(pages.error());
  for (const PageNode& node : *pages) {
    const CosObject* resources_value = node.inherited.get("Resources");
    if (resources_value == nullptr) continue;
    CosDictionary resources;
    XObjectDictKey owner;
    if (const ObjectId* id = resources_value->as_reference()) {
      auto dict = detail::fetch_dictionary(doc, *id);
      if (!dict) continue;
      resources = std::move(*dict);
      // Level 0 marks resources that are an object of their own, level 1 resources held directly
      // in the page object.
      owner = {0, id->number, id->generation};
    } else if (const CosDictionary* direct = resources_value->as_dictionary()) {
      resources = *direct;
      owner = {1, node.id.number, node.id.generation};
    } else {
      continue;
    }
    const auto page = detail::fetch_dictionary(doc, node.id);
    if (!page || !page->contains("Contents")) continue;
    const auto content = page_content(doc, *page);
    if (!content) {
      // With unreadable content it is unknown which names are drawn, so the whole set is kept.
      keep_all_xobjects(usage, resources, owner);
    } else if (!content->empty()) {
      collect_used_xobjects(usage, *content, resources, owner, 0);
    }
  }
  return {};
}

// Drops the names no copied content draws from one XObject dictionary, wherever it is stored.
std::expected<void, OrganizeError> trim_dictionary(CosDocument& doc, const XObjectDictKey& key, const NameSet& used) {
  const ObjectId id{key.number, key.generation};
  // The level says how deep the XObject dictionary lies in object id: 0 is the object itself, 1
  // its /XObject entry, 2 the /XObject inside its /Resources. Key {2, 7, 0} thus means /Resources
  // /XObject of object 7. A level 0 object that is no dictionary is an error, while the other
  // levels leave the document as it is.
  if (key.level == 0) {
    auto dict = detail::fetch_dictionary(doc, id);
    if (!dict) return std::unexpected(OrganizeError::not_dictionary(id));
    (void)retain_keys(*dict, used);
    (void)detail::store_dictionary(doc, id, std::move(*dict));
    return {};
  }
  auto holder = detail::fetch_dictionary(doc, id);
  if (!holder) return {};
  if (key.level == 1) {
    const CosObject* xobject = holder->get("XObject");
    if (xobject == nullptr || xobject->as_dictionary() == nullptr) return {};
    CosDictionary reduced = *xobject->as_dictionary();
    if (retain_keys(reduced, used) == 0) return {};
    holder->set("XObject", CosObject(std::move(reduced)));
    (void)detail::store_dictionary(doc, id, std::move(*holder));
    return {};
  }
  if (key.level == 2) {
    const CosObject* resources = holder->get("Resources");
    if (resources == nullptr || resources->as_dictionary() == nullptr) return {};
    // Nested dictionaries are edited as copies and put back from the inside out: the XObject names
    // into the resources, those into the holder, and the holder into the document.
    CosDictionary resources_dict = *resources->as_dictionary();
    const CosObject* xobject = resources_dict.get("XObject");
    if (xobject == nullptr || xobject->as_dictionary() == nullptr) return {};
    CosDictionary reduced = *xobject->as_dictionary();
    if (retain_keys(reduced, used) == 0) return {};
    resources_dict.set("XObject", CosObject(std::move(reduced)));
    holder->set("Resources", CosObject(std::move(resources_dict)));
    (void)detail::store_dictionary(doc, id, std::move(*holder));
  }
  return {};
}

}  // namespace

std::expected<SubsetSource, OrganizeError> read_subset_source(const CosDocument& source) {
  SubsetSource subset;
  // Kept as a pointer, so source must outlive the subset.
  subset.document = &source;
  auto pages = collect_page_nodes(source);
  if (!pages) return std::unexpected(pages.error());
  subset.pages = std::move(*pages);
  subset.document_level = read_document_level_data(source);
  subset.names = std::make_shared<const NamedDestinations>(source);
  for (const std::string_view key : {"Title", "Author", "Subject", "Keywords"}) {
    const auto text = read_info_text(source, key);
    if (!text) continue;
    const std::string_view trimmed = detail::trim_unicode(*text);
    // A key that is present but blank is recorded without a text, unlike an absent key, which is
    // skipped. write_page_subset passes that on to write_info_entry as an empty optional.
    subset.info.emplace_back(key, trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed));
  }
  return subset;
}

// Reads the source anew on each call. To write several subsets of one document, call
// read_subset_source once and use the other overload.
std::expected<CosDocument, OrganizeError> write_page_subset(const CosDocument& source,
                                                            const std::vector<std::uint64_t>& indices) {
  const auto subset = read_subset_source(source);
  if (!subset) return std::unexpected(subset.error());
  return write_page_subset(*subset, indices);
}

std::expected<CosDocument, OrganizeError> write_page_subset(const SubsetSource& subset,
                                                            const std::vector<std::uint64_t>& indices) {
  const CosDocument& source = *subset.document;
  CosDocument destination = CosDocument::create();
  auto copied = copy_pages(destination, source, subset.pages, indices, 0, subset.names.get());
  if (!copied) return std::unexpected(copied.error());
  for (const auto& [key, text] : subset.info) {
    std::optional<CosObject> value;
    if (text) value = CosObject(cos::CosString::from_text(*text));
    if (auto written = write_info_entry(destination, key, std::move(value)); !written) {
      return std::unexpected(written.error());
    }
  }
  // The subset is const and may be used again, so its document-level data is copied; the object
  // map belongs to this call and is moved.
  auto applied = apply_document_level_data(destination, source, subset.document_level, std::move(copied->object_map));
  if (!applied) return std::unexpected(applied.error());
  XObjectUsage usage(destination);
  if (auto scanned = scan_pages(destination, usage); !scanned) return std::unexpected(scanned.error());
  // Trimming reads the map built against the document, so it works on a list taken first.
  std::vector<std::pair<XObjectDictKey, NameSet>> trims;
  for (auto& [key, names] : usage.used) {
    // keep_all wins over used: if one page draws Im1 from a shared dictionary and another page's
    // content does not decode, the dictionary stays whole. The names are moved out, so usage.used
    // must not be read after this loop.
    if (!usage.keep_all.contains(key)) trims.emplace_back(key, std::move(names));
  }
  for (const auto& [key, names] : trims) {
    if (auto trimmed = trim_dictionary(destination, key, names); !trimmed) return std::unexpected(trimmed.error());
  }
  return destination;
}

// Ranges are zero-based and exclude their end. For 10 pages and every 4, the points 4 and 8 give
// (0,4), (4,8) and (8,10). A count of 0 gives no ranges, and no points give one range over the
// whole document.
std::vector<std::pair<std::uint64_t, std::uint64_t>> plan_split_points(std::uint64_t count,
                                                                       const SplitRequest& request) {
  std::vector<std::uint64_t> points;
  if (const EveryN* every = std::get_if<EveryN>(&request)) {
    // A step of 0 is raised to 1; otherwise p would not advance.
    const std::uint64_t n = std::max<std::uint64_t>(every->count, 1);
    for (std::uint64_t p = n; p < count; p += n) {
      points.push_back(p);
      // count - n cannot wrap, because n <= p < count holds inside the loop.
      if (p > count - n) break;  // the next step would pass the count (or overflow)
    }
  } else {
    for (const std::uint64_t p : std::get<AtPages>(request).pages) {
      // Points at 0 or past the end would make empty ranges. With 8 pages, 5, 0, 2, 5, 12 comes
      // down to 2 and 5, giving (0,2), (2,5) and (5,8).
      if (p > 0 && p < count) points.push_back(p);
    }
    std::sort(points.begin(), points.end());
    // unique removes neighbouring duplicates, so it depends on the sort before it.
    points.erase(std::unique(points.begin(), points.end()), points.end());
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
  std::uint64_t start = 0;
  for (const std::uint64_t p : points) {
    if (start < p) ranges.emplace_back(start, p);
    start = p;
  }
  if (start < count) ranges.emplace_back(start, count);
  return ranges;
}

}  // namespace quirelet::organize
