#include <algorithm>
#include <cstddef>
#include <limits>
#include <string_view>

#include "load_log.hpp"
#include "object_stream_header.hpp"
#include "quirelet/base/parallel_for.hpp"
#include "quirelet/pdf-reader/object_streams.hpp"
#include "quirelet/pdf-reader/parser.hpp"

namespace quirelet::pdf_reader {
namespace {

constexpr std::string_view kObjectStreamTarget = "Kavine::object_stream";

// Member text parsed by one thread at a time; see parse_object_stream.
constexpr std::size_t kBytesPerRun = 32 * 1024;

void warn(std::string_view message) {
  base::log(base::LogLevel::Warn, kObjectStreamTarget, message);
}

// The white space skipped before a member; NUL is not among it here.
constexpr bool is_member_gap(std::uint8_t byte) noexcept {
  return byte == 0x09 || byte == 0x0A || byte == 0x0C || byte == 0x0D || byte == 0x20;
}

// The Integer under First or N; DictKey or ObjectType otherwise.
std::expected<std::int64_t, TolerantError> integer_entry(const TolerantDictionary& dictionary, std::string_view key) {
  const auto value = dictionary.get(key);
  if (!value) return std::unexpected(value.error());
  return (*value)->as_integer();
}

// The member a header pair points at, or none when it cannot be read.
std::optional<TolerantObject> parse_member(ByteView content, std::uint64_t position) {
  if (position >= content.size()) {
    warn("out-of-bounds offset in object stream");
    return std::nullopt;
  }
  ByteView input = content.subspan(static_cast<std::size_t>(position));
  while (!input.empty() && is_member_gap(input.front())) input = input.subspan(1);
  if (input.empty()) {
    warn("only whitespace after offset in object stream");
    return std::nullopt;
  }
  auto parsed = parse_nested_object(input, kObjectNestingBudget);
  if (!parsed) return std::nullopt;
  return std::move(parsed->value);
}

}  // namespace

std::expected<ObjectStreamMembers, TolerantError> parse_object_stream(const TolerantStream& stream,
                                                                      DecodeLimit decode_limit) {
  auto decoded = decode_limit ? stream.decompressed_content_limited(*decode_limit) : stream.decompressed_content();
  if (!decoded) return std::unexpected(decoded.error());
  const ByteView content(*decoded);
  if (content.empty()) return ObjectStreamMembers{};

  const auto first_entry = integer_entry(stream.dictionary, "First");
  if (!first_entry) return std::unexpected(first_entry.error());
  if (*first_entry < 0) return std::unexpected(errors::NumericCast{"number too small to fit in target type"});
  const auto first = static_cast<std::uint64_t>(*first_entry);
  if (first > content.size()) return std::unexpected(errors::InvalidOffset{static_cast<std::size_t>(first)});

  const ByteView header = content.first(static_cast<std::size_t>(first));
  if (auto fault = detail::utf8_error_text(header)) {
    return std::unexpected(errors::InvalidObjectStream{std::move(*fault)});
  }
  const auto tokens = detail::header_tokens(header);

  const auto declared = integer_entry(stream.dictionary, "N");
  if (!declared) return std::unexpected(declared.error());
  // The header decides how many members there are; a wrong N, negative or absurd ones
  // included, is only worth a warning.
  constexpr std::int64_t kLargestCount = std::numeric_limits<std::int64_t>::max() / 2;
  if (*declared > kLargestCount || *declared < -kLargestCount - 1 ||
      *declared * 2 != static_cast<std::int64_t>(tokens.size())) {
    warn("object stream: the object stream dictionary specifies a wrong number of objects");
  }

  const std::size_t pair_count = tokens.size() / 2;
  std::vector<std::optional<TolerantObject>> members(pair_count);
  // A member takes a microsecond or two to parse, less than handing it to another thread
  // costs, and the streams of a load are already spread over the threads one per item. So the
  // members go out in runs of about kBytesPerRun of text: a stream of a hundred members stays
  // on its thread, while one holding most of a file's objects is still shared.
  const std::size_t runs =
      pair_count == 0 ? 0 : std::clamp<std::size_t>((content.size() - first) / kBytesPerRun, 1, pair_count);
  base::parallel_for(runs, [&](std::size_t run) {
    const std::size_t end = pair_count * (run + 1) / runs;
    for (std::size_t pair = pair_count * run / runs; pair < end; ++pair) {
      const auto& number = tokens[2 * pair];
      const auto& offset = tokens[2 * pair + 1];
      if (number && offset) members[pair] = parse_member(content, first + *offset);
    }
  });

  // In pair order, so that a number listed twice keeps its later member.
  ObjectStreamMembers result;
  for (std::size_t pair = 0; pair < pair_count; ++pair) {
    if (members[pair]) result.insert_or_assign(ObjectId{*tokens[2 * pair], 0}, std::move(*members[pair]));
  }
  return result;
}

}  // namespace quirelet::pdf_reader
