// The XFDF document of an open document: its comments, then its field values as a tree of
// nested field elements.
#include <algorithm>

#include "comments.hpp"
#include "quirelet/forms/collect_fields.hpp"
#include "quirelet/xfdf/text_encoding.hpp"
#include "quirelet/xfdf/writers.hpp"
#include "xfdf_namespaces.hpp"

namespace quirelet::xfdf {
namespace {

// Writes the XFDF text in a fixed order: header, comments if wanted, fields if wanted, then the
// name of the source document. Field names arrive as dotted paths, so add_field first sorts them
// into a tree of FieldNameNode, and write_xfdf_field then prints that tree recursively.
struct FieldNameNode {
  std::string name;
  std::vector<std::string> values;
  std::vector<FieldNameNode> children;
};

// Walks the name component by component and creates the missing nodes, so "p.q" and "p.r" share
// one node p. The values go to the last node, and a repeated full name replaces the earlier ones.
void add_field(std::vector<FieldNameNode>& roots, std::string_view full_name, std::vector<std::string> values) {
  std::vector<FieldNameNode>* level = &roots;
  FieldNameNode* node = nullptr;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = std::min(full_name.find('.', start), full_name.size());
    const std::string_view component = full_name.substr(start, dot - start);
    auto found = std::ranges::find(*level, component, &FieldNameNode::name);
    if (found == level->end()) {
      level->push_back({std::string(component), {}, {}});
      found = level->end() - 1;
    }
    node = &*found;
    // From here on, new nodes go into this child vector, so the vector holding node does not grow
    // and the pointer stays valid.
    level = &node->children;
    if (dot == full_name.size()) break;
    start = dot + 1;
  }
  node->values = std::move(values);
}

void write_xfdf_field(const FieldNameNode& node, std::string& out) {
  out += "<field name=\"" + xml_escape(node.name) + "\">";
  for (const std::string& value : node.values) out += "<value>" + xml_escape(value) + "</value>";
  for (const FieldNameNode& child : node.children) write_xfdf_field(child, out);
  out += "</field>\n";
}

}  // namespace

std::vector<std::uint8_t> XfdfExport(const cos::CosDocument& document, bool include_comments, bool include_fields,
                                     std::string_view document_name) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xfdf xmlns=\"";
  out += kXfdfNamespace;
  out += "\" xml:space=\"preserve\">\n";
  if (include_comments) {
    out += "<annots>\n";
    write_xfdf_annotations(document, out);
    out += "</annots>\n";
  }
  if (include_fields) {
    std::vector<FieldNameNode> roots;
    for (const forms::FormField& field : forms::collect_fields(document)) {
      // Push buttons and signatures are left out, as they carry no value to exchange.
      if (field.kind == forms::FieldKind::PushButton || field.kind == forms::FieldKind::Signature) continue;
      const bool button = field.kind == forms::FieldKind::CheckBox || field.kind == forms::FieldKind::Radio;
      // A check box or radio field without a value is written as Off, not as a field with no value
      // element.
      add_field(roots, field.name, button && field.values.empty() ? std::vector<std::string>{"Off"} : field.values);
    }
    out += "<fields>\n";
    for (const FieldNameNode& node : roots) write_xfdf_field(node, out);
    out += "</fields>\n";
  }
  out += "<f href=\"" + xml_escape(document_name) + "\"/>\n</xfdf>\n";
  return {out.begin(), out.end()};
}

}  // namespace quirelet::xfdf
