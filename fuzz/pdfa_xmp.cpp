// The XMP reader on arbitrary packets: the bytes become the metadata stream of a one-page
// document, whose identification, properties and PDF/A findings are read. Unescaping must never
// grow a text, and a declared part must be a number the packet spells out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "quirelet/cos/document.hpp"
#include "quirelet/preflight/verify.hpp"
#include "quirelet/preflight/xmp.hpp"

namespace {

using namespace quirelet;

constexpr std::size_t kMaxPacket = 1 << 16;

cos::CosDocument with_metadata(std::string_view packet) {
  cos::CosDocument doc = cos::CosDocument::create();
  const std::uint32_t stream =
      doc.add_object(cos::CosObject(cos::CosStream::make({}, cos::Bytes(packet.begin(), packet.end()))));
  const cos::ObjectId root = *doc.root_id();
  cos::CosObject catalog = *doc.get_object(root.number);
  catalog.as_dictionary()->set("Metadata", cos::CosObject(cos::ObjectId{stream, 0}));
  doc.set_object(root, std::move(catalog));
  return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxPacket) return 0;
  const std::string_view packet(reinterpret_cast<const char*>(data), size);
  for (const std::string_view name : {"pdfaid:part", "pdfaid:conformance", "dc:title", "pdfuaid:part"}) {
    const auto value = preflight::xmp_property(packet, name);
    if (value && value->size() > packet.size()) __builtin_trap();
  }
  if (preflight::xml_unescape(packet).size() > packet.size()) __builtin_trap();
  (void)preflight::pdf_date_to_xmp(packet);
  const cos::CosDocument doc = with_metadata(packet);
  const preflight::ConformanceIds ids = preflight::read_conformance_ids(doc);
  if (ids.pdfa && packet.find("pdfaid:part") == std::string_view::npos) __builtin_trap();
  const preflight::PdfaReport report = preflight::verify_pdfa(doc, size % 2 == 1);
  for (const preflight::PdfaFinding& finding : report)
    if (finding.clause.empty() || finding.message.empty()) __builtin_trap();
  // The packet the conversion writes reads back as what it declares.
  const std::string written = preflight::format_xmp_packet(doc, 2);
  if (preflight::xmp_property(written, "pdfaid:part") != "2") __builtin_trap();
  return 0;
}
