#include "quirelet/pagetree/page_tree_repair.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <tuple>
#include <unordered_set>
#include <variant>

#include "quirelet/pagetree/page_tree.hpp"
#include "resolved.hpp"

namespace quirelet::pagetree {
namespace {

using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;
using cos::ObjectId;

// As deep as the object layer's own repair of /Kids goes; a deeper tree is rebuilt.
constexpr int kMaxDepth = 256;

std::optional<ObjectId> catalog_pages(const CosDocument& doc) {
  const auto root = doc.root_id();
  if (!root) return std::nullopt;
  const cos::ObjectRef catalog = doc.get_object(root->number);
  const CosDictionary* dict = catalog->as_dictionary();
  return dict != nullptr ? dict->get_reference("Pages") : std::nullopt;
}

bool names(const CosDictionary& dict, std::string_view key, ObjectId expected) {
  const auto id = dict.get_reference(key);
  return id && id->number == expected.number;
}

class SoundnessCheck {
 public:
  explicit SoundnessCheck(const CosDocument& doc) : doc_(doc) {}

  // The pages below the node `id`, or none when the node or anything below it is not sound.
  std::optional<std::int64_t> node(ObjectId id, std::optional<ObjectId> parent, int depth) {
    if (depth > kMaxDepth || !seen_.insert(id.number).second) return std::nullopt;
    const auto loaded = doc_.load_object(id.number);
    if (!loaded || *loaded == nullptr) return std::nullopt;
    const CosDictionary* dict = (*loaded)->as_dictionary();
    if (dict == nullptr) return std::nullopt;
    if (parent && !names(*dict, "Parent", *parent)) return std::nullopt;
    const auto type = dict->get_name("Type");
    if (type == "Page") return dict->contains("Kids") ? std::nullopt : std::optional<std::int64_t>(1);
    if (type != "Pages") return std::nullopt;
    const CosObject* count = dict->get("Count");
    const CosObject* kids_value = dict->get("Kids");
    if (count == nullptr || count->kind() != cos::CosKind::Integer || kids_value == nullptr) return std::nullopt;
    const Resolved kids(doc_, *kids_value);
    if (kids->as_array() == nullptr) return std::nullopt;
    std::int64_t leaves = 0;
    for (const CosObject& kid : *kids->as_array()) {
      const ObjectId* kid_id = kid.as_reference();
      if (kid_id == nullptr) return std::nullopt;
      const auto below = node(*kid_id, id, depth + 1);
      if (!below) return std::nullopt;
      leaves += *below;
    }
    if (leaves != *count->as_integer()) return std::nullopt;
    return leaves;
  }

 private:
  const CosDocument& doc_;
  std::unordered_set<std::uint32_t> seen_;  // a node or page met twice is a loop or a shared kid
};

// Where an object's bytes lie: at its own offset, or inside an object stream (after every
// object at an offset of its own, by stream and index).
using FileOrder = std::tuple<bool, std::uint64_t, std::uint64_t>;

std::optional<FileOrder> file_order(const cos::XrefEntry& entry) {
  if (const auto* in_file = std::get_if<cos::XrefInFile>(&entry)) return FileOrder{false, in_file->offset, 0};
  if (const auto* packed = std::get_if<cos::XrefCompressed>(&entry))
    return FileOrder{true, packed->stream_number, packed->index};
  return std::nullopt;
}

std::uint16_t entry_generation(const cos::XrefEntry& entry) {
  const auto* in_file = std::get_if<cos::XrefInFile>(&entry);
  return in_file != nullptr ? in_file->generation : 0;
}

std::vector<PageEntry> scanned_pages(const CosDocument& doc) {
  std::vector<std::pair<FileOrder, std::uint32_t>> placed;
  for (const auto& [number, entry] : doc.xref()) {
    if (const auto order = file_order(entry)) placed.emplace_back(*order, number);
  }
  std::ranges::sort(placed);
  std::vector<PageEntry> pages;
  for (const auto& [order, number] : placed) {
    const cos::ObjectRef object = doc.get_object(number);
    const CosDictionary* dict = object->dictionary_of();
    if (dict == nullptr || dict->get_name("Type") != "Page") continue;
    pages.push_back({dict->clone(), ObjectId{number, entry_generation(doc.xref().at(number))}});
  }
  return pages;
}

}  // namespace

bool page_tree_is_sound(const CosDocument& doc) {
  const auto pages = catalog_pages(doc);
  return pages && SoundnessCheck(doc).node(*pages, std::nullopt, 0).has_value();
}

std::size_t make_page_tree_sound(CosDocument& doc) {
  if (page_tree_is_sound(doc)) return flatten_page_tree(doc).size();
  const auto root = doc.root_id();
  if (!root) return 0;
  const cos::ObjectRef catalog = doc.get_object(root->number);
  if (catalog->as_dictionary() == nullptr) return 0;
  std::vector<PageEntry> pages = flatten_page_tree(doc);
  if (pages.empty()) pages = scanned_pages(doc);

  const std::uint32_t node = doc.add_object(CosObject(CosDictionary{}));
  cos::CosArray kids;
  kids.reserve(pages.size());
  std::unordered_set<std::uint32_t> placed;
  for (PageEntry& page : pages) {
    page.dict.remove("Kids");
    page.dict.remove("Count");
    page.dict.set("Type", CosObject::new_name("Page"));
    page.dict.set("Parent", CosObject(ObjectId{node, 0}));
    // One object has one parent: a page the tree lists again becomes a copy of its own, so
    // other readers show it as often as this program does.
    if (placed.insert(page.id.number).second) {
      doc.replace_object(page.id.number, CosObject(std::move(page.dict)));
    } else {
      page.id = ObjectId{doc.add_object(CosObject(std::move(page.dict))), 0};
    }
    kids.push_back(CosObject(page.id));
  }
  CosDictionary tree;
  tree.set("Type", CosObject::new_name("Pages"));
  tree.set("Kids", CosObject(std::move(kids)));
  tree.set("Count", CosObject(static_cast<std::int64_t>(pages.size())));
  doc.replace_object(node, CosObject(std::move(tree)));
  CosDictionary repaired = catalog->as_dictionary()->clone();
  repaired.set("Pages", CosObject(ObjectId{node, 0}));
  doc.replace_object(root->number, CosObject(std::move(repaired)));
  return pages.size();
}

}  // namespace quirelet::pagetree
