// SOM texts to nodes of the run's node array.
#include <charconv>
#include <unordered_set>

#include "quirelet/base/utf.hpp"
#include "quirelet/js/xfa_host.hpp"

namespace quirelet::js {
namespace {

constexpr std::size_t kMaxSomSteps = 64;
constexpr std::size_t kMaxAncestorSearch = 64;
constexpr std::size_t kMaxDescendantDepth = 64;

// First applies to a step with no index, Position to a number, All to "*", and Nothing to an index
// that cannot be read.
enum class Selection : std::uint8_t { First, All, Position, Nothing };

struct StepIndex {
  Selection selection = Selection::First;
  std::uint64_t position = 0;
};

// One leading plus is dropped, so "+2" reads as 2. Empty text, "-1", "2x" and numbers too large
// for 64 bits all select nothing rather than falling back to the first match.
StepIndex read_index(std::string_view text) {
  if (text == "*") return {Selection::All, 0};
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  std::uint64_t position = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), position);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return {Selection::Nothing, 0};
  return {Selection::Position, position};
}

// The anchor at the start of the text and the length it takes.
std::optional<std::pair<XfaNodeIndex, std::size_t>> anchor_of(std::string_view text, XfaNodeIndex start) {
  struct Anchor {
    std::string_view word;
    // True leads to the synthetic root, false to the node the search started from.
    bool root;
  };
  constexpr Anchor kAnchors[] = {
      {"$form", true},      {"xfa.form", true}, {"$record", true}, {"xfa.datasets.data", true},
      {"xfa.record", true}, {"$", false},       {"this", false}};
  for (const Anchor& anchor : kAnchors) {
    if (!text.starts_with(anchor.word)) continue;
    const std::string_view rest = text.substr(anchor.word.size());
    // The word must end at a dot, a bracket or the end of the text. Otherwise "$" would claim
    // "$form" and "this" would claim a field named "thisOne".
    if (!rest.empty() && rest.front() != '.' && rest.front() != '[') continue;
    return std::pair{anchor.root ? XfaNodeIndex{0} : start, anchor.word.size()};
  }
  return std::nullopt;
}

// A position counts from 0 within the given matches, and one past the end gives an empty result.
std::vector<XfaNodeIndex> select(std::vector<XfaNodeIndex> matches, const StepIndex& index) {
  switch (index.selection) {
    case Selection::First:
      if (matches.size() > 1) matches.resize(1);
      return matches;
    case Selection::All: return matches;
    case Selection::Position:
      if (index.position < matches.size()) return {matches[index.position]};
      return {};
    case Selection::Nothing: return {};
  }
  return {};
}

}  // namespace

// Finds nodes at any depth in document order, but does not look inside a match: a node of the same
// name nested in one is not reported.
std::vector<XfaNodeIndex> descendants_named(const XfaScriptHost& host, XfaNodeIndex index, std::string_view name,
                                            std::size_t depth) {
  std::vector<XfaNodeIndex> found;
  if (depth > kMaxDescendantDepth || index >= host.nodes.size()) return found;
  for (const XfaNodeIndex child : host.nodes[index].children) {
    if (!is_live_node(host, child)) continue;
    if (host.nodes[child].name == name) {
      found.push_back(child);
    } else {
      const auto below = descendants_named(host, child, name, depth + 1);
      found.insert(found.end(), below.begin(), below.end());
    }
  }
  return found;
}

// Keeps a set of current nodes and replaces it at each step. For "form1.row[1].a" from the root,
// the first step gives form1, the second its second row, and the third the first a in that row.
// Blank text means the start node itself.
std::vector<XfaNodeIndex> resolve_som(const XfaScriptHost& host, XfaNodeIndex start, std::string_view text) {
  std::string_view rest = base::trim_unicode_white_space(text);
  if (rest.empty()) return {start};
  std::vector<XfaNodeIndex> current{start};
  if (const auto anchor = anchor_of(rest, start)) {
    current = {anchor->first};
    rest.remove_prefix(anchor->second);
  }
  std::size_t steps = 0;
  while (!rest.empty() && steps < kMaxSomSteps) {
    // Tested before the dots are stripped, since afterwards "..a" and ".a" look the same.
    const bool descendant = rest.size() >= 2 && rest.starts_with("..");
    while (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
    const std::size_t name_end = std::min(rest.find_first_of("[."), rest.size());
    const std::string_view name = base::trim_unicode_white_space(rest.substr(0, name_end));
    rest.remove_prefix(name_end);
    StepIndex index;
    if (!rest.empty() && rest.front() == '[') {
      // Without a closing bracket, the rest of the text is taken as the index.
      const std::size_t close = std::min(rest.find(']'), rest.size());
      index = read_index(base::trim_unicode_white_space(rest.substr(1, close - 1)));
      rest.remove_prefix(std::min(close + 1, rest.size()));
    }
    std::vector<XfaNodeIndex> next;
    std::unordered_set<XfaNodeIndex> seen;
    for (const XfaNodeIndex node : current) {
      std::vector<XfaNodeIndex> matches;
      if (name.empty()) {
        // An empty name matches nothing.
      } else if (name == "parent") {
        // "parent" is a keyword of the path and is tried before any child of that name. It skips
        // the selection below, so an index after it has no effect.
        if (node < host.nodes.size() && host.nodes[node].parent) next.push_back(*host.nodes[node].parent);
        continue;
      } else if (descendant) {
        matches = descendants_named(host, node, name, 0);
      } else {
        matches = som_children_named(host.nodes, node, name);
        // Only the first step searches upwards. From a field inside a subform, the name is tried
        // below the field, then below the subform, then below each further ancestor, and the
        // nearest level with a match wins.
        if (matches.empty() && steps == 0) {
          std::optional<XfaNodeIndex> ancestor = node < host.nodes.size() ? host.nodes[node].parent : std::nullopt;
          for (std::size_t tried = 0; ancestor && tried < kMaxAncestorSearch && matches.empty(); ++tried) {
            matches = som_children_named(host.nodes, *ancestor, name);
            ancestor = host.nodes[*ancestor].parent;
          }
        }
      }
      // The index applies to the matches of each current node separately, so "row[*].cell[0]"
      // gives the first cell of every row.
      for (const XfaNodeIndex match : select(std::move(matches), index)) next.push_back(match);
    }
    current.clear();
    // Several nodes can lead to the same one, as two fields do through "parent". Repeats are
    // dropped and first-seen order is kept.
    for (const XfaNodeIndex node : next)
      if (seen.insert(node).second) current.push_back(node);
    ++steps;
    // Once a step matches nothing, later steps cannot bring nodes back.
    if (current.empty()) return {};
  }
  return current;
}

}  // namespace quirelet::js
