// Loading a whole document: frame, cross-reference chain (or its rebuild), then the objects.
#include "quirelet/pdf-reader/load.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>

#include "load_log.hpp"
#include "load_steps.hpp"
#include "quirelet/pdf-reader/encrypted_load.hpp"
#include "quirelet/pdf-reader/object_streams.hpp"
#include "quirelet/pdf-reader/recovery.hpp"
#include "quirelet/pdf-reader/xref_reader.hpp"

namespace quirelet::pdf_reader {
namespace {

constexpr std::uint64_t kLargestRecoverableView = std::numeric_limits<std::uint32_t>::max();

// Reads an offset entry of a trailer; none when it is not an Integer.
std::optional<std::int64_t> integer_entry(std::optional<TolerantObject> value) {
  if (!value) return std::nullopt;
  const auto integer = value->as_integer();
  if (!integer) return std::nullopt;
  return *integer;
}

std::expected<XrefSection, TolerantError> read_section_at(const TolerantReader& reader, std::int64_t offset,
                                                          XrefErrorKind out_of_range) {
  if (offset < 0 || static_cast<std::uint64_t>(offset) > reader.bytes.size())
    return std::unexpected(TolerantError(errors::Xref{out_of_range}));
  return read_xref_section(reader, static_cast<std::size_t>(offset));
}

// The newest section and everything its Prev chain adds; older entries never override.
std::expected<XrefSection, TolerantError> read_section_chain(TolerantReader& reader) {
  const auto start = detail::read_startxref(reader.bytes);
  if (!start) return std::unexpected(start.error());
  reader.document.xref_position = correct_xref_offset(reader, *start);
  auto main = read_xref_section(reader, reader.document.xref_position);
  if (!main) return std::unexpected(main.error());

  std::unordered_set<std::int64_t> visited_offsets;
  std::optional<std::int64_t> prev = integer_entry(main->trailer.remove("Prev"));
  while (prev) {
    if (!visited_offsets.insert(*prev).second) break;
    auto older = read_section_at(reader, *prev, XrefErrorKind::PrevStart);
    if (!older) return std::unexpected(older.error());
    // Numbers a newer section frees stay freed, so a deleted object is not revived from older data.
    main->xref.merge_older(older->xref);
    if (const auto stream_offset = integer_entry(main->trailer.remove("XRefStm"))) {
      auto hybrid = read_section_at(reader, *stream_offset, XrefErrorKind::StreamStart);
      if (!hybrid) return std::unexpected(hybrid.error());
      main->xref.merge_hybrid(hybrid->xref);
    }
    prev = integer_entry(older->trailer.remove("Prev"));
  }
  main->trailer.remove("XRefStm");
  return main;
}

// The table's size must describe what it holds; a largest number of 2^32 - 1 leaves no room.
std::expected<void, TolerantError> check_size(TolerantXref& xref) {
  std::uint32_t correct = 1;
  if (!xref.entries.empty()) {
    const std::uint32_t largest = xref.entries.rbegin()->first;
    if (largest == std::numeric_limits<std::uint32_t>::max())
      return std::unexpected(TolerantError(errors::Parse{ParseErrorKind::InvalidXref}));
    correct = largest + 1;
  }
  if (xref.size != correct) {
    detail::log_lazily(base::LogLevel::Warn, detail::kReaderTarget, [&] {
      return "Size entry of trailer dictionary is " + std::to_string(xref.size) + ", correct value is " +
             std::to_string(correct) + ".";
    });
    xref.size = correct;
  }
  return {};
}

// Whether the table can lead to the catalog: the entry of the trailer's Root, when it gives an
// offset, must find that object's header there. A table whose form is whole can still point past
// the end of the file for every object; read as it stands it gives a document without a catalog,
// so without fields, bookmarks or comments, although every object is in the file.
bool leads_to_catalog(const XrefSection& section, ByteView view) {
  const auto root = section.trailer.get("Root");
  if (!root) return true;
  const auto id = (*root)->as_reference();
  if (!id) return true;
  const auto entry = section.xref.entries.find(id->number);
  if (entry == section.xref.entries.end()) return true;
  const auto* normal = std::get_if<TolerantXrefNormal>(&entry->second);
  if (normal == nullptr) return true;
  if (normal->offset >= view.size()) return false;
  const auto header = looks_like_object_header(view.subspan(normal->offset));
  return header && header->number == id->number;
}

std::expected<XrefSection, TolerantError> read_or_recover_xref(TolerantReader& reader) {
  const bool may_recover = !reader.options.strict && reader.bytes.size() <= kLargestRecoverableView;
  auto section = read_section_chain(reader);
  if (section) {
    auto checked = check_size(section->xref);
    if (checked) {
      if (!may_recover || leads_to_catalog(*section, reader.bytes)) return section;
      // A chain that reads but misses the catalog is rebuilt too; when the scan finds nothing
      // better the chain's table stays, as it would have without the check.
      auto recovered = recover_xref(reader.bytes, TolerantError(errors::Parse{ParseErrorKind::InvalidXref}));
      if (!recovered) return section;
      reader.document.xref_position = 0;
      return std::move(*recovered);
    }
    section = std::unexpected(checked.error());
  }
  if (!may_recover) return section;
  auto recovered = recover_xref(reader.bytes, section.error());
  if (!recovered) return section;
  // Recovered offsets are not bounded by any cross-reference data.
  reader.document.xref_position = 0;
  return std::move(*recovered);
}

void install_xref(TolerantReader& reader, XrefSection section) {
  reader.document.max_id = section.xref.size == 0 ? 0 : section.xref.size - 1;
  reader.document.trailer = std::move(section.trailer);
  reader.document.xref = std::move(section.xref);
  reader.object_offsets.clear();
  for (const auto& [number, entry] : reader.document.xref.entries) {
    if (const auto* normal = std::get_if<TolerantXrefNormal>(&entry)) reader.object_offsets.push_back(normal->offset);
  }
  std::ranges::sort(reader.object_offsets);
  const auto duplicates = std::ranges::unique(reader.object_offsets);
  reader.object_offsets.erase(duplicates.begin(), duplicates.end());
}

std::expected<void, TolerantError> load_unencrypted_objects(TolerantReader& reader, const ObjectFilter& object_filter) {
  const std::map<std::uint32_t, std::uint32_t> members = compressed_members(reader.document.xref);
  const std::vector<ObjectLoadItem> items = object_load_items(reader.document.xref);
  ObjectLoadCollectors collectors;
  const ObjectLoadContext context{reader, reader.object_offsets, members, object_filter, false};
  std::vector<LoadedObject> loaded = load_objects(items, context, collectors);

  std::map<ObjectId, TolerantObject> objects;
  for (auto& [id, object] : loaded) objects.insert_or_assign(id, std::move(object));
  reader.document.objects = std::move(objects);
  if (auto error = collectors.take_first_error()) return std::unexpected(std::move(*error));
  // Objects found at their own offsets win over copies from object streams.
  for (auto& [id, object] : collectors.take_stream_members())
    reader.document.objects.try_emplace(id, std::move(object));
  const std::vector<ObjectId> pending = collectors.take_pending_lengths();
  resolve_pending_lengths(reader.document, pending, reader.bytes);
  return {};
}

// A Length that is a whole number, possibly written as a Real or behind references.
std::optional<std::int64_t> resolved_length(const TolerantDocument& document, const TolerantStream& stream) {
  const auto length = stream.dictionary.get_deref("Length", document);
  if (!length) return std::nullopt;
  if (const auto integer = (*length)->as_integer()) return *integer;
  const auto real = (*length)->as_real();
  if (!real || std::trunc(*real) != *real) return std::nullopt;
  constexpr float kLimit = 9223372036854775808.0F;  // 2^63
  if (!(*real >= -kLimit && *real < kLimit)) return std::nullopt;
  return static_cast<std::int64_t>(*real);
}

void resolve_pending_length(TolerantDocument& document, ObjectId id, std::span<const std::uint8_t> file) {
  const auto object = document.get_object(id);
  if (!object) return;
  const auto target = document.dereference(**object);
  if (!target || !target->object->as_stream()) return;
  const auto length = resolved_length(document, **target->object->as_stream());
  if (!length) {
    detail::log_lazily(base::LogLevel::Error, detail::kReaderTarget, [&] {
      return "stream dictionary of '" + std::to_string(id.number) + " " + std::to_string(id.generation) +
             " R' is missing the Length entry";
    });
    return;
  }
  const auto resolved = document.resolve_mut(id);
  if (!resolved) return;
  const auto stream = (*resolved)->as_stream_mut();
  if (!stream || !(*stream)->data_position || *length < 0) return;
  const std::size_t position = *(*stream)->data_position;
  const auto count = static_cast<std::uint64_t>(*length);
  if (position > file.size() || count > file.size() - position) return;
  const auto data = file.subspan(position, static_cast<std::size_t>(count));
  (*stream)->set_content(Bytes(data.begin(), data.end()));
}

}  // namespace

void resolve_pending_lengths(TolerantDocument& document, std::span<const ObjectId> pending,
                             std::span<const std::uint8_t> file) {
  for (const ObjectId id : pending) resolve_pending_length(document, id, file);
}

std::expected<TolerantDocument, TolerantError> load_document_recovering(TolerantReader reader,
                                                                        const ObjectFilter& object_filter) {
  const auto header = detail::read_file_header(reader.bytes, reader.options.strict);
  if (!header) return std::unexpected(header.error());
  reader.bytes = reader.bytes.subspan(header->start);
  if (auto marker = detail::read_binary_marker(reader.bytes)) reader.document.binary_marker = std::move(*marker);

  auto section = read_or_recover_xref(reader);
  if (!section) return std::unexpected(section.error());
  reader.document.version = header->version;
  install_xref(reader, std::move(*section));

  if (reader.document.trailer.has("Encrypt")) {
    auto loaded = load_encrypted_objects(reader);
    if (!loaded) return std::unexpected(loaded.error());
  } else {
    auto loaded = load_unencrypted_objects(reader, object_filter);
    if (!loaded) return std::unexpected(loaded.error());
  }
  if (!reader.document.objects.empty())
    reader.document.max_id = std::max(reader.document.max_id, reader.document.objects.rbegin()->first.number);
  return std::move(reader.document);
}

std::expected<TolerantDocument, TolerantError> load_tolerant_document(std::span<const std::uint8_t> bytes,
                                                                      TolerantLoadOptions options) {
  ObjectFilter object_filter = options.object_filter;
  return load_document_recovering(TolerantReader(bytes, std::move(options)), object_filter);
}

}  // namespace quirelet::pdf_reader
