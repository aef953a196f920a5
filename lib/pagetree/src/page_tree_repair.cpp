#include "quirelet/pagetree/page_tree_repair.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <vector>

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

// Number and generation: a save writes each reference it meets as the object it names, so a
// /Parent of another generation than the kid's reference becomes a second copy of the node.
bool names(const CosDictionary& dict, std::string_view key, ObjectId expected) {
  const auto id = dict.get_reference(key);
  return id && *id == expected;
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
    // A page at the top is no tree to other readers: they find no pages in it.
    if (type == "Page" && parent) return dict->contains("Kids") ? std::nullopt : std::optional<std::int64_t>(1);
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

// The entries a page dictionary may hold; a page made from an object of another kind keeps
// only these.
// clang-format off
constexpr std::array<std::string_view, 32> kPageKeys{
    "Type", "Parent", "LastModified", "Resources", "MediaBox", "CropBox", "BleedBox", "TrimBox", "ArtBox",
    "BoxColorInfo", "Contents", "Rotate", "Group", "Thumb", "B", "Dur", "Trans", "Annots", "AA", "Metadata",
    "PieceInfo", "StructParents", "ID", "PZ", "SeparationInfo", "Tabs", "TemplateInstantiated", "PresSteps",
    "UserUnit", "VP", "AF", "DPart"};
// clang-format on

// Whether the object the tree lists as a page may become one where it is: a dictionary that is
// typed /Page or not typed at all, and not one the trailer names (the catalog, the information
// or encryption dictionary). Anything else (a font, a content stream) is used for what it is
// elsewhere and stays so; the page is made as an object of its own.
bool page_in_place(const CosDocument& doc, ObjectId id) {
  if (doc.encrypt_number() == id.number) return false;
  for (const cos::CosDictEntry& entry : doc.trailer().entries()) {
    const ObjectId* named = entry.value.as_reference();
    if (named != nullptr && named->number == id.number) return false;
  }
  const cos::ObjectRef object = doc.get_object(id.number);
  const CosDictionary* dict = object->as_dictionary();
  if (dict == nullptr) return false;
  const auto type = dict->get_name("Type");
  return !type || *type == "Page";
}

// Whether a /Contents value is content at all: a stream, or an array (of streams). Anything
// else draws nothing here, and other readers refuse the whole page over it.
bool is_content(const CosDocument& doc, const CosObject& contents) {
  const Resolved resolved(doc, contents);
  return resolved->as_stream() != nullptr || resolved->as_array() != nullptr;
}

// The objects the listed pages name directly (their resources, actions, piece data...), apart
// from their parents. Such an object listed as a page too is needed for what the other page
// uses it as: made a page in place, it would turn into one while still serving as, say, page
// 1's resources.
std::unordered_set<std::uint32_t> objects_pages_name(const std::vector<PageEntry>& pages) {
  std::unordered_set<std::uint32_t> named;
  for (const PageEntry& page : pages) {
    for (const cos::CosDictEntry& entry : page.dict.entries()) {
      const ObjectId* id = entry.value.as_reference();
      if (id != nullptr && entry.key != "Parent" && id->number != page.id.number) named.insert(id->number);
    }
  }
  return named;
}

CosDictionary page_keys_of(const CosDictionary& dict) {
  CosDictionary page;
  for (const cos::CosDictEntry& entry : dict.entries()) {
    if (std::ranges::find(kPageKeys, entry.key) != kPageKeys.end()) page.set(entry.key, entry.value.clone());
  }
  return page;
}

}  // namespace

bool page_tree_is_sound(const CosDocument& doc) {
  const auto pages = catalog_pages(doc);
  return pages && SoundnessCheck(doc).node(*pages, std::nullopt, 0).has_value();
}

std::size_t make_page_tree_sound(CosDocument& doc) {
  (void)number_direct_kids(doc);
  if (page_tree_is_sound(doc)) return flatten_page_tree(doc).size();
  const auto root = doc.root_id();
  if (!root) return 0;
  const cos::ObjectRef catalog = doc.get_object(root->number);
  if (catalog->as_dictionary() == nullptr) return 0;
  std::vector<PageEntry> pages = flatten_page_tree(doc);

  const std::uint32_t node = doc.add_object(CosObject(CosDictionary{}));
  cos::CosArray kids;
  kids.reserve(pages.size());
  std::unordered_set<std::uint32_t> placed;
  const std::unordered_set<std::uint32_t> named = objects_pages_name(pages);
  for (PageEntry& page : pages) {
    const bool in_place = page_in_place(doc, page.id) && !named.contains(page.id.number);
    if (!in_place) page.dict = page_keys_of(page.dict);
    page.dict.remove("Kids");
    page.dict.remove("Count");
    if (const CosObject* contents = page.dict.get("Contents"); contents != nullptr && !is_content(doc, *contents)) {
      page.dict.remove("Contents");
    }
    page.dict.set("Type", CosObject::new_name("Page"));
    page.dict.set("Parent", CosObject(ObjectId{node, 0}));
    // One object has one parent: a page the tree lists again becomes a copy of its own, so
    // other readers show it as often as this program does.
    if (in_place && placed.insert(page.id.number).second) {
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
