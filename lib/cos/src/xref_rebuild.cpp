// Rebuilding the cross-reference index of a damaged file from the object headers found by
// scanning it, then finding its trailer or at least its catalog.
#include <limits>

#include "document_internal.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/parser.hpp"

namespace quirelet::cos::detail {
namespace {

struct ScannedHeaders {
  XrefIndex index;
  std::vector<std::uint32_t> found;  // in file order, repeats included
};

bool starts_header_candidate(std::span<const std::uint8_t> file, std::size_t pos) {
  if (file[pos] < '0' || file[pos] > '9') return false;
  if (pos == 0) return true;
  const std::uint8_t before = file[pos - 1];
  return precedes_object_header(before) || before == '>';
}

// The value of a run of digits, saturating, or nothing when the token is empty or holds
// anything else: an absurdly long number still makes a header, just one that is ignored.
std::optional<std::uint64_t> saturating_digits(std::span<const std::uint8_t> token) {
  if (token.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const std::uint8_t b : token) {
    if (b < '0' || b > '9') return std::nullopt;
    value = value > (UINT64_MAX - 9) / 10 ? UINT64_MAX : value * 10 + (b - '0');
  }
  return value;
}

// "N G obj" at `pos`: the end of "obj" and the entry, or nothing.
std::optional<std::size_t> read_header_at(std::span<const std::uint8_t> file, std::size_t pos, ScannedHeaders& scan) {
  CosCursor cursor(file, pos);
  const auto number = saturating_digits(cursor.read_regular());
  cursor.skip_whitespace();
  const auto generation = saturating_digits(cursor.read_regular());
  if (!number || !generation || !cursor.match_keyword("obj")) return std::nullopt;
  if (*number <= std::numeric_limits<std::uint32_t>::max()) {
    const auto object_number = static_cast<std::uint32_t>(*number);
    const auto object_generation = static_cast<std::uint16_t>(*generation > 65'535 ? 0 : *generation);
    // The last header in the file wins, as the newest revision of an updated file comes last.
    scan.index.insert_or_assign(object_number, XrefInFile{object_generation, pos});
    scan.found.push_back(object_number);
  }
  return cursor.position();
}

ScannedHeaders scan_headers(std::span<const std::uint8_t> file) {
  ScannedHeaders scan;
  std::size_t pos = 0;
  while (pos < file.size()) {
    if (starts_header_candidate(file, pos)) {
      if (const auto after = read_header_at(file, pos, scan)) {
        pos = *after;
        continue;
      }
    }
    ++pos;
  }
  return scan;
}

// Object streams found among the headers lend their members to the index, without ever
// displacing an object that has a header of its own.
void add_compressed_members(const CosDocument& document, const std::vector<std::uint32_t>& found, XrefIndex& index) {
  for (const std::uint32_t number : found) {
    const auto loaded = document.load_object(number);
    if (!loaded) continue;
    const CosStream* stream = (*loaded)->as_stream();
    if (stream == nullptr || stream->dict.get_name("Type") != std::optional<std::string_view>("ObjStm")) continue;
    const auto objects = document.object_stream(number);
    if (!objects) continue;
    const auto& members = (*objects)->members;
    for (std::size_t i = 0; i < members.size(); ++i)
      index.try_emplace(members[i].number, XrefCompressed{number, static_cast<std::uint32_t>(i)});
  }
}

bool loads_as_dictionary(const CosDocument& document, std::uint32_t number) {
  const auto loaded = document.load_object(number);
  return loaded && (*loaded)->as_dictionary() != nullptr;
}

// The trailer that comes last in the file among the "trailer" dictionaries and the
// cross-reference stream dictionaries whose /Root leads to a dictionary. Stream dictionaries
// count because a file written with cross-reference streams has no "trailer" keyword at all:
// without them, its rebuild would keep only a bare catalog and lose /Encrypt, /Info and /ID.
std::optional<CosDictionary> find_trailer(const CosDocument& document, const XrefIndex& index) {
  const std::span<const std::uint8_t> file = document.source().span();
  std::optional<CosDictionary> candidate;
  std::uint64_t candidate_at = 0;
  const auto consider = [&](CosDictionary dict, std::uint64_t at) {
    const auto root = dict.get_reference("Root");
    if (!root || !loads_as_dictionary(document, root->number)) return;
    if (candidate && at < candidate_at) return;
    candidate = std::move(dict);
    candidate_at = at;
  };
  constexpr std::string_view kKeyword = "trailer";
  for (auto found = find_bytes(file, kKeyword); found; found = find_bytes(file, kKeyword, *found + 1)) {
    CosCursor cursor(file, *found + kKeyword.size());
    auto parsed = parse_object(cursor, 0);
    if (!parsed) continue;
    if (CosDictionary* dict = parsed->as_dictionary()) consider(std::move(*dict), *found);
  }
  for (const auto& [number, entry] : index) {
    const auto* in_file = std::get_if<XrefInFile>(&entry);
    if (in_file == nullptr) continue;
    const auto loaded = document.load_object(number);
    if (!loaded) continue;
    const CosStream* stream = (*loaded)->as_stream();
    if (stream == nullptr || stream->dict.get_name("Type") != std::optional<std::string_view>("XRef")) continue;
    CosDictionary dict = stream->dict;
    // What only described the stream's own data has no place in a trailer.
    for (const std::string_view key : {"Type", "W", "Index", "Filter", "DecodeParms", "Length", "DL"}) dict.remove(key);
    consider(std::move(dict), in_file->offset);
  }
  return candidate;
}

// Without a usable trailer the first catalog in number order stands in for one.
std::optional<CosDictionary> trailer_for_first_catalog(const CosDocument& document) {
  for (const auto& [number, entry] : document.xref()) {
    const auto loaded = document.load_object(number);
    if (!loaded) continue;
    const CosDictionary* dict = (*loaded)->as_dictionary();
    if (dict == nullptr || dict->get_name("Type") != std::optional<std::string_view>("Catalog")) continue;
    CosDictionary trailer;
    trailer.set("Root", CosObject(ObjectId{number, document.generation_of(number)}));
    return trailer;
  }
  return std::nullopt;
}

}  // namespace

std::expected<void, CosError> rebuild_by_scanning(CosDocument& document, std::vector<std::string>& notes) {
  ScannedHeaders scan = scan_headers(document.source().span());
  if (scan.found.empty()) return std::unexpected(CosError::syntax("no objects found", 0));
  install_index(document, scan.index, {});
  if (auto cleared = DocumentInternals::object_cache(document).clear(); !cleared) return cleared;

  add_compressed_members(document, scan.found, scan.index);
  install_index(document, std::move(scan.index), {});
  if (auto cleared = DocumentInternals::object_cache(document).clear(); !cleared) return cleared;

  std::optional<CosDictionary> trailer = find_trailer(document, document.xref());
  if (!trailer) trailer = trailer_for_first_catalog(document);
  if (!trailer) return std::unexpected(CosError::syntax("no document catalog found", 0));
  trailer->remove("Prev");
  trailer->remove("XRefStm");
  DocumentInternals::trailer(document) = std::move(*trailer);
  notes.push_back("rebuilt cross-reference index from " + std::to_string(document.xref().size()) + " object headers");
  return {};
}

}  // namespace quirelet::cos::detail
