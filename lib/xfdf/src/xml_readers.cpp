// Field values from XML: the nested field elements of XFDF and the flat XML field-data file.
#include <limits>

#include "quirelet/xfa/xml.hpp"
#include "quirelet/xfdf/readers.hpp"
#include "xml_fields.hpp"

namespace quirelet::xfdf {
namespace {

using xfa::detail::local_name;

}  // namespace

// Turns XML text into field entries made of a full name and its values. Both readers parse through
// parse_form_xml and then walk the tree: XFDF nests field elements and joins their names with
// dots, while the flat form has one element per field below the root.
FormDataResult<XmlText> parse_form_xml(std::string_view text) {
  auto parsed = xfa::detail::XmlDocument::parse(text, std::numeric_limits<std::uint32_t>::max());
  if (!parsed) return std::unexpected(FormDataError::unreadable(parsed.error()));
  return XmlText{std::move(*parsed)};
}

// Looks at the first child alone: an element that starts with another element gives an empty
// string, even if text follows.
std::string first_text(pugi::xml_node element) {
  const pugi::xml_node first = element.first_child();
  return xfa::detail::is_text(first) ? std::string(first.value()) : std::string();
}

// Passes the joined name down as the prefix, so a field q inside p is reported as "p.q".
void read_xfdf_fields(pugi::xml_node element, const std::string& prefix, std::vector<FieldData>& out, unsigned depth) {
  // The depth only guards the stack against a hostile file; real field trees are far shallower.
  if (depth > kMaxXmlFieldDepth) return;
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element || local_name(child) != "field") continue;
    const auto partial = xfa::detail::xfa_attribute(child, "name");
    // A field without a name is skipped together with the fields nested in it.
    if (!partial) continue;
    const std::string full = prefix.empty() ? std::string(*partial) : prefix + "." + std::string(*partial);
    FieldData entry{full, {}};
    for (pugi::xml_node value = child.first_child(); value; value = value.next_sibling()) {
      if (value.type() == pugi::node_element && local_name(value) == "value") entry.values.push_back(first_text(value));
    }
    // A field with no value element is just a level in the tree and gives no entry, while an empty
    // value element gives an entry with one empty string.
    if (!entry.values.empty()) out.push_back(std::move(entry));
    read_xfdf_fields(child, full, out, depth + 1);
  }
}

pugi::xml_node first_descendant(pugi::xml_node top, std::string_view name) {
  for (pugi::xml_node node = top.first_child(); node; node = xfa::detail::next_in_document_order(node, top)) {
    if (node.type() == pugi::node_element && local_name(node) == name) return node;
  }
  return {};
}

// Each child element of the root gives one entry, even when its text is empty.
FormDataResult<std::vector<FieldData>> read_xml_field_data(std::string_view text) {
  auto xml = parse_form_xml(text);
  if (!xml) return std::unexpected(xml.error());
  std::vector<FieldData> out;
  for (pugi::xml_node child = xml->document.root_element().first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    std::optional<std::string> name;
    for (pugi::xml_attribute a = child.first_attribute(); a; a = a.next_attribute()) {
      const std::string_view attribute = a.name();
      const auto colon = attribute.find(':');
      // The attribute's prefix is ignored, so "xfdf:original" and "original" both supply the field
      // name. The element name is the fallback, since it cannot hold every character a field name
      // may have.
      if ((colon == std::string_view::npos ? attribute : attribute.substr(colon + 1)) == "original") {
        name = a.value();
        break;
      }
    }
    out.push_back({name.value_or(std::string(local_name(child))), {first_text(child)}});
  }
  return out;
}

// Malformed XML and a root other than xfdf both give the not-form-data error here. A document
// without a fields element succeeds with an empty list.
FormDataResult<std::vector<FieldData>> read_xfdf_field_entries(std::string_view text) {
  auto xml = parse_form_xml(text);
  if (!xml) return std::unexpected(FormDataError::not_form_data());
  const pugi::xml_node root = xml->document.root_element();
  if (local_name(root) != "xfdf") return std::unexpected(FormDataError::not_form_data());
  std::vector<FieldData> out;
  if (const pugi::xml_node fields = xfa::detail::child_element(root, "fields")) read_xfdf_fields(fields, "", out, 0);
  return out;
}

}  // namespace quirelet::xfdf
