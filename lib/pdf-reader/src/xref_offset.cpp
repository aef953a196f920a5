#include <limits>
#include <string>

#include "byte_search.hpp"
#include "load_log.hpp"
#include "quirelet/pdf-reader/xref_reader.hpp"

namespace quirelet::pdf_reader {
namespace {

using detail::is_digit;

bool is_header_space(std::uint8_t byte) noexcept {
  return byte == '\t' || byte == '\n' || byte == '\r' || byte == ' ';
}

bool is_ascii_alphanumeric(std::uint8_t byte) noexcept {
  return is_digit(byte) || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

// Up to `max_digits` digits whose value fits `max_value`; advances `pos` past them.
std::optional<std::uint64_t> bounded_digits(ByteView bytes, std::size_t& pos, std::size_t max_digits,
                                            std::uint64_t max_value) noexcept {
  std::uint64_t value = 0;
  std::size_t count = 0;
  while (pos < bytes.size() && is_digit(bytes[pos])) {
    if (++count > max_digits) return std::nullopt;
    value = value * 10 + (bytes[pos] - '0');
    if (value > max_value) return std::nullopt;
    ++pos;
  }
  if (count == 0) return std::nullopt;
  return value;
}

bool skip_header_spaces(ByteView bytes, std::size_t& pos) noexcept {
  const std::size_t start = pos;
  while (pos < bytes.size() && is_header_space(bytes[pos])) ++pos;
  return pos > start;
}

}  // namespace

std::optional<ObjectId> looks_like_object_header(ByteView bytes) noexcept {
  std::size_t pos = 0;
  const auto number = bounded_digits(bytes, pos, 10, std::numeric_limits<std::uint32_t>::max());
  if (!number || !skip_header_spaces(bytes, pos)) return std::nullopt;
  const auto generation = bounded_digits(bytes, pos, 5, std::numeric_limits<std::uint16_t>::max());
  if (!generation || !skip_header_spaces(bytes, pos)) return std::nullopt;
  if (!detail::starts_with(bytes.subspan(pos), "obj")) return std::nullopt;
  pos += 3;
  if (pos < bytes.size() && is_ascii_alphanumeric(bytes[pos])) return std::nullopt;
  return ObjectId{static_cast<std::uint32_t>(*number), static_cast<std::uint16_t>(*generation)};
}

std::size_t correct_xref_offset(const TolerantReader& reader, std::size_t offset) {
  const ByteView data = reader.bytes;
  if (reader.options.strict || offset >= data.size()) return offset;
  const ByteView at = data.subspan(offset);
  if (detail::starts_with(at, "xref") || looks_like_object_header(at)) return offset;

  constexpr std::size_t kReach = 64;
  const std::size_t first = offset > kReach ? offset - kReach : 0;
  const std::size_t window_end = std::min(offset + kReach, data.size());
  if (window_end < 4) return offset;
  std::optional<std::size_t> best;
  std::size_t best_distance = 0;
  for (std::size_t i = first; i < window_end - 4; ++i) {
    if (!detail::starts_with(data.subspan(i), "xref")) continue;
    if (i >= 5 && detail::starts_with(data.subspan(i - 5), "start")) continue;
    const std::size_t distance = i > offset ? i - offset : offset - i;
    // Ascending positions: only a strictly nearer one replaces, so ties keep the lower.
    if (!best || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  if (!best) return offset;
  detail::log_lazily(base::LogLevel::Warn, detail::kReaderTarget, [&] {
    return "Cross-reference offset " + std::to_string(offset) +
           " does not point at an xref section; using nearby offset " + std::to_string(*best) + " instead.";
  });
  return *best;
}

}  // namespace quirelet::pdf_reader
