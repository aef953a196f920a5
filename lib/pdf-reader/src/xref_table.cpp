// The classic form of a cross-reference section, and the choice between the two forms.
#include <limits>
#include <string>

#include "byte_search.hpp"
#include "load_log.hpp"
#include "quirelet/pdf-reader/parser.hpp"
#include "quirelet/pdf-reader/xref_reader.hpp"

namespace quirelet::pdf_reader {
namespace {

// Reads the cross-reference section found at an offset, trying the classic text table first and
// the stream form after it. The small parsers each take the remaining input and hand back the
// rest, or nothing when the text does not match, so a mismatch simply ends the loop or the attempt
// that called them. Subsections are gathered into one table, then the trailer dictionary is parsed
// and its Size is checked. When the table cannot be read through to its trailer, the same bytes
// are parsed again as an indirect object holding a stream.
std::optional<ByteView> skip_literal(ByteView input, std::string_view literal) noexcept {
  if (!detail::starts_with(input, literal)) return std::nullopt;
  return input.subspan(literal.size());
}

ByteView skip_one_space(ByteView input) noexcept {
  return !input.empty() && input.front() == ' ' ? input.subspan(1) : input;
}

// SP CR, SP LF or CR LF; outside strict mode a lone CR or LF as well.
std::optional<ByteView> skip_entry_end(ByteView input, bool strict) noexcept {
  // The two-byte ends are tried first, so that CR LF is taken whole. Taking CR alone would leave
  // LF at the front of the next entry, which would then fail to parse.
  if (input.size() >= 2) {
    const std::uint8_t a = input[0];
    const std::uint8_t b = input[1];
    if ((a == ' ' && (b == '\r' || b == '\n')) || (a == '\r' && b == '\n')) return input.subspan(2);
  }
  if (!strict && !input.empty() && (input[0] == '\r' || input[0] == '\n')) return input.subspan(1);
  return std::nullopt;
}

std::optional<Parsed<XrefEntryLine>> parse_entry(ByteView input, bool strict) noexcept {
  // "0000000017 00000 n" with a valid line end gives offset 17, generation 0, in use. A subsection
  // header such as "0 6" fails here because no n or f follows its second number, which is how a
  // run of entries ends at the next header.
  const auto offset = parse_u32_digits(input);
  if (!offset) return std::nullopt;
  auto rest = skip_literal(offset->rest, " ");
  if (!rest) return std::nullopt;
  const auto generation = parse_u32_digits(*rest);
  if (!generation) return std::nullopt;
  rest = skip_literal(generation->rest, " ");
  if (!rest || rest->empty() || ((*rest)[0] != 'n' && (*rest)[0] != 'f')) return std::nullopt;
  const bool in_use = (*rest)[0] == 'n';
  rest = skip_entry_end(rest->subspan(1), strict);
  if (!rest) return std::nullopt;
  return Parsed<XrefEntryLine>{{offset->value, generation->value, in_use}, *rest};
}

struct SubsectionHeader {
  // Kept in 64 bits so that an oversized start is still parsed; add_xref_subsection decides which
  // object numbers fit.
  std::uint64_t start = 0;
};

std::optional<Parsed<SubsectionHeader>> parse_subsection_header(ByteView input) noexcept {
  const auto start = parse_u64_digits(input);
  if (!start) return std::nullopt;
  const auto after_space = skip_literal(start->rest, " ");
  if (!after_space) return std::nullopt;
  // The declared count is read for its syntax only: the entries that follow decide.
  const auto count = parse_u32_digits(*after_space);
  if (!count) return std::nullopt;
  const auto rest = parse_eol(skip_one_space(count->rest));
  if (!rest) return std::nullopt;
  return Parsed<SubsectionHeader>{{start->value}, *rest};
}

// The classic form; none when it breaks off anywhere before the trailer is complete.
std::optional<XrefSection> read_classic_section(ByteView input, bool strict) {
  // Returning nothing, here or further down, sends read_xref_section on to the stream form instead
  // of reporting an error.
  auto rest = skip_literal(input, "xref");
  if (!rest) return std::nullopt;
  rest = parse_eol(skip_one_space(*rest));
  if (!rest) return std::nullopt;

  XrefSection section;
  bool any_subsection = false;
  // The loop ends at the first text that is not a header, normally the trailer keyword. Each round
  // goes on from where the entries stopped, whatever count the header declared.
  while (const auto header = parse_subsection_header(*rest)) {
    XrefEntryLines entries = parse_xref_entries(header->rest, strict);
    add_xref_subsection(section.xref, header->value.start, entries.lines);
    rest = entries.rest;
    any_subsection = true;
  }
  // A header without entries, such as "0 0", is enough to count as a subsection.
  if (!any_subsection) return std::nullopt;

  rest = skip_literal(skip_gap(*rest), "trailer");
  if (!rest) return std::nullopt;
  auto trailer = parse_dictionary(skip_gap(*rest), kObjectNestingBudget);
  if (!trailer) return std::nullopt;
  section.trailer = std::move(trailer->value);
  return section;
}

// Runs after the table has been accepted as classic, so a missing or non-integer Size is reported
// as InvalidTrailer and does not cause a second attempt as a stream.
std::expected<XrefSection, TolerantError> finish_classic_section(XrefSection section) {
  const auto size = section.trailer.get("Size");
  if (!size || !(*size)->as_integer())
    return std::unexpected(TolerantError(errors::Parse{ParseErrorKind::InvalidTrailer}));
  section.xref.size = static_cast<std::uint32_t>(*(*size)->as_integer());
  section.xref.kind = TolerantXrefKind::Table;
  return section;
}

}  // namespace

XrefEntryLines parse_xref_entries(ByteView input, bool strict) {
  XrefEntryLines result;
  // The first line that is not an entry stops the loop and becomes rest, from which the caller
  // looks for another header or the trailer.
  while (const auto entry = parse_entry(input, strict)) {
    result.lines.push_back(entry->value);
    input = entry->rest;
  }
  result.rest = input;
  return result;
}

void add_xref_subsection(TolerantXref& table, std::uint64_t start, std::span<const XrefEntryLine> entries) {
  constexpr std::uint64_t kLargestNumber = std::numeric_limits<std::uint32_t>::max();
  std::uint64_t skipped = 0;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const XrefEntryLine& line = entries[k];
    // An entry passed over here still uses up its number, because numbers come from the position
    // k: with start 10, the entry at k = 2 is object 12 whatever happened to the two before it.
    if (line.in_use && line.generation > std::numeric_limits<std::uint16_t>::max()) continue;
    // Compared without adding, so that a start near 2^64 cannot wrap into a small number.
    if (start > kLargestNumber || k > kLargestNumber - start) {
      // With start 4294967295 only k = 0 fits. Free entries beyond the limit are dropped too, but
      // are left out of the warning's count.
      if (line.in_use) ++skipped;
      continue;
    }
    const auto number = static_cast<std::uint32_t>(start + k);
    if (!line.in_use) {
      table.free(number);
      continue;
    }
    table.insert(number, TolerantXrefNormal{line.offset, static_cast<std::uint16_t>(line.generation)});
  }
  if (skipped == 0) return;
  detail::log_lazily(base::LogLevel::Warn, detail::kParserTarget, [&] {
    return "cross-reference subsection starting at " + std::to_string(start) + " has " + std::to_string(skipped) +
           " entr" + (skipped == 1 ? "y" : "ies") + " with an object number beyond u32; skipping";
  });
}

std::expected<XrefSection, TolerantError> read_xref_section(const TolerantReader& reader, std::size_t offset) {
  const std::size_t corrected = correct_xref_offset(reader, offset);
  // subspan must not start beyond the end, so an offset past the file gives empty input.
  const ByteView input = reader.bytes.subspan(std::min(corrected, reader.bytes.size()));
  if (auto classic = read_classic_section(input, reader.options.strict))
    return finish_classic_section(std::move(*classic));

  VisitedSet visited;
  IndirectObjectRequest request;
  request.input = input;
  request.recovery_allowed = false;
  auto object = parse_indirect_object(reader, visited, request);
  // Bytes that do not parse as an object give InvalidTrailer, whereas an object that parses but is
  // not a stream gives InvalidXref below.
  if (!object) return std::unexpected(TolerantError(errors::Parse{ParseErrorKind::InvalidTrailer}));
  auto* stream = std::get_if<TolerantStream>(&object->second.value());
  if (stream == nullptr) return std::unexpected(TolerantError(errors::Parse{ParseErrorKind::InvalidXref}));
  return decode_xref_stream(std::move(*stream), reader.options.decode_limit);
}

}  // namespace quirelet::pdf_reader
