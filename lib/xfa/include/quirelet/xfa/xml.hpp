#pragma once
// The XML reader behind every XFA packet reader: pugixml builds the tree, and our own scan in
// front of it refuses document type declarations, stops at a node limit before anything is
// built, and records where each element starts and ends in the source so the data writer can
// splice the text. Names are matched by local name; namespaces are resolved from the xmlns
// attributes in scope.
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quirelet::xfa::detail {

// Where an element stands in the source: from its "<" to just past the ">" that ends it.
struct ElementRange {
  std::size_t start = 0;
  std::size_t end = 0;
};

class XmlDocument {
 public:
  // Parses `text` (UTF-8). Fails with a message for a document type declaration, more than
  // `max_nodes` nodes, or text that is not well-formed.
  [[nodiscard]] static std::expected<XmlDocument, std::string> parse(std::string_view text, std::size_t max_nodes);

  [[nodiscard]] pugi::xml_node root_element() const { return document_->document_element(); }
  [[nodiscard]] pugi::xml_node document() const { return *document_; }
  [[nodiscard]] std::string_view source() const noexcept { return source_; }
  // The byte range of an element of this document.
  [[nodiscard]] std::optional<ElementRange> range_of(pugi::xml_node element) const;

 private:
  XmlDocument() = default;

  std::unique_ptr<pugi::xml_document> document_;
  std::string source_;
  std::vector<ElementRange> ranges_;  // in document order of the start tags
  mutable std::unordered_map<const void*, std::size_t> order_;
};

// The element name without its prefix.
[[nodiscard]] std::string_view local_name(pugi::xml_node node) noexcept;
// The namespace URI bound to the element's prefix (or the default namespace), empty when none.
[[nodiscard]] std::string_view namespace_uri(pugi::xml_node element) noexcept;
// The first child element with this local name.
[[nodiscard]] pugi::xml_node child_element(pugi::xml_node element, std::string_view name) noexcept;
// The value of the attribute with this name written without a prefix.
[[nodiscard]] std::optional<std::string_view> xfa_attribute(pugi::xml_node element, std::string_view name) noexcept;
// The node after `node` in document order within the tree of `top`, or an empty node.
[[nodiscard]] pugi::xml_node next_in_document_order(pugi::xml_node node, pugi::xml_node top) noexcept;
// Whether the node holds character data (plain text or CDATA).
[[nodiscard]] bool is_text(pugi::xml_node node) noexcept;

}  // namespace quirelet::xfa::detail
