// Loading one object by number: change map, object cache, the file or an object stream, with the
// per-thread cycle guard and memo of indirect stream lengths.
#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "document_internal.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/parser.hpp"
#include "quirelet/cos/security.hpp"

namespace quirelet::cos {
namespace {

constexpr std::size_t kMaxNestedLoads = 32;

// What this thread is loading right now, innermost last, and the indirect stream lengths it
// has resolved since its outermost load began. A load that reaches back to a number already on
// the stack would recurse forever through /Length or object-stream references.
struct LoadState {
  std::vector<std::uint32_t> stack;
  std::unordered_map<std::uint32_t, std::optional<std::int64_t>> lengths;
};
thread_local LoadState load_state;

// Pops the loading stack on every exit of a load; the outermost one also forgets the lengths.
class LoadGuard {
 public:
  explicit LoadGuard(std::uint32_t number) { load_state.stack.push_back(number); }
  LoadGuard(const LoadGuard&) = delete;
  LoadGuard& operator=(const LoadGuard&) = delete;
  ~LoadGuard() {
    load_state.stack.pop_back();
    if (load_state.stack.empty()) load_state.lengths.clear();
  }
};

std::optional<CosError> enter_check(std::uint32_t number) {
  const auto& stack = load_state.stack;
  if (stack.size() >= kMaxNestedLoads || std::find(stack.begin(), stack.end(), number) != stack.end())
    return CosError::syntax("reference cycle while loading object " + std::to_string(number), 0);
  return std::nullopt;
}

std::expected<IndirectObject, CosError> parse_numbered(const CosDocument& document, std::uint64_t offset,
                                                       std::uint32_t number, const LengthResolver& resolver) {
  auto parsed = parse_indirect_object(document.source().span(), offset, &document.source(), resolver);
  if (!parsed) return parsed;
  if (parsed->id.number != number) return std::unexpected(CosError::missing_object(number));
  return parsed;
}

// The last header of `number` in the file that parses, for offsets that point nowhere useful.
// Searching backwards finds that last one first.
std::optional<IndirectObject> search_file_for(const CosDocument& document, std::uint32_t number) {
  const std::span<const std::uint8_t> file = document.source().span();
  char digits[16];
  const auto [digits_end, ec] = std::to_chars(digits, digits + sizeof digits, number);
  (void)ec;
  std::string needle(digits, digits_end);
  needle.push_back(' ');
  if (file.size() < needle.size()) return std::nullopt;
  for (std::size_t pos = file.size() - needle.size() + 1; pos-- > 0;) {
    if (!std::equal(needle.begin(), needle.end(), file.begin() + static_cast<std::ptrdiff_t>(pos))) continue;
    if (pos > 0 && !detail::precedes_object_header(file[pos - 1])) continue;
    auto parsed = parse_numbered(document, pos, number, LengthResolver());
    if (parsed) return std::move(*parsed);
  }
  return std::nullopt;
}

std::expected<CosObject, CosError> load_in_file(const CosDocument& document, std::uint32_t number,
                                                std::uint64_t offset) {
  const LengthResolver resolver = [&document](std::uint32_t length_number, std::uint16_t generation) {
    return resolve_stream_length(document, length_number, generation);
  };
  auto parsed = parse_numbered(document, offset, number, resolver);
  if (!parsed && document.header_offset() != 0)
    parsed = parse_numbered(document, detail::saturating_add(offset, document.header_offset()), number, resolver);
  if (!parsed) {
    auto found = search_file_for(document, number);
    if (!found) return std::unexpected(CosError::missing_object(number));
    parsed = std::move(*found);
  }
  // The encryption dictionary itself is stored in the clear.
  if (document.security() == nullptr || document.encrypt_number() == number) return std::move(parsed->object);
  return crypt_object(parsed->object, *document.security(), number, parsed->id.generation, CryptDirection::Decrypt);
}

std::expected<CosObject, CosError> load_compressed(const CosDocument& document, std::uint32_t number,
                                                   const XrefCompressed& entry) {
  auto stream = document.object_stream(entry.stream_number);
  if (!stream) return std::unexpected(std::move(stream.error()));
  const std::vector<ObjectStreamMember>& members = (*stream)->members;
  std::optional<std::uint64_t> offset;
  if (entry.index < members.size() && members[entry.index].number == number) {
    offset = members[entry.index].offset;
  } else {
    // Writers that renumber members without fixing the index are common; the header decides.
    const auto member = std::find_if(members.begin(), members.end(),
                                     [number](const ObjectStreamMember& m) { return m.number == number; });
    if (member != members.end()) offset = member->offset;
  }
  if (!offset) return std::unexpected(CosError::missing_object(number));
  const std::span<const std::uint8_t> data = (*stream)->data.span();
  CosCursor cursor(data, static_cast<std::size_t>(std::min<std::uint64_t>(*offset, data.size())));
  return parse_object(cursor, 0);
}

std::expected<CosObject, CosError> load_from_index(const CosDocument& document, std::uint32_t number) {
  const XrefEntry* entry = document.xref_entry(number);
  if (entry == nullptr) return CosObject();
  if (const auto* in_file = std::get_if<XrefInFile>(entry)) return load_in_file(document, number, in_file->offset);
  if (const auto* compressed = std::get_if<XrefCompressed>(entry))
    return load_compressed(document, number, *compressed);
  return CosObject();
}

}  // namespace

std::expected<ObjectRef, CosError> CosDocument::load_object(std::uint32_t number) const {
  if (const auto change = changes_.find(number); change != changes_.end()) {
    if (change->second.kind == ObjectChangeKind::Replaced) return change->second.object;
    return detail::null_object();
  }
  auto cached = object_cache_->find(number);
  if (!cached) return std::unexpected(std::move(cached.error()));
  if (*cached) return std::move(**cached);
  auto handle = load_object_uncached(number);
  if (!handle) return handle;
  if (auto inserted = object_cache_->insert(number, *handle); !inserted)
    return std::unexpected(std::move(inserted.error()));
  return handle;
}

std::expected<ObjectRef, CosError> CosDocument::load_object_uncached(std::uint32_t number) const {
  if (const auto change = changes_.find(number); change != changes_.end()) {
    if (change->second.kind == ObjectChangeKind::Replaced) return change->second.object;
    return detail::null_object();
  }
  if (auto cycle = enter_check(number)) return std::unexpected(std::move(*cycle));
  const LoadGuard guard(number);
  std::expected<CosObject, CosError> loaded = load_from_index(*this, number);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  return std::make_shared<const CosObject>(std::move(*loaded));
}

ObjectRef CosDocument::get_object(std::uint32_t number) const {
  auto loaded = load_object(number);
  if (!loaded) return detail::null_object();
  return std::move(*loaded);
}

ObjectRef CosDocument::resolve(const CosObject& object) const {
  if (const ObjectId* id = object.as_reference()) return get_object(id->number);
  return std::make_shared<const CosObject>(object.clone());
}

std::optional<std::int64_t> resolve_stream_length(const CosDocument& document, std::uint32_t number,
                                                  std::uint16_t /*generation*/) {
  // Outside a load there is no outermost load to scope the memo to, and a remembered answer
  // could leak into a later load of another document.
  const bool memo = !load_state.stack.empty();
  if (memo) {
    if (const auto known = load_state.lengths.find(number); known != load_state.lengths.end()) return known->second;
  }
  std::optional<std::int64_t> length;
  if (auto loaded = document.load_object(number)) length = (*loaded)->integer_value();
  if (memo) load_state.lengths.emplace(number, length);
  return length;
}

}  // namespace quirelet::cos
