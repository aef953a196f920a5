/*
 * Page-level edits: moving, turning, inserting, duplicating and replacing pages. Operations that
 * change the order collect the flat node list, rearrange it and rebuild the tree, while rotation
 * only rewrites page dictionaries. Labels belong to positions in the file, so moving or inserting
 * reads them per page before the rebuild and writes them back afterwards in the new order.
 * Duplicating and replacing both go through import_pages, which takes pages from a separate source
 * document.
 */
#include "quirelet/organize/page_ops.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "cos_access.hpp"
#include "quirelet/organize/import.hpp"
#include "quirelet/organize/page_labels.hpp"
#include "quirelet/organize/page_list.hpp"

namespace quirelet::organize {

using cos::CosArray;
using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;
using cos::ObjectId;

namespace {

std::vector<std::uint64_t> sorted_unique(std::vector<std::uint64_t> indices) {
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  return indices;
}

}  // namespace

// The target counts positions among the pages that stay, and one past their end appends. Moved
// pages keep their document order whatever order the request lists them in. With five pages,
// moving 3 and 1 to target 1 leaves 0, 2, 4 and gives 0, 1, 3, 2, 4.
std::expected<void, OrganizeError> reorder_pages(CosDocument& doc, const std::vector<std::uint64_t>& pages,
                                                 std::uint64_t target) {
  const auto nodes = collect_page_nodes(doc);
  if (!nodes) return std::unexpected(nodes.error());
  if (auto checked = check_page_indices(pages, nodes->size()); !checked) return checked;
  const auto moved_indices = sorted_unique(pages);
  // Read while the old order still stands; after the rebuild the stored ranges would describe
  // other pages.
  const auto labels = labels_by_page(doc, nodes->size());
  std::vector<std::size_t> moved;
  std::vector<std::size_t> staying;
  // Walking the pages in ascending order keeps both groups in document order, and the binary
  // search relies on the sorted indices.
  for (std::size_t i = 0; i < nodes->size(); ++i) {
    const bool is_moved = std::binary_search(moved_indices.begin(), moved_indices.end(), i);
    (is_moved ? moved : staying).push_back(i);
  }
  const auto at = static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(target, staying.size()));
  staying.insert(staying.begin() + at, moved.begin(), moved.end());
  std::vector<PageNode> order;
  std::vector<PageLabel> order_labels;
  for (const std::size_t i : staying) {
    order.push_back((*nodes)[i]);
    if (labels) order_labels.push_back((*labels)[i]);
  }
  if (auto rebuilt = rebuild_page_tree(doc, order); !rebuilt) return rebuilt;
  if (labels) return keep_page_labels(doc, order_labels);
  return {};
}

std::expected<void, OrganizeError> rotate_pages(CosDocument& doc, const std::vector<std::uint64_t>& pages,
                                                std::int64_t degrees) {
  const auto nodes = collect_page_nodes(doc);
  if (!nodes) return std::unexpected(nodes.error());
  if (auto checked = check_page_indices(pages, nodes->size()); !checked) return checked;
  // Division truncates toward zero, so a partial quarter turn is dropped: 100 becomes 90, -100
  // becomes -90, and 45 becomes 0.
  const std::int64_t step = (degrees / 90) * 90;
  for (const std::uint64_t index : pages) {
    const PageNode& node = (*nodes)[index];
    auto dict = detail::fetch_dictionary(doc, node.id);
    const CosObject* own = dict ? dict->get("Rotate") : nullptr;
    std::optional<std::int64_t> current = detail::integral_value(own);
    // The page's own Rotate comes first; the collected value serves when that is missing or not
    // integral.
    if (!current) current = detail::integral_value(node.inherited.get("Rotate"));
    // Sums far from zero wrap instead of overflowing; only the remainder by 360 matters.
    const std::int64_t turned = (current.value_or(0) % 360) + (step % 360);
    // From 270, a turn by 180 gives 450 and then 90. From 0, a turn by -90 gives -90 and then 270.
    std::int64_t rotation = turned % 360;
    if (rotation < 0) rotation += 360;
    if (!dict) return std::unexpected(OrganizeError::not_dictionary(node.id));
    dict->set("Rotate", CosObject(rotation));
    (void)detail::store_dictionary(doc, node.id, std::move(*dict));
  }
  return {};
}

std::expected<ObjectId, OrganizeError> insert_blank_page(CosDocument& doc, std::uint64_t position, double width,
                                                         double height) {
  auto nodes = collect_page_nodes(doc);
  if (!nodes) return std::unexpected(nodes.error());
  const auto root = page_tree_root(doc);
  if (!root) return std::unexpected(root.error());
  CosDictionary page;
  page.set("Type", detail::name("Page"));
  page.set("Parent", detail::ref(*root));
  // Box order is left, bottom, right, top, so with the origin at 0, 0 the last two numbers equal
  // the width and height.
  page.set("MediaBox", CosObject(CosArray{CosObject(0), CosObject(0), CosObject(width), CosObject(height)}));
  page.set("Resources", CosObject(CosDictionary{}));
  const ObjectId id = detail::add_object(doc, std::move(page));
  // A position past the end appends the page.
  const auto at = static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(position, nodes->size()));
  auto labels = labels_by_page(doc, nodes->size());
  // The inherited set is empty because the page brings its own MediaBox and Resources. It gets no
  // Rotate or CropBox, since the rebuild clears those from the root.
  nodes->insert(nodes->begin() + at, PageNode{id, {}});
  if (auto rebuilt = rebuild_page_tree(doc, *nodes); !rebuilt) return std::unexpected(rebuilt.error());
  if (labels) {
    // The other pages keep their labels; the new one goes on numbering the page before it.
    const PageLabel label = at > 0 ? label_after((*labels)[static_cast<std::size_t>(at) - 1]) : PageLabel{};
    labels->insert(labels->begin() + at, label);
    if (auto kept = keep_page_labels(doc, *labels); !kept) return std::unexpected(kept.error());
  }
  return id;
}

// The copies go in as one block after the last selected page, not each behind its original:
// duplicating pages 0 and 2 asks for the insertion at index 3. Repeated indices yield one copy.
std::expected<void, OrganizeError> duplicate_pages(CosDocument& doc, const std::vector<std::uint64_t>& pages) {
  const auto nodes = collect_page_nodes(doc);
  if (!nodes) return std::unexpected(nodes.error());
  if (pages.empty()) return {};
  if (auto checked = check_page_indices(pages, nodes->size()); !checked) return checked;
  const auto sorted = sorted_unique(pages);
  // The clone gives the import a source that stays fixed while doc changes.
  const CosDocument source = doc.clone();
  auto imported = import_pages(doc, source, sorted, sorted.back() + 1);
  if (!imported) return std::unexpected(imported.error());
  return {};
}

// Puts the source pages at the end of doc as temporary carriers, copies their content and geometry
// keys into the target dictionaries, then deletes the carriers. Targets keep their object ids and
// their other keys, so references to those pages still hold. The two lists pair up by position and
// must have equal, nonzero lengths.
std::expected<void, OrganizeError> replace_page_content(CosDocument& doc, const std::vector<std::uint64_t>& targets,
                                                        const CosDocument& source,
                                                        const std::vector<std::uint64_t>& source_pages) {
  const auto nodes = collect_page_nodes(doc);
  if (!nodes) return std::unexpected(nodes.error());
  const std::uint64_t n = nodes->size();
  if (auto checked = check_page_indices(targets, n); !checked) return checked;
  if (targets.empty() || targets.size() != source_pages.size()) {
    return std::unexpected(OrganizeError::invalid(std::to_string(source_pages.size()) + " pages can't replace " +
                                                  std::to_string(targets.size())));
  }
  // Inserting at n, behind all existing pages, keeps the target indices valid.
  const auto carriers = import_pages(doc, source, source_pages, n);
  if (!carriers) return std::unexpected(carriers.error());
  // Collected again because the earlier list lacks the carriers and their inherited values.
  const auto fresh = collect_page_nodes(doc);
  if (!fresh) return std::unexpected(fresh.error());
  static constexpr std::array<std::string_view, 8> kOrder{"Contents", "Resources", "MediaBox", "CropBox",
                                                          "BleedBox", "TrimBox",   "ArtBox",   "Rotate"};
  const std::size_t count = std::min(carriers->size(), targets.size());
  for (std::size_t i = 0; i < count; ++i) {
    const ObjectId carrier_id = (*carriers)[i];
    const CosDictionary carrier = detail::fetch_dictionary(doc, carrier_id).value_or(CosDictionary{});
    CosDictionary inherited;
    for (const PageNode& node : *fresh) {
      if (node.id == carrier_id) {
        inherited = node.inherited;
        break;
      }
    }
    const ObjectId target_id = (*fresh)[targets[i]].id;
    auto target = detail::fetch_dictionary(doc, target_id);
    if (!target) return std::unexpected(OrganizeError::not_dictionary(target_id));
    for (const std::string_view key : kOrder) {
      // The carrier's own value wins, then the one it inherits. A key with neither is removed, so
      // the old page's CropBox, for example, can't clip the new content.
      if (const CosObject* own = carrier.get(key)) {
        target->set(std::string(key), *own);
      } else if (const CosObject* from_parent = inherited.get(key)) {
        target->set(std::string(key), *from_parent);
      } else {
        target->remove(key);
      }
    }
    (void)detail::store_dictionary(doc, target_id, std::move(*target));
  }
  std::vector<std::uint64_t> carrier_indices;
  // The carriers sit directly after the original pages: with n = 10 and two of them, the indices
  // are 10 and 11.
  for (std::uint64_t i = 0; i < carriers->size(); ++i) carrier_indices.push_back(n + i);
  return delete_pages(doc, carrier_indices);
}

}  // namespace quirelet::organize
