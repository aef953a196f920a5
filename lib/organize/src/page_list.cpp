/*
 * Turns the document's page tree into a flat list of pages and writes such a list back as a
 * one-level tree. Callers collect the nodes, change their order or number, and hand them to
 * rebuild_page_tree. Each node carries the inheritable attributes found for its page, because the
 * rebuild strips them from the root and drops any levels between.
 */
#include "quirelet/organize/page_list.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "cos_access.hpp"
#include "quirelet/pagetree/page_tree.hpp"

namespace quirelet::organize {

using cos::CosArray;
using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;
using cos::ObjectId;

namespace {

// The page attributes that PDF lets a page take from its ancestors in the tree.
constexpr std::array<std::string_view, 4> kInheritable{"Resources", "MediaBox", "CropBox", "Rotate"};

}  // namespace

std::expected<ObjectId, OrganizeError> page_tree_root(const CosDocument& doc) {
  const auto root = doc.trailer().get_reference("Root");
  if (!root) return std::unexpected(OrganizeError::no_page_tree());
  const auto catalog = doc.get_object(root->number);
  const CosDictionary* dict = catalog->dictionary_of();
  if (dict == nullptr) return std::unexpected(OrganizeError::no_page_tree());
  // Pages has to be a reference, as callers need an object id to store the root under and to use
  // as Parent.
  const auto pages = dict->get_reference("Pages");
  if (!pages) return std::unexpected(OrganizeError::no_page_tree());
  return *pages;
}

std::expected<std::vector<PageNode>, OrganizeError> collect_page_nodes(const CosDocument& doc) {
  const auto root = page_tree_root(doc);
  if (!root) return std::unexpected(root.error());
  // The one walk every feature shares, so the page N organizing works on is the page N the
  // other commands show.
  std::vector<PageNode> result;
  for (pagetree::PageEntry& page : pagetree::flatten_page_tree(doc)) {
    CosDictionary inherited;
    for (const std::string_view key : kInheritable) {
      // Keys without a value stay absent, so the rebuild can tell a missing attribute from a set
      // one.
      if (const CosObject* value = page.dict.get(key)) inherited.set(std::string(key), *value);
    }
    result.push_back({page.id, std::move(inherited)});
  }
  return result;
}

// Walks the whole tree on each call rather than trusting the stored Count.
std::expected<std::uint64_t, OrganizeError> page_count(const CosDocument& doc) {
  const auto pages = collect_page_nodes(doc);
  if (!pages) return std::unexpected(pages.error());
  return pages->size();
}

std::expected<std::int64_t, OrganizeError> page_rotation_at(const CosDocument& doc, std::uint64_t index) {
  const auto pages = collect_page_nodes(doc);
  if (!pages) return std::unexpected(pages.error());
  if (index >= pages->size()) return std::unexpected(OrganizeError::page_out_of_range(index));
  const CosObject* rotate = (*pages)[index].inherited.get("Rotate");
  // A reference is not followed here: the page list keeps values as stored.
  const std::int64_t value = rotate != nullptr ? rotate->integer_value().value_or(0) : 0;
  // The remainder keeps the sign of the value, so 360 is added before the second remainder: -90
  // becomes 270, and 450 becomes 90.
  return ((value % 360) + 360) % 360;
}

// The nodes must be collected before the tree changes, since they hold attribute values that this
// function removes from the root.
std::expected<void, OrganizeError> rebuild_page_tree(CosDocument& doc, const std::vector<PageNode>& pages) {
  const auto root = page_tree_root(doc);
  if (!root) return std::unexpected(root.error());
  CosArray kids;
  kids.reserve(pages.size());
  for (const PageNode& page : pages) {
    auto dict = detail::fetch_dictionary(doc, page.id);
    if (!dict) return std::unexpected(OrganizeError::not_dictionary(page.id));
    for (const std::string_view key : kInheritable) {
      // A value in the page's own dictionary wins over the collected one.
      if (dict->contains(key)) continue;
      if (const CosObject* value = page.inherited.get(key)) dict->set(std::string(key), *value);
    }
    dict->set("Parent", detail::ref(*root));
    (void)detail::store_dictionary(doc, page.id, std::move(*dict));
    kids.emplace_back(page.id);
  }
  auto root_dict = detail::fetch_dictionary(doc, *root);
  if (!root_dict) return std::unexpected(OrganizeError::not_dictionary(*root));
  root_dict->set("Type", detail::name("Pages"));
  root_dict->set("Kids", CosObject(std::move(kids)));
  // Every kid is a page here, so the number of kids is also the leaf count that PDF expects.
  root_dict->set("Count", CosObject(static_cast<std::int64_t>(pages.size())));
  // Values left on the root would reach pages that had none of their own, such as a new blank page
  // picking up a Rotate. Parent goes as well, because the root has no ancestor.
  for (const std::string_view key : {"Resources", "MediaBox", "CropBox", "Rotate", "Parent"}) root_dict->remove(key);
  (void)detail::store_dictionary(doc, *root, std::move(*root_dict));
  return {};
}

// Valid indices run from 0 to count - 1, so with a count of 0 only an empty list passes.
std::expected<void, OrganizeError> check_page_indices(const std::vector<std::uint64_t>& indices, std::uint64_t count) {
  for (const std::uint64_t index : indices) {
    if (index >= count) return std::unexpected(OrganizeError::page_out_of_range(index));
  }
  return {};
}

}  // namespace quirelet::organize
