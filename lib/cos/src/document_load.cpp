// Turning file bytes into a document: the header, the chain of cross-reference sections from
// startxref through /Prev, the security handler and the catalog check, with a rebuild by
// scanning whenever the chain cannot be used.
#include <algorithm>
#include <set>

#include "document_internal.hpp"
#include "quirelet/base/utf.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/parser.hpp"
#include "quirelet/cos/security.hpp"

namespace quirelet::cos {
namespace {

using Password = std::optional<std::span<const std::uint8_t>>;

constexpr std::size_t kHeaderWindow = 1024;
constexpr std::size_t kObjectWindow = 4096;
constexpr std::size_t kStartxrefWindow = 4096;
constexpr std::size_t kMaxSections = 10'000;

// The notes of this load and, kept apart, the note the security handler adds: whatever path
// the load takes, the handler's note comes last.
struct LoadNotes {
  std::vector<std::string> own;
  std::vector<std::string> security;
};

// The file's own white space (a vertical tab is none).
bool is_trimmed_space(char c) {
  return is_whitespace(static_cast<std::uint8_t>(c));
}

std::string trimmed(std::string text) {
  const auto first = std::find_if_not(text.begin(), text.end(), is_trimmed_space);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), is_trimmed_space).base();
  return first < last ? std::string(first, last) : std::string();
}

std::expected<void, CosError> read_header(CosDocument& document, LoadNotes& notes) {
  const std::span<const std::uint8_t> file = document.source().span();
  if (const auto header = detail::find_bytes(file.first(std::min(file.size(), kHeaderWindow)), "%PDF-")) {
    detail::DocumentInternals::header_offset(document) = *header;
    const std::size_t version_start = *header + 5;
    const std::size_t version_end = std::min(file.size(), version_start + 3);
    detail::DocumentInternals::version(document) =
        trimmed(base::utf8_lossy(file.subspan(version_start, version_end - version_start)));
    return {};
  }
  if (!detail::find_bytes(file.first(std::min(file.size(), kObjectWindow)), " obj"))
    return std::unexpected(CosError::not_pdf());
  detail::DocumentInternals::version(document) = "1.4";
  detail::DocumentInternals::header_offset(document) = 0;
  notes.own.emplace_back("the %PDF- header is missing; reading the file as PDF 1.4");
  return {};
}

std::expected<std::uint64_t, CosError> find_startxref(std::span<const std::uint8_t> file) {
  constexpr std::string_view kKeyword = "startxref";
  const std::size_t window_start = file.size() > kStartxrefWindow ? file.size() - kStartxrefWindow : 0;
  std::optional<std::size_t> keyword;
  for (auto found = detail::find_bytes(file, kKeyword, window_start); found;
       found = detail::find_bytes(file, kKeyword, *found + 1)) {
    keyword = found;
  }
  if (!keyword) return std::unexpected(CosError::syntax("no startxref", file.size()));
  CosCursor cursor(file, *keyword + kKeyword.size());
  const auto value = parse_object(cursor, 0);
  if (!value || value->as_integer() == nullptr || *value->as_integer() < 0)
    return std::unexpected(CosError::syntax("bad startxref value", *keyword));
  return static_cast<std::uint64_t>(*value->as_integer());
}

std::optional<std::uint64_t> non_negative(const CosDictionary& dict, std::string_view key) {
  const auto value = dict.get_integer(key);
  if (!value || *value < 0) return std::nullopt;
  return static_cast<std::uint64_t>(*value);
}

// Entries of a hybrid file's /XRefStm section fill the gaps of its table: numbers the table
// lacks or marks free.
void merge_hybrid(XrefIndex& table, const XrefIndex& stream) {
  for (const auto& [number, entry] : stream) {
    auto [it, inserted] = table.try_emplace(number, entry);
    if (!inserted && std::holds_alternative<XrefFree>(it->second)) it->second = entry;
  }
}

struct Chain {
  XrefIndex index;
  std::vector<XrefSection> sections;  // newest first while reading
  std::optional<CosDictionary> trailer;
};

// Follows startxref and /Prev. An error means the chain is unusable and the file is rebuilt.
std::expected<Chain, CosError> read_chain(const CosDocument& document, std::vector<std::string>& notes) {
  const SharedBytes& file = document.source();
  const auto startxref = find_startxref(file.span());
  if (!startxref) return std::unexpected(startxref.error());
  Chain chain;
  std::set<std::uint64_t> visited;
  std::optional<std::uint64_t> next = *startxref;
  while (next) {
    const std::uint64_t offset = *next;
    next.reset();
    if (!visited.insert(offset).second || visited.size() > kMaxSections) {
      notes.push_back("cross-reference chain loops at offset " + std::to_string(offset) + "; stopped");
      break;
    }
    XrefIndex entries;
    auto section = parse_xref_section(file, document.decode_limit(), offset, entries);
    if (!section && document.header_offset() == 0) {
      if (chain.sections.empty()) return std::unexpected(section.error());
      notes.push_back("older cross-reference section at " + std::to_string(offset) +
                      " is unreadable: " + section.error().describe());
      break;
    }
    std::uint64_t read_at = offset;
    if (!section) {
      // Offsets counted from the header rather than from the start of the file: the file was
      // prefixed with junk after it was written.
      notes.push_back("xref at " + std::to_string(offset) + " unreadable (" + section.error().describe() +
                      "); retrying relative to the header");
      entries.clear();
      read_at = detail::saturating_add(offset, document.header_offset());
      section = parse_xref_section(file, document.decode_limit(), read_at, entries);
      if (!section) return std::unexpected(section.error());
    }
    chain.sections.push_back({offset, section->is_stream, section->start - std::min(section->start, read_at)});
    if (const auto hybrid = non_negative(section->trailer, "XRefStm")) {
      XrefIndex stream_entries;
      auto stream = parse_xref_section(file, document.decode_limit(), *hybrid, stream_entries);
      if (stream) {
        merge_hybrid(entries, stream_entries);
      } else {
        notes.push_back("hybrid /XRefStm at " + std::to_string(*hybrid) + " unreadable: " + stream.error().describe());
      }
    }
    if (chain.index.empty()) {
      chain.index.swap(entries);  // the newest section: nothing to keep, and no tree to rebuild
    } else {
      chain.index.merge(entries);  // keeps what newer sections already hold
    }
    next = non_negative(section->trailer, "Prev");
    if (!chain.trailer) chain.trailer = std::move(section->trailer);
  }
  if (!chain.trailer) return std::unexpected(CosError::syntax("no trailer", 0));
  std::reverse(chain.sections.begin(), chain.sections.end());
  for (const std::string_view key : {"Prev", "XRefStm", "Type", "W", "Index", "Filter", "DecodeParms", "Length"})
    chain.trailer->remove(key);
  return chain;
}

std::expected<void, CosError> install_security(CosDocument& document, const Password& password, LoadNotes& notes) {
  const CosObject* encrypt = document.trailer().get("Encrypt");
  if (encrypt == nullptr) return {};
  const CosObject value = encrypt->clone();
  detail::DocumentInternals::repair_notes(document) = std::make_shared<const std::vector<std::string>>();
  auto installed = load_security_handler(document, value, password);
  if (!installed) return installed;
  notes.security = document.repair_notes();
  return {};
}

bool catalog_loads(const CosDocument& document) {
  const auto root = document.root_id();
  if (!root) return false;
  const auto catalog = document.load_object(root->number);
  return catalog && detail::is_catalog(**catalog);
}

// A chain that reads cleanly can still leave out what the catalog needs (a section pointing
// back at itself, a /Prev loop, an update that forgot its /Prev): the objects of the older
// sections are then unreachable although they are in the file. A rebuild on a copy with its own
// caches tells whether scanning finds any of them; only then does it replace the chain's index.
std::optional<CosDocument> rebuilt_for_gaps(const CosDocument& document, std::vector<std::string>& notes) {
  const std::vector<std::uint32_t> gaps = detail::catalog_gaps(document);
  if (gaps.empty()) return std::nullopt;
  CosDocument trial = document.clone();
  trial.reset_caches();
  std::vector<std::string> trial_notes;
  if (!detail::rebuild_by_scanning(trial, trial_notes) || !catalog_loads(trial)) return std::nullopt;
  const auto found =
      std::find_if(gaps.begin(), gaps.end(), [&trial](std::uint32_t number) { return trial.xref().contains(number); });
  if (found == gaps.end()) return std::nullopt;
  notes.push_back("cross-reference data does not list object " + std::to_string(*found) +
                  " that the catalog needs; rebuilding from object headers");
  notes.insert(notes.end(), trial_notes.begin(), trial_notes.end());
  return trial;
}

std::uint32_t next_object_number(const CosDocument& document) {
  const std::uint32_t highest = document.xref().empty() ? 0 : document.xref().rbegin()->first;
  const std::int64_t size = document.trailer().get_integer("Size").value_or(0);
  const auto low_bits = static_cast<std::uint32_t>(size < 1 ? 0 : size);
  const std::uint32_t from_size = low_bits == 0 ? 0 : low_bits - 1;
  return std::max(highest, from_size) + 1;
}

// The highest object number an object of a repaired file refers to, below the format's limit on
// object numbers. A damaged index can leave out objects that others still name; a new object
// given such a number would take the place those references name (an outline, a name tree).
std::uint32_t highest_reference(const CosDocument& document) {
  constexpr std::uint32_t kObjectNumberLimit = 8'388'607;
  std::uint32_t highest = 0;
  std::vector<const CosObject*> stack;
  for (const std::uint32_t number : document.object_numbers()) {
    auto loaded = document.load_object_uncached(number);
    if (!loaded) continue;
    const ObjectRef object = std::move(*loaded);
    stack.push_back(object.get());
    while (!stack.empty()) {
      const CosObject* item = stack.back();
      stack.pop_back();
      if (const auto* ref = item->as_reference()) {
        if (ref->number <= kObjectNumberLimit) highest = std::max(highest, ref->number);
      } else if (const auto* array = item->as_array()) {
        for (const CosObject& element : *array) stack.push_back(&element);
      } else if (const CosDictionary* dict = item->dictionary_of()) {
        for (const CosDictEntry& entry : dict->entries()) stack.push_back(&entry.value);
      }
    }
  }
  return highest;
}

}  // namespace

std::expected<CosDocument, CosError> load_document(SharedBytes source, Password password, std::uint64_t decode_limit) {
  CosDocument document(std::move(source), decode_limit);
  LoadNotes notes;
  if (auto header = read_header(document, notes); !header) return std::unexpected(header.error());

  bool rebuild = false;
  bool rebuilt_index = false;
  if (auto chain = read_chain(document, notes.own)) {
    detail::DocumentInternals::trailer(document) = std::move(*chain->trailer);
    detail::install_index(document, std::move(chain->index), std::move(chain->sections));
    if (auto secured = install_security(document, password, notes); !secured) return std::unexpected(secured.error());
    if (!catalog_loads(document)) {
      if (!document.xref().empty())
        notes.own.emplace_back("cross-reference data does not lead to a valid catalog; rebuilding from object headers");
      rebuild = true;
    } else if (auto rebuilt = rebuilt_for_gaps(document, notes.own)) {
      document = std::move(*rebuilt);
      rebuilt_index = true;
      if (auto secured = install_security(document, password, notes); !secured) return std::unexpected(secured.error());
    }
  } else {
    notes.own.push_back("cross-reference data unreadable (" + chain.error().describe() +
                        "); rebuilding from object headers");
    rebuild = true;
  }
  if (rebuild) {
    if (auto rebuilt = detail::rebuild_by_scanning(document, notes.own); !rebuilt)
      return std::unexpected(rebuilt.error());
    if (auto secured = install_security(document, password, notes); !secured) return std::unexpected(secured.error());
  }

  std::vector<std::string> all = std::move(notes.own);
  all.insert(all.end(), notes.security.begin(), notes.security.end());
  detail::DocumentInternals::repair_notes(document) = std::make_shared<const std::vector<std::string>>(std::move(all));
  std::uint32_t next = next_object_number(document);
  if (rebuild || rebuilt_index) next = std::max(next, highest_reference(document) + 1);
  detail::DocumentInternals::next_number(document) = next;
  return document;
}

}  // namespace quirelet::cos
