// `save` and the incremental update: the loaded bytes stay as they are and one update section
// is appended, so signed byte ranges survive.
#include <algorithm>
#include <span>
#include <string_view>

#include "byte_output.hpp"
#include "quirelet/cos/serialize.hpp"
#include "quirelet/cos/writer.hpp"
#include "save_internal.hpp"
#include "write_cipher.hpp"
#include "xref_output.hpp"

namespace quirelet::cos {
namespace {

using output::append;
using output::append_decimal;

// The trailer's /Size as a 32-bit number: an Integer or a finite integral Real (saturated to
// 64 bits) keeps its low 32 bits; anything else counts as absent.
std::optional<std::uint32_t> trailer_size(const CosDictionary& trailer) {
  const auto size = trailer.get_integer("Size");
  if (!size) return std::nullopt;
  return static_cast<std::uint32_t>(*size);
}

bool ends_with_line_break(const SharedBytes& source) {
  return !source.empty() && (source.span().back() == '\n' || source.span().back() == '\r');
}

XrefEntries entries_from_rows(const XrefTableRows& rows) {
  XrefEntries entries;
  for (const auto& [number, row] : rows) {
    if (row.in_use) {
      entries.emplace_hint(entries.end(), number, XrefInFile{row.generation, row.offset});
    } else {
      entries.emplace_hint(entries.end(), number, XrefFree{row.generation});
    }
  }
  return entries;
}

// Whether a cross-reference section ("xref", or the object header of a stream) starts exactly
// at `offset`; readers look there without skipping anything.
bool section_starts_at(std::span<const std::uint8_t> file, std::uint64_t offset) {
  if (offset >= file.size()) return false;
  const auto rest = file.subspan(static_cast<std::size_t>(offset));
  constexpr std::string_view kTable = "xref";
  if (rest.size() >= kTable.size() && std::equal(kTable.begin(), kTable.end(), rest.begin())) return true;
  return rest.front() >= '0' && rest.front() <= '9';
}

// Where an update points back to and where its own offsets count from. A file with bytes
// before its header counts offsets either from the start of the file or from the header; the
// update counts them as the section it points back to does, so that a reader finds the new
// section and the old ones the same way. Only an offset that misses its section in both counts
// is moved onto the section itself (startxref a few bytes early).
struct PreviousSection {
  std::uint64_t prev = 0;
  std::uint64_t origin = 0;
};

PreviousSection previous_section(const CosDocument& document, const XrefSection& newest) {
  const auto file = document.source().span();
  const std::uint64_t stated = newest.offset;
  if (document.header_offset() != 0 && !section_starts_at(file, stated) &&
      section_starts_at(file, stated + document.header_offset())) {
    return {stated, document.header_offset()};
  }
  return {stated + newest.skipped, 0};
}

std::vector<std::uint8_t> save_incremental(const CosDocument& document, const SaveOptions& options) {
  CosDocument copy = document.clone();
  set_info_entry(copy, options);
  drop_missing_page_tree_kids(copy);
  lift_nested_streams_of_changes(copy);
  const WriteCipher cipher(copy);

  // `save` only comes here with at least one section read.
  const XrefSection& newest = copy.sections().back();
  const bool insert_line_feed = !ends_with_line_break(copy.source());
  const std::uint64_t appended_at = copy.source().size() + (insert_line_feed ? 1 : 0);
  const PreviousSection previous = previous_section(copy, newest);
  const std::uint64_t base = appended_at - previous.origin;

  std::vector<std::uint8_t> update;
  XrefTableRows rows;
  for (const auto& [number, change] : copy.changes()) {
    if (change.kind == ObjectChangeKind::Deleted) {
      rows[number] = XrefTableRow{0, change.generation, false};
      continue;
    }
    rows[number] = XrefTableRow{base + update.size(), change.generation, true};
    const CosObject& object = change.object ? *change.object : CosObject();
    write_indirect_object(number, change.generation, cipher.apply(object, number, number, change.generation), update);
  }

  CosDictionary trailer = copy.trailer().clone();
  drop_streams_from_trailer(trailer);
  if (!cipher.active()) ensure_file_id(trailer, options.file_id_seed, copy.source().span());
  // Where the previous section really is: a startxref a few bytes early still loads here, but
  // other readers look exactly at /Prev and would have to reconstruct the file.
  trailer.set("Prev", CosObject(static_cast<std::int64_t>(previous.prev)));
  const std::uint32_t size = std::max(copy.next_number(), trailer_size(trailer).value_or(0));

  if (newest.is_stream) {
    write_xref(update, base, trailer, entries_from_rows(rows), size);
  } else {
    trailer.set("Size", CosObject(static_cast<std::int64_t>(size)));
    const std::uint64_t xref_offset = base + update.size();
    // A table needs at least one subsection to be read as one; an update without changes
    // lists the free entry of object 0, which every table already holds.
    write_xref_table(update, rows, rows.empty());
    append(update, "trailer\n");
    write_dictionary(trailer, update);
    append(update, "\nstartxref\n");
    append_decimal(update, xref_offset);
    append(update, "\n%%EOF\n");
  }

  std::vector<std::uint8_t> file;
  file.reserve(static_cast<std::size_t>(appended_at) + update.size());
  const auto source = copy.source().span();
  file.insert(file.end(), source.begin(), source.end());
  if (insert_line_feed) file.push_back('\n');
  file.insert(file.end(), update.begin(), update.end());
  return file;
}

}  // namespace

std::expected<std::vector<std::uint8_t>, CosError> save(const CosDocument& document, const SaveOptions& options) {
  if (document.decode_limit() < kMaxDocumentDecodeLimit) return std::unexpected(CosError::read_only());
  if (!saves_incrementally(document)) return save_document(document, options);
  if (auto allowed = check_locked_embedded_files(document, false); !allowed) return std::unexpected(allowed.error());
  return save_incremental(document, options);
}

bool saves_incrementally(const CosDocument& document) {
  return !document.sections().empty() && !document.encryption_changed() && !document.content_sanitized();
}

}  // namespace quirelet::cos
