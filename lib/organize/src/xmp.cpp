/*
 * Reads single properties out of XMP text and builds a new packet for PDF/X metadata. Lookup is a
 * plain text search, not an XML parse, and xmp_property turns the raw match into a decoded value.
 * The packet is put together from a fixed header and footer with escaped values between them, and
 * set_catalog_metadata links a metadata object to the catalog.
 */
#include "quirelet/organize/xmp.hpp"

#include <span>

#include "cos_access.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/organize/info.hpp"

namespace quirelet::organize {

namespace {

// Steps past each replacement, so turning & into &amp; doesn't match its own output again. The
// search text must not be empty, as an empty one matches at every position and the loop would not
// end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

// Tab, line feed and carriage return are the only characters below 0x20 that XML 1.0 allows.
bool dropped_from_xml(char32_t c) {
  if (c < 0x20) return c != 0x09 && c != 0x0A && c != 0x0D;
  return (c >= 0x7F && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF;
}

// Leaves the RDF and Description elements open for kFooter to close. Each prefix build_xmp_packet
// writes has to be declared here, or the packet is not well-formed under XML namespaces.
constexpr std::string_view kHeader =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
    "<rdf:Description rdf:about=\"\"\n"
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
    "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"\n"
    "xmlns:pdfxid=\"http://www.npes.org/pdfx/ns/id/\">\n";
constexpr std::string_view kFooter = "  </rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";

}  // namespace

std::string xml_escape_text(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  const std::span<const std::uint8_t> bytes = base::byte_view(text);
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const char32_t c = base::next_code_point(bytes, pos);
    if (!dropped_from_xml(c)) base::append_utf8(kept, c);
  }
  // The ampersand goes first; later it would escape the entities the other lines add, making &lt;
  // into &amp;lt;.
  replace_all(kept, "&", "&amp;");
  replace_all(kept, "<", "&lt;");
  replace_all(kept, ">", "&gt;");
  replace_all(kept, "\"", "&quot;");
  return kept;
}

std::string xml_unescape(std::string_view text) {
  std::string out(text);
  replace_all(out, "&lt;", "<");
  replace_all(out, "&gt;", ">");
  replace_all(out, "&quot;", "\"");
  replace_all(out, "&apos;", "'");
  // The ampersand goes last, so each text is decoded once: &amp;lt; becomes &lt; and not <.
  replace_all(out, "&amp;", "&");
  return out;
}

// Looks for the attribute form with either quote first, then for the element form. The text comes
// back still escaped, along with a flag telling which form matched.
std::optional<XmpPropertyText> find_xmp_property(std::string_view xmp, std::string_view name) {
  for (const char quote : {'"', '\''}) {
    const std::string opening = std::string(name) + "=" + quote;
    const std::size_t at = xmp.find(opening);
    if (at == std::string_view::npos) continue;
    const std::size_t start = at + opening.size();
    const std::size_t end = xmp.find(quote, start);
    // An attribute with no closing quote ends the search; the element form is not tried.
    if (end == std::string_view::npos) return std::nullopt;
    return XmpPropertyText{xmp.substr(start, end - start), true};
  }
  // Only an opening tag with nothing after the name matches, so an element carrying attributes is
  // not found.
  const std::string open_tag = "<" + std::string(name) + ">";
  const std::size_t at = xmp.find(open_tag);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t start = at + open_tag.size();
  const std::size_t end = xmp.find("</" + std::string(name) + ">", start);
  if (end == std::string_view::npos) return std::nullopt;
  return XmpPropertyText{xmp.substr(start, end - start), false};
}

std::optional<std::string> xmp_property(std::string_view xmp, std::string_view name) {
  const auto found = find_xmp_property(xmp, name);
  if (!found) return std::nullopt;
  // Element text is trimmed, as packets are often indented, while attribute text stays exact.
  // Trimming comes before decoding.
  std::string value = xml_unescape(found->attribute ? found->text : detail::trim_unicode(found->text));
  if (value.empty()) return std::nullopt;
  return value;
}

std::string build_xmp_packet(const cos::CosDocument& doc, const std::optional<std::string>& trapped,
                             std::string_view pdfx_version, const std::optional<std::string>& pdfx_conformance) {
  std::string packet(kHeader);
  const auto title = read_info_text(doc, "Title");
  // A title of nothing but whitespace is left out, though any other title is written untrimmed.
  if (title && !detail::trim_unicode(*title).empty()) {
    packet += "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xml_escape_text(*title) +
              "</rdf:li></rdf:Alt></dc:title>\n";
  }
  if (trapped) packet += "   <pdf:Trapped>" + *trapped + "</pdf:Trapped>\n";
  packet += "   <pdfxid:GTS_PDFXVersion>" + xml_escape_text(pdfx_version) + "</pdfxid:GTS_PDFXVersion>\n";
  if (pdfx_conformance) {
    packet +=
        "   <pdfxid:GTS_PDFXConformance>" + xml_escape_text(*pdfx_conformance) + "</pdfxid:GTS_PDFXConformance>\n";
  }
  packet += kFooter;
  return packet;
}

// Replaces any Metadata entry already there. The number must belong to an object of generation 0.
std::expected<void, OrganizeError> set_catalog_metadata(cos::CosDocument& doc, cos::ObjectId catalog,
                                                        std::uint32_t number) {
  auto dict = detail::fetch_dictionary(doc, catalog);
  if (!dict) return std::unexpected(OrganizeError::not_dictionary(catalog));
  dict->set("Metadata", detail::ref({number, 0}));
  (void)detail::store_dictionary(doc, catalog, std::move(*dict));
  return {};
}

}  // namespace quirelet::organize
