// Dictionary values: reading "<<" ... ">>" (and inline-image dictionaries), the key map and
// lookups.
#include "quirelet/pdf-syntax/dict.hpp"

#include "quirelet/base/byte_views.hpp"
#include "quirelet/pdf-syntax/chars.hpp"
#include "quirelet/pdf-syntax/object.hpp"
#include "reader_internal.hpp"

namespace quirelet::pdf_syntax {

namespace {

// Small dictionaries get their key map during the one reading pass; beyond this many keys the
// map is left for the first lookup so that big dictionaries that are never searched cost less.
constexpr std::size_t kEagerKeyLimit = 32;

// At "/": the key with its escapes decoded (none on a bad escape); the reader ends after it.
std::optional<SyntaxName> read_key(SyntaxReader& reader) {
  reader.set_position(reader.position() + 1);
  const std::size_t body = reader.position();
  detail::skip_regular_run(reader);
  const std::span<const std::uint8_t> raw = reader.data().subspan(body, reader.position() - body);
  if (!contains_name_escape(raw)) return SyntaxName::borrow(raw);
  return name_unescape(raw);
}

// A repeated key keeps its last value. Keys are stored as owned copies (inline up to 23
// bytes), so the map never points into the bytes it was read from.
void record_key(DictKeyMap::Map& map, SyntaxName key, std::size_t offset) {
  if (key.is_borrowed()) key = SyntaxName::copy_of(key.bytes());
  map.insert_or_assign(std::move(key), offset);
}

}  // namespace

std::optional<std::size_t> DictKeyMap::find(std::span<const std::uint8_t> key) const noexcept {
  if (!is_filled()) return std::nullopt;
  const auto found = map_.find(key);
  if (found == map_.end()) return std::nullopt;
  return found->second;
}

void build_key_map(const SyntaxDictRepr& repr, DictKeyMap::Map& map) {
  SyntaxReader reader(repr.bytes);
  const bool in_content_stream = repr.context.in_content_stream();
  const std::string_view close = repr.inline_image ? "ID" : ">>";
  if (!repr.inline_image && !reader.consume("<<")) return;
  for (;;) {
    reader.skip_white_space_and_comments();
    if (reader.at_end() || reader.starts_with(close)) return;
    if (reader.peek() == '/') {
      const std::size_t key_start = reader.position();
      if (std::optional<SyntaxName> key = read_key(reader)) {
        reader.skip_white_space_and_comments();
        record_key(map, std::move(*key), reader.position());
        if (!detail::skip_value(reader, in_content_stream, 0)) return;
        continue;
      }
      reader.set_position(key_start);  // an undecodable key is treated like any stray token
    }
    if (repr.inline_image) return;
    if (!detail::read_object(reader, repr.context, 0)) return;
  }
}

std::span<const std::uint8_t> SyntaxDict::bytes() const noexcept {
  return repr_ ? repr_->bytes : std::span<const std::uint8_t>{};
}

const SyntaxContext& SyntaxDict::context() const noexcept {
  static const SyntaxContext kDetached;
  return repr_ ? repr_->context : kDetached;
}

const DictKeyMap* SyntaxDict::key_map() const {
  if (!repr_ || !repr_->key_map) return nullptr;
  DictKeyMap& map = *repr_->key_map;
  map.fill_once([this](DictKeyMap::Map& entries) { build_key_map(*repr_, entries); });
  return &map;
}

std::optional<std::size_t> SyntaxDict::lookup_offset(std::span<const std::uint8_t> key) const {
  const DictKeyMap* map = key_map();
  if (map == nullptr) return std::nullopt;
  return map->find(key);
}

std::optional<std::size_t> SyntaxDict::lookup_offset(std::string_view key) const {
  return lookup_offset(base::byte_view(key));
}

std::optional<SyntaxReader> SyntaxDict::value_reader(std::span<const std::uint8_t> key) const {
  const std::optional<std::size_t> offset = lookup_offset(key);
  if (!offset) return std::nullopt;
  return SyntaxReader(repr_->bytes, *offset);
}

std::optional<SyntaxReader> SyntaxDict::value_reader(std::string_view key) const {
  return value_reader(base::byte_view(key));
}

std::optional<SyntaxDict> SyntaxReader::read_dict(const SyntaxContext& context, std::string_view open,
                                                  std::string_view close) {
  return detail::read_dict(*this, context, open, close, 0);
}

namespace detail {

namespace {

// One pass over the dictionary: keys and value offsets are recorded (up to the eager limit)
// while values are only passed over.
std::optional<SyntaxDict> parse_dict(SyntaxReader& reader, const SyntaxContext& context, std::string_view open,
                                     std::string_view close, int depth) {
  const std::size_t start = reader.position();
  if (!open.empty() && !reader.consume(open)) return std::nullopt;
  const bool in_content_stream = context.in_content_stream();
  DictKeyMap::Map eager;
  bool eager_alive = true;
  for (;;) {
    reader.skip_white_space_and_comments();
    if (reader.consume(close)) break;
    if (reader.at_end()) return std::nullopt;
    if (reader.peek() == '/') {
      std::optional<SyntaxName> key = read_key(reader);
      if (!key) return std::nullopt;
      reader.skip_white_space_and_comments();
      if (eager_alive) {
        record_key(eager, std::move(*key), reader.position() - start);
        if (eager.size() > kEagerKeyLimit) {
          eager_alive = false;
          eager = DictKeyMap::Map();
        }
      }
      if (!skip_value(reader, in_content_stream, depth)) return std::nullopt;
      continue;
    }
    // Stray tokens between entries are tolerated in ordinary dictionaries only.
    if (open.empty() || !read_object(reader, context, depth + 1)) return std::nullopt;
  }

  auto repr = std::make_shared<SyntaxDictRepr>();
  repr->context = context;
  repr->bytes = reader.data().subspan(start, reader.position() - start);
  repr->key_map = eager_alive ? std::make_shared<DictKeyMap>(std::move(eager)) : std::make_shared<DictKeyMap>();
  repr->inline_image = open.empty();
  return SyntaxDict(std::move(repr));
}

DictCache* usable_cache(const SyntaxContext& context, std::string_view open) noexcept {
  if (open.empty() || context.in_content_stream() || context.xref() == nullptr) return nullptr;
  return dict_cache_of(*context.xref());
}

}  // namespace

std::optional<SyntaxDict> read_dict(SyntaxReader& reader, const SyntaxContext& context, std::string_view open,
                                    std::string_view close, int depth) {
  if (depth > kMaxSyntaxNesting || close.size() != 2) return std::nullopt;
  DictCache* cache = usable_cache(context, open);
  if (cache != nullptr) {
    if (const std::shared_ptr<const DictCacheEntry> hit = cache->find(reader.rest())) {
      auto repr = std::make_shared<SyntaxDictRepr>();
      repr->context = context;
      repr->bytes = reader.rest().first(hit->source_copy.size());
      repr->key_map = hit->key_map;
      reader.set_position(reader.position() + hit->source_copy.size());
      return SyntaxDict(std::move(repr));
    }
  }
  std::optional<SyntaxDict> dict = parse_dict(reader, context, open, close, depth);
  if (dict && cache != nullptr) cache->offer(dict->bytes(), dict->repr()->key_map);
  return dict;
}

}  // namespace detail

}  // namespace quirelet::pdf_syntax
