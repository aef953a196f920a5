// Direct objects: the choice by first byte, arrays, dictionaries and the bare keywords.
#include "quirelet/cos/parser.hpp"

#include <string>
#include <unordered_map>

#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/chars.hpp"
#include "quirelet/base/utf.hpp"
#include "syntax.hpp"

namespace quirelet::cos {
namespace {

// Keeps CosDictionary::set's rule (a repeated key keeps its first place and takes the last
// value) without its linear search once a dictionary has grown large, so that a hostile
// dictionary with many thousands of keys is not read in quadratic time.
class DictionaryBuilder {
 public:
  void set(std::string key, CosObject value) {
    if (index_.empty() && dict_.size() < kIndexedFrom) {
      dict_.set(std::move(key), std::move(value));
      if (dict_.size() == kIndexedFrom) build_index();
      return;
    }
    auto& entries = dict_.entries();
    const auto [slot, inserted] = index_.try_emplace(key, entries.size());
    if (inserted) {
      entries.push_back({std::move(key), std::move(value)});
    } else {
      entries[slot->second].value = std::move(value);
    }
  }

  [[nodiscard]] CosDictionary take() && { return std::move(dict_); }

 private:
  static constexpr std::size_t kIndexedFrom = 32;

  void build_index() {
    const auto& entries = dict_.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) index_.try_emplace(entries[i].key, i);
  }

  CosDictionary dict_;
  std::unordered_map<std::string, std::size_t> index_;
};

[[nodiscard]] bool at_dictionary_end(const CosCursor& cursor) noexcept {
  const std::span<const std::uint8_t> rest = cursor.rest();
  return rest.size() >= 2 && rest[0] == '>' && rest[1] == '>';
}

// The keyword endobj or stream at the cursor, where a key or value was due. Neither can stand
// inside an array or dictionary: one that was never closed ends there, with what it holds so
// far, and whoever reads the object goes on from the keyword.
[[nodiscard]] bool at_object_keyword(const CosCursor& cursor) noexcept {
  if (cursor.at_end() || (cursor.peek() != 'e' && cursor.peek() != 's')) return false;
  CosCursor probe = cursor;
  return probe.match_keyword("endobj") || probe.match_keyword("stream");
}

std::expected<CosObject, CosError> parse_array(CosCursor& cursor, unsigned depth) {
  CosArray array;
  while (true) {
    cursor.skip_whitespace();
    if (cursor.at_end()) return std::unexpected(CosError::syntax("unterminated array", cursor.data().size()));
    if (cursor.peek() == ']') {
      cursor.advance();
      return CosObject(std::move(array));
    }
    if (at_object_keyword(cursor)) return CosObject(std::move(array));
    const std::size_t before = cursor.position();
    std::expected<CosObject, CosError> element = parse_object(cursor, depth + 1);
    if (element) {
      array.push_back(std::move(*element));
    } else if (cursor.position() == before) {
      // Only the nesting limit fails without consuming anything: step over one byte so the
      // array still ends, without the elements that were too deep.
      cursor.advance();
    } else {
      return std::unexpected(std::move(element.error()));
    }
  }
}

std::expected<CosObject, CosError> parse_keyword(CosCursor& cursor) {
  const std::size_t start = cursor.position();
  const std::span<const std::uint8_t> token = cursor.read_regular();
  if (token.empty()) {
    // One of ) > ] { }, none of which starts an object; consumed so that callers move on.
    const std::uint8_t b = cursor.peek();
    cursor.advance();
    std::string message = "unexpected byte 0x";
    base::append_hex_byte(message, b, base::HexCase::Lower);
    return std::unexpected(CosError::syntax(std::move(message), start));
  }
  const std::string_view text = base::text_view(token);
  if (text == "true") return CosObject(true);
  if (text == "false") return CosObject(false);
  if (text == "null") return CosObject(nullptr);
  return std::unexpected(CosError::syntax("unexpected keyword " + base::utf8_lossy(token), start));
}

}  // namespace

std::expected<CosObject, CosError> parse_object(CosCursor& cursor, unsigned depth) {
  if (depth > kMaxNestingDepth) return std::unexpected(CosError::syntax("nesting too deep", cursor.position()));
  cursor.skip_whitespace();
  if (cursor.at_end()) return std::unexpected(CosError::syntax("unexpected end of data", cursor.data().size()));
  const std::uint8_t b = cursor.peek();
  switch (b) {
    case '(': return syntax::parse_literal_string(cursor);
    case '/': cursor.advance(); return CosObject(CosName{parse_name(cursor)});
    case '[': cursor.advance(); return parse_array(cursor, depth);
    case '<': {
      cursor.advance();
      if (cursor.at_end() || cursor.peek() != '<') return syntax::parse_hex_string(cursor);
      cursor.advance();
      std::expected<CosDictionary, CosError> dict = parse_dictionary(cursor, depth);
      if (!dict) return std::unexpected(std::move(dict.error()));
      if (depth > 0) {
        if (std::optional<CosStream> stream = syntax::held_stream(cursor, *dict)) return CosObject(std::move(*stream));
      }
      return CosObject(std::move(*dict));
    }
    case '+':
    case '-':
    case '.': return syntax::parse_number(cursor);
    default: break;
  }
  if (syntax::is_digit(b)) return syntax::parse_number(cursor);
  return parse_keyword(cursor);
}

std::expected<CosDictionary, CosError> parse_dictionary(CosCursor& cursor, unsigned depth) {
  DictionaryBuilder builder;
  while (true) {
    cursor.skip_whitespace();
    if (cursor.at_end()) return std::unexpected(CosError::syntax("unterminated dictionary", cursor.data().size()));
    if (cursor.peek() != '/') {
      if (at_dictionary_end(cursor)) {
        cursor.advance(2);
        return std::move(builder).take();
      }
      if (at_object_keyword(cursor)) return std::move(builder).take();
      // A stray token in key position is read and dropped, error and all, so that one damaged
      // entry does not lose the whole dictionary.
      const std::size_t before = cursor.position();
      (void)parse_object(cursor, depth + 1);
      if (cursor.position() == before) cursor.advance();
      continue;
    }
    cursor.advance();
    std::string key = parse_name(cursor);
    cursor.skip_whitespace();
    if (at_dictionary_end(cursor) || at_object_keyword(cursor)) {
      builder.set(std::move(key), CosObject());
      continue;
    }
    std::expected<CosObject, CosError> value = parse_object(cursor, depth + 1);
    if (!value) return std::unexpected(std::move(value.error()));
    builder.set(std::move(key), std::move(*value));
  }
}

}  // namespace quirelet::cos
