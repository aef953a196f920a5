// Reading the datasets packet into an owned data tree.
#include "quirelet/xfa/data.hpp"
#include "quirelet/xfa/xml.hpp"

namespace quirelet::xfa {

namespace {

// Bounds the recursion. An element at this depth is read as a leaf even if it has children.
constexpr std::size_t kMaxDataDepth = 64;

// The text of one child as the value of a leaf takes it.
void append_child_text(pugi::xml_node child, std::string& out) {
  // Comment text counts as part of a leaf's value.
  if (detail::is_text(child) || child.type() == pugi::node_comment) {
    out += child.value();
  } else if (child.type() == pugi::node_element) {
    // Reached only at the depth limit, because elsewhere an element child makes its parent a
    // branch. Only the leading text of that child is taken.
    const pugi::xml_node first = child.first_child();
    if (first && detail::is_text(first)) out += first.value();
  }
}

XfaDataNode convert_data_element(pugi::xml_node element, std::size_t depth) {
  XfaDataNode node;
  node.name = std::string(detail::local_name(element));
  if (depth < kMaxDataDepth)
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_element) node.children.push_back(convert_data_element(c, depth + 1));
  // Only leaves carry a value; text that stands beside child elements is not kept.
  if (node.children.empty())
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) append_child_text(c, node.value);
  return node;
}

}  // namespace

std::optional<XfaDataTree> parse_xfa_datasets(std::string_view xml) {
  auto document = detail::XmlDocument::parse(xml, kMaxDatasetsXmlNodes);
  if (!document) return std::nullopt;
  const pugi::xml_node top = document->document();
  for (pugi::xml_node n = top.first_child(); n; n = detail::next_in_document_order(n, top)) {
    if (n.type() != pugi::node_element || detail::local_name(n) != "datasets") continue;
    const pugi::xml_node data = detail::child_element(n, "data");
    // The first datasets element by local name decides, so without a data child the search ends
    // and no later one is tried.
    if (!data) return std::nullopt;
    return convert_data_element(data, 0);
  }
  return std::nullopt;
}

// Null means no such node, while a node without text gives an empty string. The pointer refers to
// the node's own value and is good only as long as that node.
const std::string* data_value_at(const XfaDataTree& tree, const std::vector<SomPathStep>& steps) {
  const XfaDataNode* node = resolve_data_path(tree, steps);
  return node ? &node->value : nullptr;
}

}  // namespace quirelet::xfa
