// Reading one object straight from the file while the document is still being built: the
// parser needs it for an indirect stream Length, and for the container of a compressed object.
#include <limits>
#include <string>

#include "load_log.hpp"
#include "quirelet/pdf-reader/object_decryption.hpp"
#include "quirelet/pdf-reader/object_streams.hpp"
#include "quirelet/pdf-reader/parser.hpp"
#include "quirelet/pdf-reader/reader.hpp"

namespace quirelet::pdf_reader {
namespace {

std::expected<TolerantObject, TolerantError> fetch_compressed(const TolerantReader& reader, ObjectId id,
                                                              std::uint32_t container_number, VisitedSet& visited) {
  // An object stream is never itself compressed; following such an entry could only lead
  // round in circles (a container naming itself).
  const auto container_entry = reader.document.xref.entries.find(container_number);
  if (container_entry == reader.document.xref.entries.end() ||
      !std::holds_alternative<TolerantXrefNormal>(container_entry->second))
    return std::unexpected(TolerantError(errors::MissingXrefEntry{}));
  // The container joins the caller's guard rather than starting a fresh one: two object
  // streams whose Lengths name members of each other would otherwise fetch each other
  // without end, each turn with an empty guard.
  auto container = reader.fetch_object(ObjectId{container_number, 0}, visited);
  if (!container) return std::unexpected(container.error());
  const auto stream = container->as_stream();
  if (!stream) return std::unexpected(stream.error());
  std::shared_ptr<const FetchedObjectStream> members = reader.fetched_object_streams->find(container_number);
  if (!members) {
    members = reader.fetched_object_streams->store(container_number,
                                                   parse_object_stream(**stream, reader.options.decode_limit));
  }
  if (!*members) return std::unexpected((*members).error());
  const auto member = (*members)->find(id);
  if (member == (*members)->end()) return std::unexpected(TolerantError(errors::MissingXrefEntry{}));
  return member->second.clone();
}

// Decrypts a fetched object unless it is the encryption dictionary itself, which is stored
// in clear; without a reference in Encrypt there is no dictionary object to tell apart, and
// such files are not decrypted here.
std::expected<void, TolerantError> decrypt_fetched(const TolerantReader& reader, ObjectId id, TolerantObject& object) {
  if (!reader.crypt_context) return {};
  const auto encrypt = reader.document.trailer.get("Encrypt");
  if (!encrypt) return {};
  const auto encrypt_id = (*encrypt)->as_reference();
  if (!encrypt_id || *encrypt_id == id) return {};
  auto decrypted = decrypt_object(*reader.crypt_context, id.number, id.generation, object);
  if (!decrypted) return std::unexpected(TolerantError(errors::Decryption{decrypted.error()}));
  return {};
}

}  // namespace

std::shared_ptr<const FetchedObjectStream> FetchedObjectStreams::find(std::uint32_t container) const {
  const std::scoped_lock guard(lock_);
  const auto found = streams_.find(container);
  return found == streams_.end() ? nullptr : found->second;
}

std::shared_ptr<const FetchedObjectStream> FetchedObjectStreams::store(std::uint32_t container,
                                                                       FetchedObjectStream result) {
  auto made = std::make_shared<const FetchedObjectStream>(std::move(result));
  const std::scoped_lock guard(lock_);
  return streams_.try_emplace(container, std::move(made)).first->second;
}

std::expected<TolerantObject, TolerantError> TolerantReader::fetch_object(ObjectId id, VisitedSet& visited) const {
  if (!visited.empty() && visited.contains(id)) {
    detail::log_lazily(base::LogLevel::Warn, detail::kReaderTarget, [&] {
      return "reference cycle detected resolving object " + std::to_string(id.number) + " " +
             std::to_string(id.generation);
    });
    return std::unexpected(TolerantError(errors::ReferenceCycle{id}));
  }
  // Each Length reference to another stream nests one more parse on this thread's stack, so
  // a long chain is cut off like any other run of references.
  if (visited.size() >= kMaxReferenceHops) return std::unexpected(TolerantError(errors::ReferenceLimit{}));
  visited.insert(id);

  const auto found = document.xref.entries.find(id.number);
  if (found == document.xref.entries.end()) return std::unexpected(TolerantError(errors::MissingXrefEntry{}));
  if (const auto* compressed = std::get_if<TolerantXrefCompressed>(&found->second))
    return fetch_compressed(*this, id, compressed->container, visited);
  const auto& normal = std::get<TolerantXrefNormal>(found->second);
  if (normal.generation != id.generation) return std::unexpected(TolerantError(errors::MissingXrefEntry{}));

  const std::size_t offset = normal.offset;
  const std::size_t end = object_end_bound(object_offsets, offset, document.xref_position, bytes.size());
  if (end < offset) return std::unexpected(TolerantError(errors::InvalidOffset{offset}));

  IndirectObjectRequest request;
  request.input = bytes.subspan(offset);
  request.base_offset = offset;
  request.expected_id = id;
  request.recovery_allowed = true;
  request.object_end_bound = end - offset;
  auto parsed = parse_indirect_object(*this, visited, request);
  if (!parsed) return std::unexpected(parsed.error());
  TolerantObject object = std::move(parsed->second);
  if (auto* stream = std::get_if<TolerantStream>(&object.value()); stream != nullptr && stream->data_position) {
    const std::size_t relative = *stream->data_position;
    stream->data_position = relative > std::numeric_limits<std::size_t>::max() - offset
                                ? std::nullopt
                                : std::optional<std::size_t>(relative + offset);
  }
  auto decrypted = decrypt_fetched(*this, id, object);
  if (!decrypted) return std::unexpected(decrypted.error());
  return object;
}

}  // namespace quirelet::pdf_reader
