/*
 * Applies data batches to the XFA entry of a document's AcroForm and stores the outcome. The entry
 * is either one stream holding the whole XDP or an array of names and packets, where the datasets
 * packet is edited or added. The packet is decoded, edited as text, encoded again and stored as a
 * stream; then the AcroForm is stored with an entry that points to it. That order matters, because
 * the AcroForm needs the stream's object id. Problems with the data itself become notices, and the
 * document is then left as it was.
 */
#include "quirelet/xfa/datasets_store.hpp"

#include <unordered_set>

#include "cos_access.hpp"
#include "quirelet/base/byte_views.hpp"

namespace quirelet::xfa {

namespace {

using detail::Held;

std::string new_datasets_packet(const std::string& data) {
  return "<xfa:datasets xmlns:xfa=\"" + std::string(kXfaDataNamespace) + "\"><xfa:data>" + data +
         "</xfa:data></xfa:datasets>";
}

// A value that is not a string matches nothing, so packets are passed over when names are
// searched.
bool is_text(const cos::CosObject& value, std::string_view text) {
  const auto decoded = detail::text_of(value);
  return decoded && *decoded == text;
}

// The packet's text edited by the batches, encoded as it came; none when nothing changed.
std::optional<std::vector<std::uint8_t>> edited_packet(const cos::CosDocument& document, const cos::CosObject& packet,
                                                       bool whole_xdp, const std::vector<XfaDataBatch>& batches,
                                                       XfaNotices& notices) {
  const auto decoded = read_datasets_packet(document, packet, notices);
  if (!decoded) return std::nullopt;
  const auto text = write_xfa_data_batches(decoded->text, whole_xdp, batches, notices);
  if (!text) return std::nullopt;
  // Keeps the packet's encoding and byte order mark, so an edit doesn't change how the rest of the
  // text is stored.
  return encode_xfa_text(*text, decoded->encoding, decoded->byte_order_mark);
}

// The array without a datasets packet gets one, made from the first write batch.
std::optional<cos::ObjectId> add_datasets_packet(cos::CosDocument& document, cos::CosArray& elements,
                                                 const std::vector<XfaDataBatch>& batches, XfaNotices& notices) {
  // Removals before the first write are skipped, as there is no data yet to remove from. With no
  // write at all, no packet is added.
  auto first = batches.begin();
  while (first != batches.end() && std::get_if<XfaDataBatch::Write>(&*first) == nullptr) ++first;
  if (first == batches.end()) return std::nullopt;
  std::string text = new_datasets_packet(build_xfa_data_xml(std::get<XfaDataBatch::Write>(*first).entries, notices));
  const std::vector<XfaDataBatch> rest(first + 1, batches.end());
  // The remaining batches run on the new text in order; none means they changed nothing and the
  // text stands as built.
  if (auto edited = write_xfa_data_batches(text, false, rest, notices)) text = std::move(*edited);
  const auto bytes = base::byte_view(text);
  const std::uint32_t number = detail::add_object(document, cos::CosObject(cos::CosStream::new_flate({}, bytes)));
  // The packet has to come before the postamble, which closes the XDP. With template, 5 0 R,
  // postamble, 7 0 R the position is 2; without a postamble it is the end.
  const std::size_t at = find_postamble_index(elements).value_or(elements.size());
  const auto position = elements.begin() + static_cast<std::ptrdiff_t>(at);
  // Name and reference go in together, which keeps the array in pairs.
  elements.insert(position,
                  {cos::CosObject(cos::CosString::from_text("datasets")), cos::CosObject(cos::ObjectId{number, 0})});
  return cos::ObjectId{number, 0};
}

}  // namespace

// Gives none with a notice when the packet is not a stream, can't be decoded within the size limit
// or has an unknown encoding.
std::optional<DecodedXfaText> read_datasets_packet(const cos::CosDocument& document, const cos::CosObject& packet,
                                                   XfaNotices& notices) {
  const Held resolved = detail::resolve(document, &packet);
  const cos::CosStream* stream = resolved->as_stream();
  if (stream == nullptr) {
    notices.push_back("The XFA data packet is not a stream; the field values were not written to it");
    return std::nullopt;
  }
  auto bytes = stream->decode(kMaxXfaPacketBytes);
  if (!bytes) {
    notices.push_back("The XFA data could not be decoded (" + bytes.error().describe() +
                      "); the field values were not written to it");
    return std::nullopt;
  }
  auto decoded = decode_xfa_text(*bytes);
  if (!decoded)
    notices.push_back(
        "The XFA data is neither UTF-8 nor UTF-16; the field values were not written to it, so it stays as it was");
  return decoded;
}

// Overwrites the packet's object only if the caller named that very id, number and generation;
// otherwise the old object stays and a new one is added. The caller must make the XFA entry point
// to the id returned.
cos::ObjectId store_datasets_stream(cos::CosDocument& document, const cos::CosObject& packet,
                                    std::optional<cos::ObjectId> store_option, const std::vector<std::uint8_t>& bytes) {
  cos::CosObject stream(cos::CosStream::new_flate({}, bytes));
  const cos::ObjectId* ref = packet.as_reference();
  if (ref != nullptr && store_option && *store_option == *ref) {
    detail::set_object(document, *ref, std::move(stream));
    return *ref;
  }
  return {detail::add_object(document, std::move(stream)), 0};
}

std::optional<std::size_t> find_datasets_packet(const cos::CosArray& elements) {
  // Names stand at even positions with their packet after them. The bound guarantees that packet,
  // so a lone name at the end is never returned.
  for (std::size_t i = 0; i + 1 < elements.size(); i += 2)
    if (is_text(elements[i], "datasets")) return i;
  return std::nullopt;
}

std::optional<std::size_t> find_postamble_index(const cos::CosArray& elements) {
  for (std::size_t i = 0; i < elements.size(); ++i)
    if (is_text(elements[i], "postamble")) return i;
  return std::nullopt;
}

// Rewrites a catalog that holds its AcroForm directly. The number must belong to an existing
// object; store_xfa_datasets has already fetched it as the catalog.
std::expected<void, cos::CosError> set_catalog_acroform(cos::CosDocument& document, std::uint32_t number,
                                                        std::uint16_t generation, cos::CosDictionary acroform) {
  cos::CosObject catalog = document.get_object(number)->clone();
  cos::CosDictionary* dict = catalog.as_dictionary();
  if (dict == nullptr && catalog.as_stream() != nullptr) dict = &catalog.as_stream()->dict;
  if (dict == nullptr) return std::unexpected(cos::CosError::not_dictionary({number, generation}));
  dict->set("AcroForm", cos::CosObject(std::move(acroform)));
  detail::set_object(document, {number, generation}, std::move(catalog));
  return {};
}

// An empty result means nothing was stored, either because the document has no usable XFA entry or
// because the batches changed nothing. Only a failure to store the catalog is an error.
std::expected<XfaDatasetsWriteResult, XfaError> store_xfa_datasets(cos::CosDocument& document,
                                                                   const std::vector<XfaDataBatch>& batches,
                                                                   std::optional<cos::ObjectId> store_option) {
  XfaDatasetsWriteResult result;
  if (batches.empty()) return result;
  const cos::CosObject* root = document.trailer().get("Root");
  // The catalog may have to be stored again under its own id, so a Root that is not a reference is
  // of no use here.
  if (root == nullptr || root->as_reference() == nullptr) return result;
  const cos::ObjectId catalog_id = *root->as_reference();
  const Held catalog = detail::resolve(document, root);
  if (catalog.dictionary() == nullptr) return result;
  const cos::CosObject* acroform_entry = catalog.dictionary()->get("AcroForm");
  const Held acroform_object = detail::resolve(document, acroform_entry);
  if (acroform_object.dictionary() == nullptr) return result;
  // Edits go to a copy, so the early returns below leave the document's AcroForm untouched.
  cos::CosDictionary acroform = acroform_object.dictionary()->clone();
  const cos::CosObject* xfa_entry = acroform.get("XFA");
  if (xfa_entry == nullptr) return result;
  const Held xfa = detail::resolve(document, xfa_entry);

  if (xfa->as_stream() != nullptr) {
    const cos::CosObject packet = *xfa_entry;
    const auto bytes = edited_packet(document, packet, true, batches, result.notices);
    if (!bytes) return result;
    result.written_object = store_datasets_stream(document, packet, store_option, *bytes);
    acroform.set("XFA", cos::CosObject(*result.written_object));
  } else if (const cos::CosArray* array = xfa->as_array()) {
    cos::CosArray elements = *array;
    if (const auto i = find_datasets_packet(elements)) {
      const cos::CosObject packet = elements[*i + 1];
      const auto bytes = edited_packet(document, packet, false, batches, result.notices);
      if (!bytes) return result;
      result.written_object = store_datasets_stream(document, packet, store_option, *bytes);
      elements[*i + 1] = cos::CosObject(*result.written_object);
    } else {
      result.written_object = add_datasets_packet(document, elements, batches, result.notices);
      if (!result.written_object) return result;
    }
    // The edited array is placed directly in the AcroForm, even if the entry was a reference to an
    // array before.
    acroform.set("XFA", cos::CosObject(std::move(elements)));
  } else {
    return result;
  }

  // The entry can't be null here, since a missing one would have resolved to Null and returned
  // above. An AcroForm with its own object is replaced under the same id; a direct one means
  // storing the catalog again.
  if (const cos::ObjectId* ref = acroform_entry->as_reference()) {
    detail::set_object(document, *ref, cos::CosObject(std::move(acroform)));
  } else if (auto stored =
                 set_catalog_acroform(document, catalog_id.number, catalog_id.generation, std::move(acroform));
             !stored) {
    return std::unexpected(XfaError::Document{std::move(stored.error())});
  }
  return result;
}

}  // namespace quirelet::xfa
