/*
 * Edits a document's bookmark tree, in which callers name a bookmark by a path of 0-based child
 * indices from the outline root. Edits that change the tree's shape turn the path into object ids,
 * read one parent's children into a vector, alter it, and rewrite the sibling and parent links
 * from it. A recount of the Count entries comes last, because it finds the items through those
 * links. Walks carry a set of visited ids, so a chain that loops still ends.
 */
#include "quirelet/organize/outline.hpp"

#include <algorithm>
#include <utility>

#include "cos_access.hpp"
#include "quirelet/organize/page_list.hpp"

namespace quirelet::organize {

using cos::CosArray;
using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;
using cos::ObjectId;

namespace {

// Upper bound on the ids one visited set may collect; outline_children stops there with what it
// has.
constexpr std::size_t kMaxWalk = 100'000;

std::string path_text(const BookmarkPath& path) {
  std::string out = "[";
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (i > 0) out += ", ";
    out += std::to_string(path[i]);
  }
  return out + "]";
}

// For a top-level bookmark the parent is the outline root.
struct Located {
  ObjectId item;
  ObjectId parent;
};

// Steps down from the root one index at a time: {2, 0} is the first child of the third top-level
// item. The parent is remembered on the way down, not read from the item's Parent entry, so a
// wrong entry there does not matter. An empty path is an error here, while resolve_insert_parent
// takes it as the top level.
std::expected<Located, OutlineError> resolve_bookmark_path(const CosDocument& doc, const BookmarkPath& path) {
  const auto root = find_outline_root(doc);
  if (!root || path.empty()) return std::unexpected(OutlineError::no_such_bookmark(path));
  IdSet visited{*root};
  ObjectId current = *root;
  ObjectId parent = *root;
  for (const std::uint64_t index : path) {
    const auto children = outline_children(doc, current, visited);
    if (index >= children.size()) return std::unexpected(OutlineError::no_such_bookmark(path));
    parent = current;
    current = children[index];
  }
  return Located{current, parent};
}

// May change the document: with an empty path and no outline yet, it creates the root and hooks it
// into the catalog.
std::expected<ObjectId, OutlineError> resolve_insert_parent(CosDocument& doc, const BookmarkPath& path) {
  if (!path.empty()) {
    const auto located = resolve_bookmark_path(doc, path);
    if (!located) return std::unexpected(located.error());
    return located->item;
  }
  if (const auto root = find_outline_root(doc)) return *root;
  CosDictionary outlines;
  outlines.set("Type", detail::name("Outlines"));
  const ObjectId created = detail::add_object(doc, std::move(outlines));
  const auto catalog_id = doc.trailer().get_reference("Root");
  if (!catalog_id) return std::unexpected(OutlineError::from_organize(OrganizeError::no_page_tree()));
  auto catalog = detail::fetch_dictionary(doc, *catalog_id);
  if (!catalog) return std::unexpected(OutlineError::not_dictionary(*catalog_id));
  catalog->set("Outlines", detail::ref(created));
  (void)detail::store_dictionary(doc, *catalog_id, std::move(*catalog));
  return created;
}

// Builds [page /XYZ null null null], where the nulls tell a viewer to keep its current left, top
// and zoom. The index is turned into the page's object id, so the destination does not depend on
// the page's later position.
std::expected<CosObject, OutlineError> make_page_destination(const CosDocument& doc, std::uint64_t page) {
  const auto pages = collect_page_nodes(doc);
  if (!pages) return std::unexpected(OutlineError::from_organize(pages.error()));
  if (page >= pages->size())
    return std::unexpected(OutlineError::from_organize(OrganizeError::page_out_of_range(page)));
  return CosObject(CosArray{CosObject((*pages)[page].id), detail::name("XYZ"), CosObject(), CosObject(), CosObject()});
}

// Numbers compare by value across kinds, so integer 1 equals real 1.0, also inside containers.
// Dictionary entries must match in order too; a mere reordering counts as a change.
bool values_equal(const CosObject& a, const CosObject& b) {
  if (a.kind() != b.kind()) {
    const auto x = a.as_number();
    const auto y = b.as_number();
    return x && y && *x == *y;
  }
  if (a.kind() == cos::CosKind::Array) {
    const CosArray& x = *a.as_array();
    const CosArray& y = *b.as_array();
    return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), values_equal);
  }
  if (a.kind() == cos::CosKind::Dictionary) {
    const auto& x = a.as_dictionary()->entries();
    const auto& y = b.as_dictionary()->entries();
    return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](const auto& p, const auto& q) {
             return p.key == q.key && values_equal(p.value, q.value);
           });
  }
  if (a.kind() == cos::CosKind::Real) return *a.as_real() == *b.as_real();
  return a == b;
}

// Writes the object only when the entry really changes, so an unchanged outline stays unwritten.
std::expected<void, OutlineError> set_outline_entry(CosDocument& doc, ObjectId id, std::string_view key,
                                                    std::optional<CosObject> value) {
  const auto object = doc.get_object(id.number);
  const CosDictionary* dict = object->dictionary_of();
  const CosObject* current = dict != nullptr ? dict->get(key) : nullptr;
  // Both no-change tests come before the dictionary check, so removing an entry from an object
  // that is not a dictionary succeeds without a write.
  if (current == nullptr && !value) return {};
  if (current != nullptr && value && values_equal(*current, *value)) return {};
  if (dict == nullptr) return std::unexpected(OutlineError::not_dictionary(id));
  CosDictionary copy = *dict;
  if (value) {
    copy.set(std::string(key), std::move(*value));
  } else {
    copy.remove(key);
  }
  (void)detail::store_dictionary(doc, id, std::move(copy));
  return {};
}

// Returning an optional lets the conditional expressions below pair a reference with std::nullopt.
std::optional<CosObject> optional_ref(ObjectId id) {
  return CosObject(id);
}

// Takes the vector as the complete new child list, in order. The ends of the chain lose their Prev
// or Next, and an empty list removes First and Last from the parent. An item left out of the
// vector keeps its own old links, and Count is left to recount_outline.
std::expected<void, OutlineError> relink_outline_children(CosDocument& doc, ObjectId parent,
                                                          const std::vector<ObjectId>& children) {
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (auto r = set_outline_entry(doc, children[i], "Parent", optional_ref(parent)); !r) return r;
    auto prev = i > 0 ? optional_ref(children[i - 1]) : std::nullopt;
    if (auto r = set_outline_entry(doc, children[i], "Prev", std::move(prev)); !r) return r;
    auto next = i + 1 < children.size() ? optional_ref(children[i + 1]) : std::nullopt;
    if (auto r = set_outline_entry(doc, children[i], "Next", std::move(next)); !r) return r;
  }
  auto first = children.empty() ? std::nullopt : optional_ref(children.front());
  auto last = children.empty() ? std::nullopt : optional_ref(children.back());
  if (auto r = set_outline_entry(doc, parent, "First", std::move(first)); !r) return r;
  return set_outline_entry(doc, parent, "Last", std::move(last));
}

// A missing, zero or negative Count reads as closed, so a leaf does too.
bool is_open(const CosDocument& doc, ObjectId id) {
  const auto object = doc.get_object(id.number);
  const CosDictionary* dict = object->dictionary_of();
  if (dict == nullptr) return false;
  const auto count = dict->get_integer("Count");
  return count && *count >= 1;
}

// Rewrites the Count of the node and of every node below it and gives the node's number of
// visible descendants. Walked with a stack of its own, not by recursion: a degenerate outline may
// nest as deep as it has items.
std::expected<std::int64_t, OutlineError> update_outline_count(CosDocument& doc, ObjectId node, bool is_root,
                                                               IdSet& visited) {
  struct Frame {
    ObjectId node;
    std::vector<ObjectId> children;
    // Moves on only when the child at this index is finished.
    std::size_t next = 0;
    std::int64_t sum = 0;
  };
  std::vector<Frame> stack;
  stack.push_back({node, outline_children(doc, node, visited)});
  std::int64_t finished_total = 0;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next < frame.children.size()) {
      // The push may reallocate the stack and leave frame dangling, so the id is copied first and
      // the loop restarts right after.
      const ObjectId child = frame.children[frame.next];
      stack.push_back({child, outline_children(doc, child, visited)});
      continue;
    }
    // The root counts as open whatever its Count says. Elsewhere the old sign decides and survives
    // the rewrite, and a node without children loses its Count.
    const bool open = (is_root && stack.size() == 1) || is_open(doc, frame.node);
    std::optional<CosObject> count;
    if (!frame.children.empty()) count = CosObject(open ? frame.sum : -frame.sum);
    if (auto r = set_outline_entry(doc, frame.node, "Count", std::move(count)); !r) return std::unexpected(r.error());
    finished_total = frame.sum;
    const ObjectId done = frame.node;
    stack.pop_back();
    if (stack.empty()) break;
    Frame& parent = stack.back();
    // A child adds itself, plus its visible descendants if it is open. With A open over two leaves
    // and B closed over three, A gets 2, B gets -3 and the root gets 3 + 1 = 4.
    parent.sum += is_open(doc, done) ? finished_total + 1 : 1;
    ++parent.next;
  }
  return finished_total;
}

// Call it after relinking. A document without an outline is not an error.
std::expected<void, OutlineError> recount_outline(CosDocument& doc) {
  const auto root = find_outline_root(doc);
  if (!root) return {};
  IdSet visited{*root};
  if (auto counted = update_outline_count(doc, *root, true, visited); !counted) {
    return std::unexpected(counted.error());
  }
  return {};
}

// Starts a fresh visited set, so earlier walks cannot hide items from this one.
std::vector<ObjectId> children_of(const CosDocument& doc, ObjectId parent) {
  IdSet visited{parent};
  return outline_children(doc, parent, visited);
}

// Used only as a test; the title is stored untrimmed.
bool title_is_blank(std::string_view title) {
  return detail::trim_unicode(title).empty();
}

}  // namespace

std::string OutlineError::describe() const {
  switch (kind) {
    case OutlineErrorKind::NoSuchBookmark: return "there is no bookmark at " + path_text(path);
    case OutlineErrorKind::MoveIntoItself: return "a bookmark cannot be moved inside itself";
    case OutlineErrorKind::EmptyTitle: return "the title must not be empty";
    case OutlineErrorKind::Organize: return organize.describe();
    case OutlineErrorKind::Cos: return cos.describe();
  }
  std::unreachable();
}

std::optional<ObjectId> find_outline_root(const CosDocument& doc) {
  const auto root = doc.trailer().get_reference("Root");
  if (!root) return std::nullopt;
  const auto catalog = doc.get_object(root->number);
  const CosDictionary* dict = catalog->dictionary_of();
  if (dict == nullptr) return std::nullopt;
  return dict->get_reference("Outlines");
}

// Follows First, then Next, adding each id to the caller's set. A repeated id or an item that is
// not a dictionary ends the list without an error. Sharing one set between calls, as the recount
// does, keeps an item from being listed under two parents.
std::vector<ObjectId> outline_children(const CosDocument& doc, ObjectId node, IdSet& visited) {
  std::vector<ObjectId> out;
  const auto object = doc.get_object(node.number);
  const CosDictionary* dict = object->dictionary_of();
  if (dict == nullptr) return out;
  std::optional<ObjectId> cursor = dict->get_reference("First");
  while (cursor) {
    if (visited.size() >= kMaxWalk || detail::insert_seen(visited, *cursor)) break;
    const auto item = doc.get_object(cursor->number);
    const CosDictionary* item_dict = item->dictionary_of();
    if (item_dict == nullptr) break;
    out.push_back(*cursor);
    cursor = item_dict->get_reference("Next");
  }
  return out;
}

std::expected<BookmarkPath, OutlineError> add_bookmark(CosDocument& doc, const BookmarkPath& parent,
                                                       std::string_view title, std::uint64_t position,
                                                       std::uint64_t page) {
  // Title and page are checked before resolve_insert_parent can create a root, so a bad argument
  // leaves the document as it was.
  if (title_is_blank(title)) return std::unexpected(OutlineError::empty_title());
  auto destination = make_page_destination(doc, page);
  if (!destination) return std::unexpected(destination.error());
  const auto parent_id = resolve_insert_parent(doc, parent);
  if (!parent_id) return std::unexpected(parent_id.error());
  std::vector<ObjectId> children = children_of(doc, *parent_id);
  CosDictionary item;
  item.set("Title", CosObject(cos::CosString::from_text(title)));
  item.set("Dest", std::move(*destination));
  const ObjectId created = detail::add_object(doc, std::move(item));
  // A position past the end appends: 99 among three children becomes 3.
  const std::size_t at = std::min<std::uint64_t>(position, children.size());
  children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), created);
  if (auto r = relink_outline_children(doc, *parent_id, children); !r) return std::unexpected(r.error());
  // A closed parent is opened by the addition. Only the sign of this 1 matters, since the recount
  // replaces it: a closed parent of two leaves goes from -2 to 3.
  if (!parent.empty() && !is_open(doc, *parent_id)) {
    if (auto r = set_outline_entry(doc, *parent_id, "Count", CosObject(1)); !r) return std::unexpected(r.error());
  }
  if (auto r = recount_outline(doc); !r) return std::unexpected(r.error());
  BookmarkPath result = parent;
  result.push_back(at);
  return result;
}

std::expected<void, OutlineError> rename_bookmark(CosDocument& doc, const BookmarkPath& path, std::string_view title) {
  if (title_is_blank(title)) return std::unexpected(OutlineError::empty_title());
  const auto located = resolve_bookmark_path(doc, path);
  if (!located) return std::unexpected(located.error());
  return set_outline_entry(doc, located->item, "Title", CosObject(cos::CosString::from_text(title)));
}

// Only unlinks: the bookmark's object and its descendants stay in the document.
std::expected<void, OutlineError> delete_bookmark(CosDocument& doc, const BookmarkPath& path) {
  const auto located = resolve_bookmark_path(doc, path);
  if (!located) return std::unexpected(located.error());
  std::vector<ObjectId> children = children_of(doc, located->parent);
  std::erase(children, located->item);
  if (auto r = relink_outline_children(doc, located->parent, children); !r) return r;
  return recount_outline(doc);
}

std::expected<BookmarkPath, OutlineError> move_bookmark(CosDocument& doc, const BookmarkPath& path,
                                                        const BookmarkPath& new_parent, std::uint64_t position) {
  // Refuses a new parent whose path starts with the bookmark's own: {1} cannot go under {1} or {1,
  // 0}. An empty path would mean the root, which cannot move.
  if (path.empty() || (new_parent.size() >= path.size() && std::equal(path.begin(), path.end(), new_parent.begin()))) {
    return std::unexpected(OutlineError::move_into_itself());
  }
  const auto located = resolve_bookmark_path(doc, path);
  if (!located) return std::unexpected(located.error());
  // The bookmark is taken out before position is applied, so position counts the siblings without
  // it: moving A to position 2 within A, B, C gives B, C, A.
  std::vector<ObjectId> old_siblings = children_of(doc, located->parent);
  std::erase(old_siblings, located->item);
  if (auto r = relink_outline_children(doc, located->parent, old_siblings); !r) return std::unexpected(r.error());

  BookmarkPath target = new_parent;
  const std::size_t k = path.size();
  // Removal shifts later siblings down by one, so a new parent at or below one of them needs its
  // index at that level lowered. Moving {0, 2} under {0, 4, 1} makes the target {0, 3, 1}, while
  // {0, 1} and {1, 4} stay as given.
  if (target.size() > k - 1 &&
      std::equal(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(k - 1), target.begin()) &&
      target[k - 1] > path[k - 1]) {
    --target[k - 1];
  }
  const auto parent_id = resolve_insert_parent(doc, target);
  if (!parent_id) {
    // The caller named the parent in the tree as it was before the bookmark was taken out.
    if (parent_id.error().kind == OutlineErrorKind::NoSuchBookmark)
      return std::unexpected(OutlineError::no_such_bookmark(new_parent));
    return std::unexpected(parent_id.error());
  }
  std::vector<ObjectId> children = children_of(doc, *parent_id);
  const std::size_t at = std::min<std::uint64_t>(position, children.size());
  children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), located->item);
  if (auto r = relink_outline_children(doc, *parent_id, children); !r) return std::unexpected(r.error());
  if (auto r = recount_outline(doc); !r) return std::unexpected(r.error());
  // The returned path is valid in the tree after the move, so it can differ from new_parent plus
  // position.
  target.push_back(at);
  return target;
}

std::expected<void, OutlineError> set_bookmark_destination(CosDocument& doc, const BookmarkPath& path,
                                                           std::uint64_t page) {
  auto destination = make_page_destination(doc, page);
  if (!destination) return std::unexpected(destination.error());
  const auto located = resolve_bookmark_path(doc, path);
  if (!located) return std::unexpected(located.error());
  if (auto r = set_outline_entry(doc, located->item, "Dest", std::move(*destination)); !r) return r;
  // An outline item may not hold both Dest and A, so an old action has to go once Dest is set.
  return set_outline_entry(doc, located->item, "A", std::nullopt);
}

}  // namespace quirelet::organize
