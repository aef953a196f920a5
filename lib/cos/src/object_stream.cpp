// Decoded object streams: the member header read once and shared by every member.
#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include "document_internal.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/parser.hpp"
#include "syntax.hpp"

namespace quirelet::cos {
namespace {

constexpr std::int64_t kMaxMembers = 1'000'000;

// The integers of a header as parse_object reads them, each token scanned once: plain digits
// are an integer unless the two tokens after them make "n g R"; anything else is left to
// parse_object. A stream of a hundred members is decoded again whenever a cache lets it go,
// and reading each number twice over to rule out a reference cost more than the decoding.
class HeaderReader {
 public:
  explicit HeaderReader(std::span<const std::uint8_t> data) : cursor_(data) {}

  // The next integer, or none where the header ends (anything that is not an integer).
  std::optional<std::int64_t> next_integer() {
    while (held_ < ahead_.size()) ahead_[held_++] = read_token();
    const Token token = ahead_[0];
    if (const auto value = syntax::plain_digits(token.bytes)) {
      if (syntax::makes_reference(*value, ahead_[1].bytes, ahead_[2].bytes)) return std::nullopt;
      std::shift_left(ahead_.begin(), ahead_.end(), 1);
      --held_;
      return value;
    }
    held_ = 0;
    cursor_.set_position(token.start);
    const auto object = parse_object(cursor_, 0);
    if (!object || object->as_integer() == nullptr) return std::nullopt;
    return *object->as_integer();
  }

 private:
  struct Token {
    std::size_t start = 0;
    std::span<const std::uint8_t> bytes;
  };

  Token read_token() {
    cursor_.skip_whitespace();
    const std::size_t start = cursor_.position();
    return Token{start, cursor_.read_regular()};
  }

  CosCursor cursor_;
  std::array<Token, 3> ahead_{};  // the next token and the two that decide whether it starts a reference
  std::size_t held_ = 0;
};

// Up to `count` pairs of integers; the first pair that is not two integers ends the header,
// keeping the members read before it.
std::vector<ObjectStreamMember> read_members(std::span<const std::uint8_t> data, std::int64_t count,
                                             std::int64_t first) {
  std::vector<ObjectStreamMember> members;
  HeaderReader header(data);
  for (std::int64_t i = 0; i < count; ++i) {
    const auto number = header.next_integer();
    if (!number) break;
    const auto offset = header.next_integer();
    if (!offset) break;
    const std::int64_t raw_number = std::max<std::int64_t>(*number, 0);
    const std::int64_t relative = std::max<std::int64_t>(*offset, 0);
    const std::int64_t absolute = relative > std::numeric_limits<std::int64_t>::max() - first
                                      ? std::numeric_limits<std::int64_t>::max()
                                      : first + relative;
    members.push_back({static_cast<std::uint32_t>(raw_number), static_cast<std::uint64_t>(absolute)});
  }
  return members;
}

}  // namespace

std::expected<ObjectStreamRef, CosError> CosDocument::object_stream(std::uint32_t number) const {
  auto cached = object_stream_cache_->find(number);
  if (!cached) return std::unexpected(std::move(cached.error()));
  if (*cached) return std::move(**cached);

  auto loaded = load_object(number);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  const CosStream* stream = (*loaded)->as_stream();
  if (stream == nullptr) return std::unexpected(CosError::missing_object(number));
  const std::int64_t count = std::clamp<std::int64_t>(stream->dict.get_integer("N").value_or(0), 0, kMaxMembers);
  const std::int64_t first = std::max<std::int64_t>(stream->dict.get_integer("First").value_or(0), 0);
  auto decoded = stream->decode(decode_limit_);
  if (!decoded) return std::unexpected(std::move(decoded.error()));

  auto result = std::make_shared<ObjectStream>();
  result->members = read_members(*decoded, count, first);
  result->data = SharedBytes(std::move(*decoded));
  ObjectStreamRef shared = std::move(result);
  if (auto inserted = object_stream_cache_->insert(number, shared); !inserted)
    return std::unexpected(std::move(inserted.error()));
  return shared;
}

}  // namespace quirelet::cos
