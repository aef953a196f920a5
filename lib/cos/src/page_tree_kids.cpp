// Page-tree nodes whose /Kids name objects that do not exist, dropped before a save.
#include <optional>
#include <set>

#include "quirelet/cos/writer.hpp"
#include "save_internal.hpp"

namespace quirelet::cos {
namespace {

// Deeper trees than this are hostile; what lies below is kept as it is.
constexpr int kMaxDepth = 256;
// A kid that is a reference to a reference to ... is followed this far.
constexpr int kMaxReferenceHops = 32;

// What a kid stands for: nothing when it (or the end of its reference chain) is null or does
// not load; otherwise the number of the object it names, if any.
struct Kid {
  bool missing = false;
  std::optional<std::uint32_t> number;
  ObjectRef object;
};

Kid missing_kid() {
  return {.missing = true, .number = std::nullopt, .object = nullptr};
}

Kid read_kid(const CosDocument& document, const CosObject& entry) {
  if (entry.is_null()) return missing_kid();
  const ObjectId* id = entry.as_reference();
  if (id == nullptr) return {.missing = false, .number = std::nullopt, .object = nullptr};
  std::uint32_t number = id->number;
  for (int hop = 0; hop < kMaxReferenceHops; ++hop) {
    auto loaded = document.load_object(number);
    if (!loaded || *loaded == nullptr || (*loaded)->is_null()) return missing_kid();
    const ObjectId* next = (*loaded)->as_reference();
    if (next == nullptr) return {.missing = false, .number = number, .object = *loaded};
    number = next->number;
  }
  return missing_kid();
}

struct NodeCount {
  std::int64_t leaves = 0;
  bool changed = false;  // this node or one below it lost kids
};

class KidsRepair {
 public:
  explicit KidsRepair(CosDocument& document) : document_(document) {}

  NodeCount node(std::uint32_t number, const CosObject& object, int depth) {
    const CosDictionary* dict = object.as_dictionary();
    const CosArray* kids = dict != nullptr && dict->get("Kids") != nullptr ? dict->get("Kids")->as_array() : nullptr;
    if (kids == nullptr || depth > kMaxDepth || !on_tree_.insert(number).second) {
      if (dict != nullptr && kids == nullptr) drop_missing_contents(number, *dict);
      return {1, false};
    }
    NodeCount count;
    bool dropped = false;
    CosArray kept;
    for (const CosObject& entry : *kids) {
      const Kid kid = read_kid(document_, entry);
      if (kid.missing) {
        dropped = true;
        continue;
      }
      kept.push_back(entry.clone());
      if (kid.number && kid.object) {
        const NodeCount below = node(*kid.number, *kid.object, depth + 1);
        count.leaves += below.leaves;
        count.changed = count.changed || below.changed;
      } else {
        ++count.leaves;
      }
    }
    count.changed = count.changed || dropped;
    if (count.changed) {
      CosDictionary repaired = dict->clone();
      if (dropped) repaired.set("Kids", CosObject(std::move(kept)));
      repaired.set("Count", CosObject(count.leaves));
      document_.replace_object(number, CosObject(std::move(repaired)));
    }
    return count;
  }

 private:
  // A page's content streams that lead to no object would be written as null, which strict
  // readers refuse; a page without them draws what readers draw for the missing ones, nothing.
  void drop_missing_contents(std::uint32_t number, const CosDictionary& page) {
    const CosObject* contents = page.get("Contents");
    if (contents == nullptr) return;
    std::optional<CosObject> kept;
    if (const CosArray* parts = contents->as_array()) {
      CosArray found;
      for (const CosObject& part : *parts) {
        if (!read_kid(document_, part).missing) found.push_back(part.clone());
      }
      if (found.size() == parts->size()) return;
      if (!found.empty()) kept = CosObject(std::move(found));
    } else if (!read_kid(document_, *contents).missing) {
      return;
    }
    CosDictionary repaired = page.clone();
    if (kept) {
      repaired.set("Contents", std::move(*kept));
    } else {
      repaired.remove("Contents");
    }
    document_.replace_object(number, CosObject(std::move(repaired)));
  }

  CosDocument& document_;
  std::set<std::uint32_t> on_tree_;  // a node reached twice is counted as a leaf the second time
};

}  // namespace

void drop_missing_page_tree_kids(CosDocument& document) {
  const auto root = document.root_id();
  if (!root) return;
  const auto catalog = document.load_object(root->number);
  if (!catalog || *catalog == nullptr || (*catalog)->as_dictionary() == nullptr) return;
  const CosDictionary& dict = *(*catalog)->as_dictionary();
  const auto pages = dict.get_reference("Pages");
  if (!pages) return;
  const Kid tree = read_kid(document, CosObject(*pages));
  if (tree.missing) {
    // A catalog whose page tree is no object has no pages; written as null, its /Pages makes
    // the file unreadable, so it gets an empty tree.
    CosDictionary empty;
    empty.set("Type", CosObject::new_name("Pages"));
    empty.set("Kids", CosObject(CosArray{}));
    empty.set("Count", CosObject(std::int64_t{0}));
    CosDictionary repaired = dict.clone();
    repaired.set("Pages", CosObject(ObjectId{document.add_object(CosObject(std::move(empty))), 0}));
    document.replace_object(root->number, CosObject(std::move(repaired)));
    return;
  }
  if (!tree.number || !tree.object) return;
  KidsRepair(document).node(*tree.number, *tree.object, 0);
}

}  // namespace quirelet::cos
