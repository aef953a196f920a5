#pragma once
// The plain-text XMP helpers of new documents: a property lookup by substring search, XML
// escaping, and the small metadata packet written for a PDF/X document. Nothing here parses XML.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "quirelet/cos/document.hpp"
#include "quirelet/organize/organize_error.hpp"

namespace quirelet::organize {

// Leaves out control characters (but tab, LF and CR), U+007F..U+009F, U+FFFE and U+FFFF, then
// escapes &, <, > and the quotation mark.
[[nodiscard]] std::string xml_escape_text(std::string_view text);
// Replaces the five predefined entities (&amp; last); numeric references stay.
[[nodiscard]] std::string xml_unescape(std::string_view text);
// Where a qualified property's value stands, still escaped: the attribute's text (either quote)
// or, failing that, the element's whole content. None when the property is missing or its
// attribute or element is not closed.
struct XmpPropertyText {
  std::string_view text;
  bool attribute = false;
};
[[nodiscard]] std::optional<XmpPropertyText> find_xmp_property(std::string_view xmp, std::string_view name);
// The value of a qualified property in attribute form or element form (trimmed), unescaped;
// none when it is missing or empty.
[[nodiscard]] std::optional<std::string> xmp_property(std::string_view xmp, std::string_view name);

// The packet text for the new document: its title, trapping and PDF/X identification.
[[nodiscard]] std::string build_xmp_packet(const cos::CosDocument& doc, const std::optional<std::string>& trapped,
                                           std::string_view pdfx_version,
                                           const std::optional<std::string>& pdfx_conformance);

// Points the catalog's /Metadata at object `number`, generation 0.
[[nodiscard]] std::expected<void, OrganizeError> set_catalog_metadata(cos::CosDocument& doc, cos::ObjectId catalog,
                                                                      std::uint32_t number);

}  // namespace quirelet::organize
