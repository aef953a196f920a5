#include "quirelet/pdf-syntax/page_tree.hpp"

#include <utility>

namespace quirelet::pdf_syntax {
namespace {

// A node whose kids are walked: one typed /Pages, or one of any type (none included) that lists
// kids, as other readers take a /Kids array for a node of the tree whatever /Type says. An
// empty /Kids on a page is a page's stray key, not an empty node.
bool is_pages_node(const SyntaxDict& dict) {
  const std::optional<SyntaxName> type = dict.get_name("Type");
  if (type && *type == std::string_view("Pages")) return true;
  const std::optional<SyntaxArray> kids = dict.get_array("Kids");
  return kids && !kids->iter().at_end();
}

// Whether the next element of a /Kids array is written in place rather than referenced. Such a
// node can be reached only through its parent, so it is never its own ancestor; the identity
// its context carries is that of the object around it, which is on the path already.
bool next_is_direct(SyntaxArrayIter& iter) {
  iter.reader().skip_white_space_and_comments();
  return iter.reader().peek() == std::uint8_t{'<'};
}

// A node's /Count when it is a count at all.
std::optional<std::uint64_t> node_count(const SyntaxDict& node) {
  const std::optional<std::int64_t> count = node.get_i64("Count");
  if (!count || *count < 0) return std::nullopt;
  return static_cast<std::uint64_t>(*count);
}

// The /Count of a Pages kid that is not on the path, when it may stand for the pages the walk
// lists under it: a count, and a /Kids array of at most that many elements. Each element is at
// least one page unless it is an empty node, so a longer array tells of a miscount (or of empty
// nodes, for which the whole walk is taken just as well).
std::optional<std::uint64_t> skipped_node_count(const SyntaxDict& node) {
  const std::optional<std::uint64_t> count = node_count(node);
  const std::optional<SyntaxArray> kids = node.get_array("Kids");
  if (!count || !kids) return std::nullopt;
  std::uint64_t elements = 0;
  SyntaxArrayIter iter = kids->iter();
  while (iter.next_maybe_ref()) {
    if (++elements > *count) return std::nullopt;
  }
  if (!iter.at_end()) return std::nullopt;
  return count;
}

// The id of a node read from its own object; only such nodes can be told apart.
std::optional<SyntaxObjectId> node_id(const SyntaxDict& dict) {
  if (!dict.context().is_document_bound()) return std::nullopt;
  return dict.context().current_id();
}

bool on_path(const SyntaxDict& dict, const PageTreeVisited& visited) {
  const std::optional<SyntaxObjectId> id = node_id(dict);
  return id && visited.path.contains(*id);
}

// Counts one node or page against the walk's bound; false once the bound is passed.
bool within_bound(PageTreeVisited& visited) {
  if (visited.exhausted || ++visited.entries > visited.limit) visited.exhausted = true;
  return !visited.exhausted;
}

// Leaves the node's id on the path while its kids are walked, then takes it off: a node shared
// by two parents is walked under each, one that is its own ancestor is not.
class PathEntry {
 public:
  PathEntry(std::optional<SyntaxObjectId> id, PageTreeVisited& visited) : visited_(visited) {
    if (id && visited.path.insert(*id).second) id_ = id;
  }
  PathEntry(const PathEntry&) = delete;
  PathEntry& operator=(const PathEntry&) = delete;
  ~PathEntry() {
    if (id_) visited_.path.erase(*id_);
  }

 private:
  PageTreeVisited& visited_;
  std::optional<SyntaxObjectId> id_;
};

void inherit(const SyntaxDict& node, PageAttributes& attributes) {
  if (std::optional<SyntaxRect> box = node.get_rect("MediaBox")) attributes.media_box = box;
  if (std::optional<SyntaxRect> box = node.get_rect("CropBox")) attributes.crop_box = box;
  if (std::optional<std::int32_t> rotate = node.get_i32("Rotate")) attributes.rotate = rotate;
}

// The walk of one node; `direct` when it is written inside its parent's /Kids.
bool walk_node(const SyntaxDict& node, bool direct, std::vector<SyntaxPage>& pages, PageAttributes attributes,
               SyntaxResources resources, PageTreeVisited& visited, std::size_t depth) {
  const std::optional<SyntaxObjectId> id = direct ? std::nullopt : node_id(node);
  if (depth > kMaxPageTreeDepth || (id && visited.path.contains(*id)) || !within_bound(visited)) return false;
  const PathEntry entry(id, visited);
  inherit(node, attributes);
  SyntaxContext context = resources.context();
  const SyntaxResources level(node.get_dict("Resources"), std::move(resources), std::move(context));

  const std::optional<SyntaxArray> kids = node.get_array("Kids");
  if (!kids) return false;
  SyntaxArrayIter iter = kids->iter();
  while (!iter.at_end() && !visited.exhausted) {
    const bool direct_kid = next_is_direct(iter);
    const std::size_t before = iter.reader().position();
    const std::optional<SyntaxDict> kid = iter.next_dict();
    if (!kid) {
      // Not a dictionary: a reference is already stepped over, a direct element is stepped over
      // here, unless it cannot even be read as an object.
      if (iter.reader().position() == before && !iter.next_maybe_ref()) break;
      continue;
    }
    if (is_pages_node(*kid)) {
      (void)walk_node(*kid, direct_kid, pages, attributes, level.clone(), visited, depth + 1);
    } else if (within_bound(visited)) {
      if (std::optional<SyntaxPage> page =
              SyntaxPage::build(*kid, attributes, level.clone(), ContentsRequirement::Optional)) {
        pages.push_back(std::move(*page));
      }
    }
  }
  return true;
}

}  // namespace

bool walk_page_tree(const SyntaxDict& node, std::vector<SyntaxPage>& pages, PageAttributes attributes,
                    SyntaxResources resources, PageTreeVisited& visited, std::size_t depth) {
  return walk_node(node, false, pages, std::move(attributes), std::move(resources), visited, depth);
}

std::optional<SyntaxPage> find_counted_page(const SyntaxDict& root, std::uint64_t index, SyntaxResources resources) {
  PageTreeVisited visited;
  PageAttributes attributes;
  std::optional<SyntaxDict> node = root;
  for (std::size_t depth = 0; depth <= kMaxPageTreeDepth; ++depth) {
    if (const std::optional<SyntaxObjectId> id = node_id(*node); id && !visited.path.insert(*id).second) {
      return std::nullopt;
    }
    inherit(*node, attributes);
    SyntaxContext context = resources.context();
    SyntaxResources level(node->get_dict("Resources"), std::move(resources), std::move(context));
    const std::optional<SyntaxArray> kids = node->get_array("Kids");
    const std::optional<std::uint64_t> count = node_count(*node);
    if (!kids || !count || index >= *count) return std::nullopt;
    // Every kid of the node is read, to check that their counts add up to the node's; the one
    // holding the page is kept.
    std::optional<SyntaxDict> chosen;
    bool chosen_is_node = false;
    std::uint64_t before = 0;
    std::uint64_t sum = 0;
    SyntaxArrayIter iter = kids->iter();
    while (std::optional<SyntaxDict> kid = iter.next_dict()) {
      const bool is_node = is_pages_node(*kid);
      std::uint64_t pages = 1;
      if (is_node) {
        // The walk skips a kid that is its own ancestor, whatever its count says.
        if (on_path(*kid, visited)) return std::nullopt;
        const std::optional<std::uint64_t> kid_count = skipped_node_count(*kid);
        if (!kid_count || *kid_count > *count) return std::nullopt;
        pages = *kid_count;
      }
      if (!chosen && index < sum + pages) {
        chosen = std::move(kid);
        chosen_is_node = is_node;
        before = sum;
      }
      sum += pages;
      if (sum > *count) return std::nullopt;
    }
    if (!iter.at_end() || sum != *count || !chosen) return std::nullopt;
    if (!chosen_is_node) {
      return SyntaxPage::build(*chosen, attributes, std::move(level), ContentsRequirement::Optional);
    }
    index -= before;
    node = std::move(chosen);
    resources = std::move(level);
  }
  return std::nullopt;
}

}  // namespace quirelet::pdf_syntax
