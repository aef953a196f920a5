// The repair road: a single forward pass over the file that finds object headers, object
// streams and trailer dictionaries without trusting any cross-reference data.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "quirelet/pdf-syntax/chars.hpp"
#include "quirelet/pdf-syntax/dict.hpp"
#include "quirelet/pdf-syntax/object.hpp"
#include "quirelet/pdf-syntax/object_stream.hpp"
#include "quirelet/pdf-syntax/stream.hpp"
#include "quirelet/pdf-syntax/xref_load.hpp"
#include "whole_stream.hpp"

namespace quirelet::pdf_syntax {

namespace {

// Every object header found is checked by skipping its object, and every "<<" by walking its
// keys; the scan goes on inside what was checked. A crafted file can nest headers or start an
// unterminated string every few bytes, so that each check runs on to the end of the file and
// the scan becomes quadratic. The budget keeps it linear: checks may cover 64 times the file
// (real files use under twice it) and fail 512 times (the most damaged real files fail about
// 150). Once it is spent, further headers and "<<" are passed over as ordinary words; so the
// objects the map holds add up to no more than the budget, which also bounds what reading all
// of them (the page search of the open) costs.
class ScanBudget {
 public:
  explicit ScanBudget(std::size_t file_size) noexcept : remaining_(std::uint64_t{file_size} * 64 + 65536) {}
  [[nodiscard]] bool allows_checks() const noexcept { return remaining_ > 0 && failures_ < kMaxFailures; }
  void spend(std::size_t bytes) noexcept { remaining_ -= std::min<std::uint64_t>(remaining_, bytes); }
  void fail() noexcept { ++failures_; }

 private:
  static constexpr std::size_t kMaxFailures = 512;
  std::uint64_t remaining_;
  std::size_t failures_ = 0;
};

// The end of the word at `p`: the next white-space byte, or the end of the file.
std::size_t skip_word(std::span<const std::uint8_t> file, std::size_t p) noexcept {
  while (p < file.size() && !is_white_space(file[p])) ++p;
  return p;
}

struct DictKeys {
  bool root = false;
  bool type = false;
  std::size_t end = 0;  // just after ">>"
};

// Walks a dictionary's keys without building it, noting /Root and /Type. Nothing when a value
// cannot be passed over or the file ends first.
std::optional<DictKeys> walk_dict_keys(std::span<const std::uint8_t> file, std::size_t start) {
  const SyntaxContext detached = SyntaxContext::detached(false);
  SyntaxReader reader(file, start);
  if (!reader.consume("<<")) return std::nullopt;
  DictKeys keys;
  for (;;) {
    reader.skip_white_space_and_comments();
    if (reader.at_end()) return std::nullopt;
    if (reader.consume(">>")) break;
    if (reader.peek() == '/') {
      const auto key = reader.read_name();
      if (!key) return std::nullopt;
      keys.root = keys.root || *key == "Root";
      keys.type = keys.type || *key == "Type";
      reader.skip_white_space_and_comments();
      if (!reader.skip_reference() && !reader.skip_object(false)) return std::nullopt;
    } else if (!reader.read_object(detached)) {
      return std::nullopt;
    }
  }
  keys.end = reader.position();
  return keys;
}

bool has_type(const SyntaxDict& dict, std::string_view type) {
  const auto name = dict.get_name("Type");
  return name && *name == type;
}

// Reads object stream `stream_number`'s decoded index for the scan; members are entered under
// generation 0 unless the object was found directly in the file.
void enter_object_stream(const SyntaxStream& stream, std::uint32_t stream_number, const SyntaxContext& context,
                         SyntaxXrefTable& table) {
  const auto decoded = decode_whole_stream(stream);
  if (!decoded) return;
  const auto index = read_object_stream_index(stream.dict, *decoded, context);
  if (!index) return;
  for (std::size_t i = 0; i < index->entries.size(); ++i) {
    const auto id = SyntaxObjectId::from_unsigned(index->entries[i].number, 0);
    const auto existing = table.find(id);
    if (existing != table.end() && existing->second.is_in_file()) continue;
    table.insert_or_assign(id, SyntaxXrefEntry::in_object_stream(stream_number, i));
  }
}

// Whether the object behind a candidate's /Root is a dictionary with /Pages, looked up in the
// map the scan has just built.
bool root_has_pages(std::span<const std::uint8_t> file, const SyntaxDict& trailer, const SyntaxXrefTable& table,
                    const SyntaxContext& context) {
  if (const auto ref = trailer.get_ref("Root")) {
    const auto entry = table.find(*ref);
    if (entry == table.end()) return false;
    if (entry->second.is_in_file()) {
      if (entry->second.offset() > file.size()) return false;
      SyntaxReader reader(file, static_cast<std::size_t>(entry->second.offset()));
      const auto object = reader.read_indirect_dict(context);
      return object && object->second.contains_key("Pages");
    }
    const auto container = table.find(SyntaxObjectId::from_unsigned(entry->second.stream(), 0));
    if (container == table.end() || !container->second.is_in_file() || container->second.offset() > file.size()) {
      return false;
    }
    SyntaxReader reader(file, static_cast<std::size_t>(container->second.offset()));
    const auto stream = reader.read_indirect_stream(context);
    if (!stream) return false;
    const auto decoded = decode_whole_stream(stream->second);
    if (!decoded) return false;
    const auto index = read_object_stream_index(stream->second.dict, *decoded, context);
    if (!index) return false;
    auto member = index->member_reader(static_cast<std::size_t>(entry->second.index()));
    if (!member) return false;
    const auto root = member->read_dict(index->context);
    return root && root->contains_key("Pages");
  }
  auto reader = trailer.value_reader("Root");
  if (!reader) return false;
  const auto root = reader->read_dict(trailer.context());
  return root && root->contains_key("Pages");
}

struct ScanResult {
  SyntaxXrefTable table;
  std::vector<SyntaxDict> trailers;  // dictionaries with /Root, in file order
  std::optional<SyntaxObjectId> catalog;
};

ScanResult scan_file(std::span<const std::uint8_t> file, const SyntaxContext& base_context) {
  ScanResult result;
  SyntaxContext context = base_context;
  std::optional<SyntaxObjectId> last_header;
  ScanBudget budget(file.size());
  std::size_t p = 0;
  while (p < file.size()) {
    const std::uint8_t c = file[p];
    if (is_digit(c)) {
      SyntaxReader reader(file, p);
      const auto header = reader.read_object_header();
      if (!header) {
        p = skip_word(file, p);
        continue;
      }
      const std::size_t after_obj = reader.position();
      bool whole = false;
      if (budget.allows_checks()) {
        reader.skip_white_space_and_comments();
        whole = reader.skip_object(false);
        if (whole) {
          budget.spend(reader.position() - p);
        } else {
          budget.fail();
        }
      }
      if (whole) {
        result.table.insert_or_assign(*header, SyntaxXrefEntry::in_file(p));
        last_header = header;
        // Strings and streams read next belong to this object and take its key.
        if (context.is_document_bound()) context.make_mut().current_id = *header;
      }
      // The object's own content is scanned too: it may hold streams and dictionaries.
      p = after_obj;
      continue;
    }
    if (c == '<' && p + 1 < file.size() && file[p + 1] == '<' && budget.allows_checks()) {
      const auto keys = walk_dict_keys(file, p);
      if (!keys) {
        budget.fail();
        p = skip_word(file, p);
        continue;
      }
      budget.spend(keys->end - p);
      if (keys->root || keys->type) {
        SyntaxReader reader(file, p);
        if (const auto dict = reader.read_dict(context)) {
          if (dict->contains_key("Root")) result.trailers.push_back(*dict);
          if (last_header && has_type(*dict, "Catalog")) result.catalog = last_header;
          SyntaxReader stream_reader(file, p);
          if (last_header && has_type(*dict, "ObjStm")) {
            if (const auto stream = stream_reader.read_stream(context)) {
              enter_object_stream(*stream, last_header->unsigned_num(), context, result.table);
            }
          }
        }
      }
      p = keys->end;
      continue;
    }
    p = is_white_space(c) ? p + 1 : skip_word(file, p);
  }
  return result;
}

}  // namespace

RebuiltXref rebuild_xref_by_scan(const base::SharedBytes& file, const SyntaxContext& context, ScanLevel level,
                                 std::span<const std::uint8_t> password) {
  const auto bytes = file.span();
  ScanResult scan = scan_file(bytes, context);

  // The last qualifying candidate wins, so they are tried from the last; many trailers naming
  // one catalog cost one check.
  const SyntaxDict* chosen = nullptr;
  std::unordered_map<SyntaxObjectId, bool, SyntaxObjectIdHash> checked_roots;
  for (auto candidate = scan.trailers.rbegin(); candidate != scan.trailers.rend() && !chosen; ++candidate) {
    bool qualifies = false;
    if (const auto root = candidate->get_ref("Root")) {
      const auto [known, fresh] = checked_roots.try_emplace(*root, false);
      if (fresh) known->second = root_has_pages(bytes, *candidate, scan.table, context);
      qualifies = known->second;
    } else {
      qualifies = root_has_pages(bytes, *candidate, scan.table, context);
    }
    if (qualifies) chosen = &*candidate;
  }

  RebuiltXref rebuilt;
  bool rescanned = false;
  if (chosen != nullptr && level == ScanLevel::TopLevel && chosen->contains_key("Encrypt")) {
    // Object streams of an encrypted file can only be indexed once they are decrypted, which
    // needs a document: open one on this first map and scan again through it.
    const auto opened = open_pdf_trailer(file, scan.table, TrailerDictionary{chosen->bytes()}, true, password);
    if (opened) {
      const SyntaxContext bound = SyntaxContext::bound(**opened);
      rebuilt.table = rebuild_xref_by_scan(file, bound, ScanLevel::Rescan, password).table;
      rescanned = true;
    }
  }
  if (!rescanned) rebuilt.table = std::move(scan.table);
  if (chosen != nullptr) {
    rebuilt.trailer = TrailerDictionary{chosen->bytes()};
  } else if (scan.catalog) {
    rebuilt.trailer = *scan.catalog;
  }
  return rebuilt;
}

std::optional<std::shared_ptr<SyntaxXref>> open_with_rebuilt_xref(const base::SharedBytes& file,
                                                                  std::span<const std::uint8_t> password) {
  RebuiltXref rebuilt = rebuild_xref_by_scan(file, SyntaxContext::detached(false), ScanLevel::TopLevel, password);
  if (!rebuilt.trailer) return std::nullopt;
  auto opened = open_pdf_trailer(file, std::move(rebuilt.table), *rebuilt.trailer, true, password);
  if (!opened) return std::nullopt;
  return std::move(*opened);
}

}  // namespace quirelet::pdf_syntax
