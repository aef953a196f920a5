#pragma once
// The XML plumbing the XFDF and XML field-data readers share.
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/xfa/xml.hpp"
#include "quirelet/xfdf/records.hpp"

namespace quirelet::xfdf {

inline constexpr unsigned kMaxXmlFieldDepth = 64;

struct XmlText {
  xfa::detail::XmlDocument document;
};

// Parses with document type declarations refused; a failure is Unreadable with the reason.
[[nodiscard]] FormDataResult<XmlText> parse_form_xml(std::string_view text);
// The text of the element's first child node when that is text, else empty.
[[nodiscard]] std::string first_text(pugi::xml_node element);
// Appends the entries of the field elements below `element`, parents before their children.
void read_xfdf_fields(pugi::xml_node element, const std::string& prefix, std::vector<FieldData>& out, unsigned depth);
// The first element below `top` in document order with this local name.
[[nodiscard]] pugi::xml_node first_descendant(pugi::xml_node top, std::string_view name);

}  // namespace quirelet::xfdf
