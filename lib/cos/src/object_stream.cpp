// Decoded object streams: the member header read once and shared by every member.
#include <algorithm>
#include <limits>

#include "document_internal.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/cos/parser.hpp"

namespace quirelet::cos {
namespace {

constexpr std::int64_t kMaxMembers = 1'000'000;

// Up to `count` pairs of integers; the first pair that is not two integers ends the header,
// keeping the members read before it.
std::vector<ObjectStreamMember> read_members(std::span<const std::uint8_t> data, std::int64_t count,
                                             std::int64_t first) {
  std::vector<ObjectStreamMember> members;
  CosCursor cursor(data);
  for (std::int64_t i = 0; i < count; ++i) {
    auto number = parse_object(cursor, 0);
    if (!number || number->as_integer() == nullptr) break;
    auto offset = parse_object(cursor, 0);
    if (!offset || offset->as_integer() == nullptr) break;
    const std::int64_t raw_number = std::max<std::int64_t>(*number->as_integer(), 0);
    const std::int64_t relative = std::max<std::int64_t>(*offset->as_integer(), 0);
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
