#pragma once
// The small XMP layer of the PDF/A preflight: the packet the conversion writes, single
// properties read back by plain substring search (no XML parser), and the identification a
// document declares about itself. Nothing here changes a document or fails.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/cos/object.hpp"

namespace quirelet::preflight {

struct ConformanceIds {
  // One entry per output-intent dictionary: its OutputConditionIdentifier, or empty text.
  std::vector<std::string> output_intents;
  // Declared PDF/A part and conformance (upper-cased, possibly empty).
  std::optional<std::pair<std::uint8_t, std::string>> pdfa;
  std::optional<std::uint8_t> pdfua;
};

// A copy of the catalog reached through an indirect /Root; empty otherwise.
[[nodiscard]] cos::CosDictionary catalog_dictionary(const cos::CosDocument& doc);
// A non-empty text entry of the document information dictionary.
[[nodiscard]] std::optional<std::string> info_text(const cos::CosDocument& doc, std::string_view key);
// The decoded /Metadata stream of the catalog as UTF-8 (invalid sequences replaced).
[[nodiscard]] std::optional<std::string> read_metadata_xml(const cos::CosDocument& doc);

// &, <, > and the double quote escaped, in that order; everything else unchanged.
[[nodiscard]] std::string xml_escape(std::string_view text);
// The five predefined entities undone, &amp; last; numeric references stay.
[[nodiscard]] std::string xml_unescape(std::string_view text);
// A PDF date as YYYY-MM-DDThh:mm:ss with a zone; nothing for fewer than four leading digits.
[[nodiscard]] std::optional<std::string> pdf_date_to_xmp(std::string_view text);
// One property in attribute form (either quote) or element form, by exact substring search.
[[nodiscard]] std::optional<std::string> xmp_property(std::string_view packet, std::string_view name);
// The packet identifying the file as PDF/A-`part`b with the information dictionary's properties.
[[nodiscard]] std::string format_xmp_packet(const cos::CosDocument& doc, unsigned part);
// An unsigned 8-bit decimal: optional "+", digits only, at most 255.
[[nodiscard]] std::optional<std::uint8_t> parse_small_number(std::string_view text);

[[nodiscard]] ConformanceIds read_conformance_ids(const cos::CosDocument& doc);

}  // namespace quirelet::preflight
