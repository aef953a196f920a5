/*
 * Carries document-wide data, namely output intents, the trapping state and the PDF/X
 * identification, from a source document to a target. read_document_level_data gathers it into a
 * value, taking the Info dictionary first and XMP where Info has nothing usable.
 * apply_document_level_data later writes that value out, and needs the same source again because
 * the stored output intents can still refer to objects in it. The write goes in order: output
 * intents, Info entries, then a new XMP packet built from the target.
 */
#include "quirelet/organize/document_level.hpp"

#include "cos_access.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/organize/info.hpp"
#include "quirelet/organize/xmp.hpp"

namespace quirelet::organize {

using cos::CosDictionary;
using cos::CosDocument;
using cos::CosObject;

namespace {

// 64 MiB, passed to decode for output profiles and for the XMP stream alike.
constexpr std::uint64_t kMetadataLimit = 64ULL << 20;

// The match is exact and case-sensitive, so "true" is refused. Text from Info and from XMP both
// passes through here.
bool is_trapping_state(std::string_view text) {
  return text == "True" || text == "False" || text == "Unknown";
}

// Parts that are missing or of the wrong kind stay empty, and an element that is no dictionary
// gives a blank key. The caller still appends it, which keeps the keys at the same positions as
// the array's elements.
OutputIntentKey intent_key(const CosDocument& source, const CosObject& element) {
  OutputIntentKey key;
  const auto resolved = source.resolve(element);
  const CosDictionary* dict = resolved->dictionary_of();
  if (dict == nullptr) return key;
  if (const auto subtype = dict->get_name("S")) key.subtype.assign(subtype->begin(), subtype->end());
  if (const CosObject* condition = dict->get("OutputConditionIdentifier")) {
    const auto value = source.resolve(*condition);
    if (const cos::CosString* string = value->as_string()) key.condition_identifier = string->bytes;
  }
  if (const CosObject* profile = dict->get("DestOutputProfile")) {
    const auto value = source.resolve(*profile);
    if (const cos::CosStream* stream = value->as_stream()) {
      // The decoded bytes make the key independent of how the profile was compressed. If decoding
      // fails, the raw bytes stand in, so the key still reflects the profile.
      auto decoded = stream->decode(kMetadataLimit);
      if (decoded) {
        key.profile = std::move(*decoded);
      } else {
        const auto raw = stream->raw();
        key.profile.assign(raw.begin(), raw.end());
      }
    }
  }
  return key;
}

// Metadata that is absent, is no stream or does not decode gives nothing, and had_metadata is then
// false.
std::optional<std::string> metadata_text(const CosDocument& source, const CosDictionary& catalog) {
  const CosObject* metadata = catalog.get("Metadata");
  if (metadata == nullptr) return std::nullopt;
  const auto value = source.resolve(*metadata);
  const cos::CosStream* stream = value->as_stream();
  if (stream == nullptr) return std::nullopt;
  const auto decoded = stream->decode(kMetadataLimit);
  if (!decoded) return std::nullopt;
  return base::utf8_lossy(*decoded);
}

}  // namespace

// An Info value made up of whitespace counts as missing and falls through to XMP. The Info text is
// returned trimmed, the XMP text as xmp_property gives it.
std::optional<std::string> read_pdfx_text(const CosDocument& source, const std::optional<std::string>& xmp,
                                          std::string_view key, std::string_view property) {
  if (const auto text = read_info_text(source, key)) {
    const std::string_view trimmed = detail::trim_unicode(*text);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  if (xmp) return xmp_property(*xmp, property);
  return std::nullopt;
}

DocumentLevelData read_document_level_data(const CosDocument& source) {
  DocumentLevelData data;
  CosDictionary catalog;
  if (const auto root = source.trailer().get_reference("Root")) {
    // An empty catalog stands in for an unreadable one, so the lookups below find nothing and need
    // no checks of their own.
    catalog = detail::fetch_dictionary(source, *root).value_or(CosDictionary{});
  }
  if (const CosObject* intents = catalog.get("OutputIntents")) {
    data.output_intents = *intents;
    const auto resolved = source.resolve(*intents);
    if (const cos::CosArray* array = resolved->as_array()) {
      for (const CosObject& element : *array) data.output_intent_keys.push_back(intent_key(source, element));
    }
  }
  const auto xmp = metadata_text(source, catalog);
  data.had_metadata = xmp.has_value();
  if (const auto info = detail::resolve_dictionary(source, source.trailer().get("Info"))) {
    if (const CosObject* trapped = info->get("Trapped")) {
      const auto value = source.resolve(*trapped);
      // A view into value, copied into data.trapped before value goes out of scope. An unknown
      // state is dropped, which leaves XMP its turn below.
      std::string_view text;
      if (const auto name = value->name()) text = *name;
      if (const cos::CosString* string = value->as_string()) text = string->view();
      if (is_trapping_state(text)) data.trapped = std::string(text);
    }
  }
  if (!data.trapped && xmp) {
    const auto from_xmp = xmp_property(*xmp, "pdf:Trapped");
    if (from_xmp && is_trapping_state(*from_xmp)) data.trapped = *from_xmp;
  }
  data.pdfx_version = read_pdfx_text(source, xmp, "GTS_PDFXVersion", "pdfxid:GTS_PDFXVersion");
  data.pdfx_conformance = read_pdfx_text(source, xmp, "GTS_PDFXConformance", "pdfxid:GTS_PDFXConformance");
  return data;
}

std::expected<void, OrganizeError> apply_document_level_data(CosDocument& target, const CosDocument& source,
                                                             DocumentLevelData data, IdMap object_map) {
  const auto catalog_id = target.trailer().get_reference("Root");
  if (!catalog_id) return std::unexpected(OrganizeError::no_page_tree());
  if (data.output_intents) {
    CopyContext context(source.clone());
    context.object_map = std::move(object_map);
    CosObject copied = copy_value(context, target, *data.output_intents, std::nullopt);
    // fetch_dictionary hands out a copy, so the new entry takes effect when the dictionary is
    // stored back.
    auto catalog = detail::fetch_dictionary(target, *catalog_id);
    if (!catalog) return std::unexpected(OrganizeError::not_dictionary(*catalog_id));
    catalog->set("OutputIntents", std::move(copied));
    (void)detail::store_dictionary(target, *catalog_id, std::move(*catalog));
  }
  // The PDF/X version gates the rest: a source with a trapping state but no version passes on its
  // output intents and nothing more.
  if (!data.pdfx_version) return {};
  if (auto r = write_info_entry(target, "GTS_PDFXVersion", CosObject(cos::CosString::from_text(*data.pdfx_version)));
      !r) {
    return r;
  }
  if (data.pdfx_conformance) {
    auto r =
        write_info_entry(target, "GTS_PDFXConformance", CosObject(cos::CosString::from_text(*data.pdfx_conformance)));
    if (!r) return r;
  }
  if (data.trapped) {
    if (auto r = write_info_entry(target, "Trapped", detail::name(*data.trapped)); !r) return r;
  }
  if (!data.had_metadata) return {};
  // Built after the Info entries are in place, so the packet is made from a target that already
  // holds them. The version can be dereferenced because of the early return above.
  const std::string packet = build_xmp_packet(target, data.trapped, *data.pdfx_version, data.pdfx_conformance);
  CosDictionary dict;
  dict.set("Type", detail::name("Metadata"));
  dict.set("Subtype", detail::name("XML"));
  // The stream has to be added first, since the catalog is linked to it by its object number.
  const cos::ObjectId stream =
      detail::add_object(target, cos::CosStream::make(std::move(dict), cos::Bytes(packet.begin(), packet.end())));
  return set_catalog_metadata(target, *catalog_id, stream.number);
}

}  // namespace quirelet::organize
