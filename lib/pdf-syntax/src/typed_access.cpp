#include "quirelet/pdf-syntax/typed_access.hpp"

#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/object_stream.hpp"
#include "quirelet/pdf-syntax/xref.hpp"
#include "typed_access_internal.hpp"

namespace quirelet::pdf_syntax {
namespace {

// Reads the header, the value and an optional "endobj" at the reader's position with a private
// copy of `context` that carries the header's id (steps shared by every resolve at an offset
// and by the indirect readers). Gives the header's id on success; the position is unspecified
// on failure.
std::optional<SyntaxObjectId> read_indirect_value(SyntaxReader& reader, const SyntaxContext& context,
                                                  const detail::ValueSlot& slot) {
  const std::optional<SyntaxObjectId> header = reader.read_object_header();
  if (!header) return std::nullopt;
  SyntaxContext object_context = context;
  if (object_context.is_document_bound()) {
    if (object_context.record()->resolving_ids.contains(*header)) return std::nullopt;
    SyntaxContextRecord& record = object_context.make_mut();
    record.current_id = *header;
    record.resolving_ids.push_back(*header);
  }
  reader.skip_white_space_and_comments();
  if (!slot.read(slot.state, reader, object_context)) return std::nullopt;
  reader.skip_white_space_and_comments();
  (void)reader.consume("endobj");
  return header;
}

// The working copy of a resolve: the requested id becomes the current one and content-stream
// mode ends, since the object lives in the file, not in a content stream.
SyntaxContext working_copy(const SyntaxContext& context, SyntaxObjectId id) {
  SyntaxContext copy = context;
  SyntaxContextRecord& record = copy.make_mut();
  record.current_id = id;
  record.in_content_stream = false;
  return copy;
}

enum class AtOffset : std::uint8_t { Found, NotFound, MapWrong };

AtOffset resolve_at_offset(const SyntaxXref& xref, std::uint64_t offset, SyntaxObjectId id, SyntaxContext& working,
                           const detail::ValueSlot& slot) {
  if (working.in_object_stream()) working.make_mut().in_object_stream = false;
  const std::span<const std::uint8_t> file = xref.file().span();
  if (offset > file.size()) return AtOffset::MapWrong;
  SyntaxReader reader(file, static_cast<std::size_t>(offset));
  const std::optional<SyntaxObjectId> header = read_indirect_value(reader, working, slot);
  if (header) {
    if (*header == id) return AtOffset::Found;
    slot.clear(slot.state);
    return AtOffset::MapWrong;
  }
  slot.clear(slot.state);
  // Something whole is there: the object exists but is not of the wanted type, or it closed a
  // cycle. Either way the map is right and scanning the file would not help.
  SyntaxReader check(file, static_cast<std::size_t>(offset));
  return check.skip_indirect_object() ? AtOffset::NotFound : AtOffset::MapWrong;
}

bool resolve_once(const SyntaxContext& context, SyntaxObjectId id, const detail::ValueSlot& slot, bool& retry) {
  retry = false;
  const SyntaxXref* xref = context.xref();
  if (xref == nullptr || !xref->map) return false;
  const std::optional<SyntaxXrefMap::Lookup> found = xref->map->lookup(id);
  if (!found) return false;  // a missing id never justifies a repair
  SyntaxContext working = working_copy(context, id);
  if (!found->entry.is_in_file()) {
    return read_object_stream_member(*xref, id, found->entry.stream(), found->entry.index(), working, slot);
  }
  switch (resolve_at_offset(*xref, found->entry.offset(), id, working, slot)) {
    case AtOffset::Found: return true;
    case AtOffset::NotFound: return false;
    case AtOffset::MapWrong: break;
  }
  if (found->repaired) return false;
  SyntaxXref::repair_once(xref);
  retry = true;
  return false;
}

}  // namespace

namespace detail {

bool resolve_erased(const SyntaxContext& context, SyntaxObjectId id, const ValueSlot& slot) {
  bool retry = false;
  if (resolve_once(context, id, slot, retry)) return true;
  // The retry reads the repaired flag again, now set, so it cannot repair a second time.
  if (retry) return resolve_once(context, id, slot, retry);
  return false;
}

bool dict_get_erased(const SyntaxDict& dict, std::span<const std::uint8_t> key, const ValueSlot& slot) {
  if (dict.is_empty()) return false;
  std::optional<SyntaxReader> reader = dict.value_reader(key);
  if (!reader) return false;
  SyntaxReader probe = *reader;
  if (const std::optional<SyntaxObjectId> ref = probe.read_reference()) {
    return resolve_erased(dict.context(), *ref, slot);
  }
  return slot.read(slot.state, *reader, dict.context());
}

bool array_next_erased(SyntaxArrayIter& iter, const ValueSlot& slot) {
  SyntaxReader& reader = iter.reader();
  reader.skip_white_space_and_comments();
  if (reader.at_end()) return false;
  const std::size_t start = reader.position();
  if (const std::optional<SyntaxObjectId> ref = reader.read_reference()) {
    return resolve_erased(iter.context(), *ref, slot);
  }
  reader.set_position(start);
  if (slot.read(slot.state, reader, iter.context())) return true;
  reader.set_position(start);
  return false;
}

}  // namespace detail

namespace {

// An object header followed by a value that `read` produces; the reader stays put on failure.
template <typename Read>
auto read_indirect_as(SyntaxReader& reader, const SyntaxContext& context, Read read) -> std::optional<
    std::pair<SyntaxObjectId, typename std::invoke_result_t<Read, SyntaxReader&, const SyntaxContext&>::value_type>> {
  detail::SlotState<Read> state{&read, std::nullopt};
  const std::size_t start = reader.position();
  const std::optional<SyntaxObjectId> id = read_indirect_value(reader, context, detail::make_slot(state));
  if (!id) {
    reader.set_position(start);
    return std::nullopt;
  }
  return std::pair(*id, std::move(*state.out));
}

}  // namespace

std::optional<std::pair<SyntaxObjectId, SyntaxDict>> SyntaxReader::read_indirect_dict(const SyntaxContext& context) {
  return read_indirect_as(*this, context, [](SyntaxReader& r, const SyntaxContext& c) { return r.read_dict(c); });
}

std::optional<std::pair<SyntaxObjectId, SyntaxStream>> SyntaxReader::read_indirect_stream(
    const SyntaxContext& context) {
  return read_indirect_as(*this, context, [](SyntaxReader& r, const SyntaxContext& c) { return r.read_stream(c); });
}

std::optional<std::span<const std::uint8_t>> SyntaxReader::skip_indirect_object() noexcept {
  const std::size_t start = pos_;
  if (!skip_object_header()) return std::nullopt;
  skip_white_space_and_comments();
  if (!skip_object(false)) {
    pos_ = start;
    return std::nullopt;
  }
  skip_white_space_and_comments();
  (void)consume("endobj");
  return data_.subspan(start, pos_ - start);
}

}  // namespace quirelet::pdf_syntax

namespace quirelet::pdf_syntax {

bool read_object_stream_member(const SyntaxXref& xref, SyntaxObjectId id, std::uint32_t stream, std::uint64_t index,
                               const SyntaxContext& working, const detail::ValueSlot& slot) {
  const SyntaxObjectId stream_id = SyntaxObjectId::from_unsigned(stream, 0);
  if (id == stream_id) return false;  // an object stream cannot hold itself
  const std::optional<SyntaxXrefMap::Lookup> container = xref.map->lookup(stream_id);
  if (!container || !container->entry.is_in_file()) return false;
  const std::optional<SyntaxStream> object_stream = working.resolve_stream(stream_id);
  if (!object_stream) return false;
  const std::optional<std::span<const std::uint8_t>> data = object_stream_data(stream_id, working);
  if (!data) return false;
  const std::optional<std::size_t> offset =
      object_stream_member_offset(stream_id, object_stream->dict, *data, index, working);
  if (!offset) return false;
  std::optional<SyntaxReader> reader = object_stream_member_reader(*data, *offset);
  if (!reader) return false;
  return slot.read(slot.state, *reader, object_stream_member_context(working));
}

}  // namespace quirelet::pdf_syntax
