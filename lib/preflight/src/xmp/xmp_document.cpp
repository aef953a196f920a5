// What a document says about itself through its catalog, its information dictionary and its
// XMP packet, and the packet the conversion writes.
#include <array>
#include <cctype>

#include "../cos_reading.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/preflight/xmp.hpp"

namespace quirelet::preflight {
namespace {

// Upper bound of 2^30 bytes (1 GiB) on the decoded metadata stream, handed to the decoder by
// read_metadata_xml.
constexpr std::uint64_t kDecodeLimit = 1ULL << 30;

// One information dictionary entry and its place in the packet. The value found under `key` goes
// between `open` and `close`; `date` picks the conversion by pdf_date_to_xmp in place of plain
// escaping.
struct PacketProperty {
  std::string_view key;
  std::string_view open;
  std::string_view close;
  bool date;
};

// The table order is the order of the properties in the packet. `open` and `close` are pasted in
// as raw markup, so they must nest correctly, and each prefix they use has to be declared in
// kHeader.
constexpr std::array<PacketProperty, 8> kProperties{{
    {"Title", "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">", "</rdf:li></rdf:Alt></dc:title>", false},
    {"Author", "<dc:creator><rdf:Seq><rdf:li>", "</rdf:li></rdf:Seq></dc:creator>", false},
    {"Subject", "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">", "</rdf:li></rdf:Alt></dc:description>",
     false},
    {"Keywords", "<pdf:Keywords>", "</pdf:Keywords>", false},
    {"Producer", "<pdf:Producer>", "</pdf:Producer>", false},
    {"Creator", "<xmp:CreatorTool>", "</xmp:CreatorTool>", false},
    {"CreationDate", "<xmp:CreateDate>", "</xmp:CreateDate>", true},
    {"ModDate", "<xmp:ModifyDate>", "</xmp:ModifyDate>", true},
}};

// Leaves x:xmpmeta, rdf:RDF and rdf:Description open. The properties are appended inside the
// description and kFooter closes all three, so the two constants have to change together.
constexpr std::string_view kHeader =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
    "<rdf:Description rdf:about=\"\"\n"
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
    "xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"\n"
    "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n"
    "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n";
constexpr std::string_view kFooter = "  </rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";

// Changes only the bytes a to z, whatever the locale; bytes of multi-byte UTF-8 characters pass
// through untouched.
std::string upper_ascii(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

}  // namespace

// Returns a clone, so editing the result doesn't change the document, and the result outlives the
// object reference held here. A missing root, or one that isn't a dictionary, gives an empty
// dictionary; callers then simply find no entries.
cos::CosDictionary catalog_dictionary(const cos::CosDocument& doc) {
  const cos::CosObject* root = doc.trailer().get("Root");
  // The root must be a reference: a catalog written directly into the trailer counts as missing.
  if (root == nullptr || root->as_reference() == nullptr) return {};
  const cos::ObjectRef catalog = doc.get_object(root->as_reference()->number);
  const cos::CosDictionary* dict = catalog->dictionary_of();
  return dict != nullptr ? dict->clone() : cos::CosDictionary{};
}

std::optional<std::string> info_text(const cos::CosDocument& doc, std::string_view key) {
  const cos::CosObject* info = doc.trailer().get("Info");
  if (info == nullptr) return std::nullopt;
  // `dict` points into this object, so the reference has to stay in a named local until the text
  // is decoded.
  const cos::ObjectRef info_object = doc.resolve(*info);
  const cos::CosDictionary* dict = info_object->dictionary_of();
  if (dict == nullptr) return std::nullopt;
  const cos::ObjectRef value = detail::resolved_entry(doc, *dict, key);
  const cos::CosString* string = value->as_string();
  if (string == nullptr) return std::nullopt;
  std::string text = cos::decode_text_string(*string);
  // Empty text counts as absent, so format_xmp_packet writes no empty element for it.
  if (text.empty()) return std::nullopt;
  return text;
}

// No metadata stream and a stream that fails to decode both give nullopt; callers can't tell them
// apart.
std::optional<std::string> read_metadata_xml(const cos::CosDocument& doc) {
  const cos::CosDictionary catalog = catalog_dictionary(doc);
  const cos::ObjectRef metadata = detail::resolved_entry(doc, catalog, "Metadata");
  const cos::CosStream* stream = metadata->as_stream();
  if (stream == nullptr) return std::nullopt;
  auto bytes = stream->decode(kDecodeLimit);
  if (!bytes) return std::nullopt;
  return base::utf8_lossy(*bytes);
}

// Builds the packet from the information dictionary alone; an XMP packet already in the document
// is not consulted, so its other properties don't carry over. The conformance is B for every part.
std::string format_xmp_packet(const cos::CosDocument& doc, unsigned part) {
  std::string packet(kHeader);
  packet += "<pdfaid:part>" + std::to_string(part) + "</pdfaid:part>\n";
  packet += "<pdfaid:conformance>B</pdfaid:conformance>\n";
  for (const PacketProperty& property : kProperties) {
    const auto text = info_text(doc, property.key);
    if (!text) continue;
    // A converted date needs no escaping, as it holds only digits, signs, colons, T and Z. A date
    // that can't be converted drops its own property and the rest of the packet is still written.
    const auto value = property.date ? pdf_date_to_xmp(*text) : std::optional<std::string>(xml_escape(*text));
    if (!value) continue;
    packet += "   ";
    packet += property.open;
    packet += *value;
    packet += property.close;
    packet += '\n';
  }
  packet += kFooter;
  return packet;
}

ConformanceIds read_conformance_ids(const cos::CosDocument& doc) {
  ConformanceIds ids;
  if (const auto packet = read_metadata_xml(doc)) {
    const auto part_text = xmp_property(*packet, "pdfaid:part");
    const std::string conformance = xmp_property(*packet, "pdfaid:conformance").value_or("");
    // The part decides whether there is a PDF/A identification at all. Part "2" with conformance
    // "b" gives {2, "B"}; without a conformance the second member is an empty string; a part that
    // isn't a number from 0 to 255 leaves `pdfa` unset.
    if (part_text)
      if (const auto part = parse_small_number(*part_text)) ids.pdfa.emplace(*part, upper_ascii(conformance));
    if (const auto ua = xmp_property(*packet, "pdfuaid:part")) ids.pdfua = parse_small_number(*ua);
  }
  const cos::CosDictionary catalog = catalog_dictionary(doc);
  const cos::ObjectRef intents = detail::resolved_entry(doc, catalog, "OutputIntents");
  if (const cos::CosArray* array = intents->as_array()) {
    for (const cos::CosObject& element : *array) {
      const cos::ObjectRef intent = doc.resolve(element);
      const cos::CosDictionary* dict = intent->dictionary_of();
      // An element that isn't a dictionary adds nothing, while a dictionary without a string
      // identifier adds an empty string below. The list therefore has one entry for each intent
      // dictionary, in array order.
      if (dict == nullptr) continue;
      const cos::ObjectRef id = detail::resolved_entry(doc, *dict, "OutputConditionIdentifier");
      ids.output_intents.push_back(id->as_string() != nullptr ? cos::decode_text_string(*id->as_string())
                                                              : std::string());
    }
  }
  return ids;
}

}  // namespace quirelet::preflight
