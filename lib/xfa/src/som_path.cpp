// SOM paths and the walks, reads and changes of the data tree along them.
#include <algorithm>
#include <span>

#include "quirelet/base/utf.hpp"
#include "quirelet/xfa/data.hpp"
#include "text.hpp"

namespace quirelet::xfa {

namespace {

// Limits an index read from text; the lower kMaxCreatedIndex limits how many nodes a path may
// create.
constexpr std::uint64_t kMaxPathIndex = 100000;
constexpr std::uint64_t kMaxCreatedIndex = 9999;
constexpr std::size_t kMaxJoinedValues = 1000;

// The index-th child named `name`, or none.
template <typename Node>
Node* nth_child(Node& node, std::string_view name, std::uint64_t index) {
  for (auto& child : node.children)
    if (child.name == name) {
      // For children a, b, a and the index 1, the first a lowers the index to 0 and the second a
      // is returned.
      if (index == 0) return &child;
      --index;
    }
  return nullptr;
}

}  // namespace

// Splits at dots and drops blank pieces and those starting with '#' or '$'. "form.#area[0].row[2]"
// gives form with index 0 and row with index 2.
std::vector<SomPathStep> parse_som_path(std::string_view text) {
  std::vector<SomPathStep> steps;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const std::size_t dot = std::min(text.find('.', pos), text.size());
    const std::string_view piece = detail::trim(text.substr(pos, dot - pos));
    // After the last piece this sets pos to one past the size, which ends the loop.
    pos = dot + 1;
    if (piece.empty() || piece.front() == '#' || piece.front() == '$') continue;
    const std::size_t bracket = piece.find('[');
    if (bracket == std::string_view::npos) {
      steps.push_back({std::string(piece), 0});
      continue;
    }
    std::string_view index_text = piece.substr(bracket + 1);
    while (!index_text.empty() && index_text.back() == ']') index_text.remove_suffix(1);
    // An index that does not parse counts as 0 and a very large one is cut to kMaxPathIndex.
    const auto index = detail::parse_unsigned(index_text);
    steps.push_back({std::string(piece.substr(0, bracket)), std::min(index.value_or(0), kMaxPathIndex)});
  }
  return steps;
}

std::vector<SomPathStep> clone_som_path(const std::vector<SomPathStep>& steps) {
  return steps;
}

// An empty list of steps resolves to the root itself; the first step without a match gives null.
const XfaDataNode* resolve_data_path(const XfaDataNode& root, const std::vector<SomPathStep>& steps) {
  const XfaDataNode* node = &root;
  for (const SomPathStep& step : steps) {
    node = nth_child(*node, step.name, step.index);
    if (node == nullptr) return nullptr;
  }
  return node;
}

// A parent that is not in the data gives 0, the same as a parent without such children.
std::uint64_t count_data_instances(const XfaDataNode& data, const std::vector<SomPathStep>& steps,
                                   std::string_view name) {
  const XfaDataNode* node = resolve_data_path(data, steps);
  if (node == nullptr) return 0;
  return static_cast<std::uint64_t>(std::count_if(node->children.begin(), node->children.end(),
                                                  [&](const XfaDataNode& c) { return c.name == name; }));
}

std::optional<std::string> read_data_value(const XfaDataNode& root, const std::vector<SomPathStep>& steps) {
  const XfaDataNode* node = resolve_data_path(root, steps);
  if (node == nullptr) return std::nullopt;
  // all_of is true for an empty list, so without the first test a leaf would count as multi-valued
  // and lose its own text.
  const bool multi_valued =
      !node->children.empty() &&
      std::all_of(node->children.begin(), node->children.end(), [](const XfaDataNode& c) { return c.name == "value"; });
  if (!multi_valued) return node->value;
  std::string joined;
  std::size_t kept = 0;
  for (const XfaDataNode& child : node->children) {
    const std::string_view value = detail::trim(child.value);
    if (value.empty()) continue;
    // Blank values were skipped before this test, so they do not use up the limit.
    if (kept == kMaxJoinedValues) break;
    if (kept++ > 0) joined += '\n';
    joined += value;
  }
  return joined;
}

// Finds the node and creates what is missing on the way. For row[2] where one row exists, two
// empty rows are added. Null means that a step's index is above kMaxCreatedIndex.
XfaDataNode* ensure_data_path(XfaDataNode& root, const std::vector<SomPathStep>& steps) {
  XfaDataNode* node = &root;
  for (const SomPathStep& step : steps) {
    if (step.index > kMaxCreatedIndex) return nullptr;
    const auto count = static_cast<std::uint64_t>(std::count_if(
        node->children.begin(), node->children.end(), [&](const XfaDataNode& c) { return c.name == step.name; }));
    for (std::uint64_t i = count; i <= step.index; ++i) node->children.push_back(XfaDataNode{step.name, {}, {}});
    // The lookup follows the insertions because push_back may move the children and invalidate
    // earlier pointers to them.
    node = nth_child(*node, step.name, step.index);
  }
  return node;
}

void apply_data_change(XfaDataNode& root, const XfaDataChange& change) {
  if (const auto* set = std::get_if<XfaDataChange::SetValue>(&change)) {
    XfaDataNode* node = ensure_data_path(root, set->steps);
    // Only a leaf takes the value; a node with children is left as it is.
    if (node != nullptr && node->children.empty()) node->value = set->value;
  } else if (const auto* instances = std::get_if<XfaDataChange::SetInstances>(&change)) {
    if (instances->count == 0) return;
    std::vector<SomPathStep> steps = instances->steps;
    // A count of 3 asks for index 2, so instances 0 to 2 exist afterwards. Surplus instances are
    // not removed.
    steps.push_back({instances->name, std::min(instances->count - 1, kMaxCreatedIndex)});
    ensure_data_path(root, steps);
  } else if (const auto* remove = std::get_if<XfaDataChange::RemoveNode>(&change)) {
    // The root has no parent to remove it from, and the code below needs a last step.
    if (remove->steps.empty()) return;
    XfaDataNode* parent = &root;
    for (auto step = remove->steps.begin(); parent != nullptr && step + 1 != remove->steps.end(); ++step)
      parent = nth_child(*parent, step->name, step->index);
    if (parent == nullptr) return;
    const SomPathStep& last = remove->steps.back();
    std::uint64_t seen = 0;
    for (auto it = parent->children.begin(); it != parent->children.end(); ++it) {
      if (it->name != last.name) continue;
      if (seen++ == last.index) {
        // Later siblings of the same name move down by one index. The iterator is invalid after
        // erase, so the function returns at once.
        parent->children.erase(it);
        return;
      }
    }
  }
}

}  // namespace quirelet::xfa
