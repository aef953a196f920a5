// Extraction of one attachment listed by an inspection: the file is read again with the
// tolerant reader and the attachment found through where the inspection saw it.
#include "crash_text.hpp"
#include "inspection_collect.hpp"
#include "quirelet/pdf-reader/crypt_context.hpp"
#include "quirelet/pdf-reader/load.hpp"
#include "quirelet/pdf-reader/stream_filters.hpp"
#include "quirelet/render/inspection.hpp"
#include "structure_source.hpp"

namespace quirelet::render {
namespace {

// Undoes what the inspection recorded: an AttachmentSummary holds no file data, only an origin,
// and this code walks from that origin back to the file specification and then to its bytes.
// extract loads the document, picks annotation_file_spec or embedded_file_spec by the kind of
// origin, and hands the result to embedded_bytes, which follows /EF to the stream. Each step
// reports failure as text in a std::expected. The specification is a plain pointer, so it is used
// up before extract returns and its document goes.
constexpr std::size_t kInspectionDecodeLimit = std::size_t{256} << 20;
// Bounds the decoded size of the one stream asked for, 1 << 30 = 1,073,741,824 bytes, apart from
// the 268,435,456 that extract passes to the loader.
constexpr std::size_t kAttachmentDecodeLimit = std::size_t{1} << 30;

using Found = std::expected<const TolerantObject*, std::string>;

// Takes the origin's two positions back to an annotation. With page_index 2 and annot_index 5 it
// finds the page object mapped to 2, then takes the sixth entry of its /Annots. The /FS value
// comes back unresolved, since embedded_bytes resolves it.
Found annotation_file_spec(const InspectionContext& context, const AnnotationOrigin& origin) {
  const StructureSource& source = *context.source;
  std::optional<ObjectId> page_id;
  // The map runs from page object to index, so the reverse search has to scan it.
  for (const auto& [id, index] : context.page_index) {
    if (index == origin.page_index) page_id = id;
  }
  if (!page_id) return std::unexpected("page not found");
  const auto page = source.as_dictionary(*page_id);
  if (!page) return std::unexpected(page.error().describe());
  const auto annots_entry = (*page)->get("Annots");
  if (!annots_entry) return std::unexpected(annots_entry.error().describe());
  const TolerantObject& annots_value = resolve_or_raw(source, **annots_entry);
  const auto annots = annots_value.as_array();
  if (!annots) return std::unexpected(annots.error().describe());
  // annot_index comes from the caller's summary, not from this document, so it is checked before
  // it indexes the array.
  if (origin.annot_index >= (*annots)->size()) return std::unexpected("annotation not found");
  const TolerantDictionary* annotation = resolve_dictionary(source, (**annots)[origin.annot_index]);
  const TolerantObject* file = annotation != nullptr ? lookup(*annotation, "FS") : nullptr;
  if (file == nullptr) return std::unexpected("annotation has no file");
  return file;
}

Found embedded_file_spec(const InspectionContext& context, const EmbeddedFileOrigin& origin) {
  const StructureSource& source = *context.source;
  const auto catalog = source.catalog();
  if (!catalog) return std::unexpected("no /Names");
  const TolerantObject* names_entry = lookup(**catalog, "Names");
  const TolerantDictionary* names = names_entry != nullptr ? resolve_dictionary(source, *names_entry) : nullptr;
  if (names == nullptr) return std::unexpected("no /Names");
  const TolerantObject* files_entry = lookup(*names, "EmbeddedFiles");
  const TolerantDictionary* files = files_entry != nullptr ? resolve_dictionary(source, *files_entry) : nullptr;
  if (files == nullptr) return std::unexpected("no /EmbeddedFiles");
  NodeSet visited;
  // The returned vector holds only pointers, so the value returned from inside the loop does not
  // depend on that temporary.
  for (const auto& [key, value] : collect_raw_name_entries(context, *files, visited, 0)) {
    std::span<const std::uint8_t> bytes;
    if (const auto* string = std::get_if<pdf_reader::TolerantString>(&key->value())) bytes = string->bytes;
    if (const auto* name = std::get_if<pdf_reader::TolerantName>(&key->value())) bytes = name->bytes;
    // Compares raw key bytes, the form collect_embedded_files stored, and the first equal key
    // wins. A key that is neither String nor Name has empty bytes on both sides.
    if (std::ranges::equal(bytes, origin.key_bytes)) return value;
  }
  return std::unexpected("attachment not found");
}

// Returns a vector of its own, as the document holding the stream ends with extract. A
// specification that is not a dictionary, such as a bare path string, is an error here.
std::expected<std::vector<std::uint8_t>, std::string> embedded_bytes(const StructureSource& source,
                                                                     const TolerantObject& specification) {
  const TolerantDictionary* spec = resolve_dictionary(source, specification);
  if (spec == nullptr) return std::unexpected("bad file specification");
  const TolerantObject* ef_entry = lookup(*spec, "EF");
  const TolerantDictionary* ef = ef_entry != nullptr ? resolve_dictionary(source, *ef_entry) : nullptr;
  if (ef == nullptr) return std::unexpected("the file is not embedded (external reference)");
  const TolerantObject* file = lookup(*ef, "UF");
  // /F is tried only when /UF is absent; a /UF that is present but is no stream ends in an error.
  if (file == nullptr) file = lookup(*ef, "F");
  if (file == nullptr) return std::unexpected("no embedded stream");
  const auto stream = resolve_or_raw(source, *file).as_stream();
  if (!stream) return std::unexpected(stream.error().describe());
  // Without a /Filter the stored content is already the file, so no decoding and no decode limit
  // apply.
  if (!(*stream)->dictionary.has("Filter")) return (*stream)->content;
  auto decoded = pdf_reader::decompress_stream(**stream, kAttachmentDecodeLimit);
  if (!decoded) return std::unexpected(decoded.error().describe());
  return std::move(*decoded);
}

std::expected<std::vector<std::uint8_t>, std::string> extract(std::span<const std::uint8_t> bytes,
                                                              std::optional<std::span<const std::uint8_t>> password,
                                                              const AttachmentSummary& attachment) {
  pdf_reader::TolerantLoadOptions options;
  options.decode_limit = kInspectionDecodeLimit;
  // The password is copied into a string the options own. A given password of zero length still
  // sets the option; only an absent one leaves it alone.
  if (password) options.password = std::string(password->begin(), password->end());
  auto document = pdf_reader::load_tolerant_document(bytes, std::move(options));
  if (!document) return std::unexpected(document.error().describe());
  // A document that encrypts only its attachments opens without their password, which reading
  // one of them needs.
  if (document->encryption_state && document->encryption_state->embedded_files_locked)
    return std::unexpected(std::string(kAttachmentLocked));
  const TolerantSource source(*document);
  const InspectionContext context = build_inspection_context(source);
  const Found specification = std::visit(
      [&](const auto& origin) -> Found {
        if constexpr (std::is_same_v<std::decay_t<decltype(origin)>, AnnotationOrigin>) {
          return annotation_file_spec(context, origin);
        } else {
          return embedded_file_spec(context, origin);
        }
      },
      attachment.origin);
  if (!specification) return std::unexpected(specification.error());
  return embedded_bytes(source, **specification);
}

}  // namespace

// Turns any C++ exception thrown during the extraction, running out of memory included, into an
// error text, so callers have one failure path to handle.
std::expected<std::vector<std::uint8_t>, std::string> extract_attachment(
    std::span<const std::uint8_t> bytes, std::optional<std::span<const std::uint8_t>> password,
    const AttachmentSummary& attachment) {
  try {
    return extract(bytes, password, attachment);
  } catch (...) {
    return std::unexpected("reading the attachment crashed: " + panic_message());
  }
}

}  // namespace quirelet::render
