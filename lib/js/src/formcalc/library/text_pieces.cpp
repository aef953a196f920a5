// Positions and pieces of texts counted in characters.
#include <algorithm>
#include <span>

#include "counts.hpp"
#include "quirelet/base/byte_views.hpp"
#include "quirelet/base/utf.hpp"
#include "strings.hpp"

namespace quirelet::js::formcalc {
namespace {

std::span<const std::uint8_t> bytes_of(std::string_view text) noexcept {
  return base::byte_view(text);
}

// The byte offset after `count` characters, or the text's end when it has fewer.
std::size_t offset_after(std::string_view text, std::uint64_t count) noexcept {
  const auto bytes = bytes_of(text);
  std::size_t pos = 0;
  // Only the advance of `pos` is wanted here; the decoded character is discarded.
  for (std::uint64_t i = 0; i < count && pos < bytes.size(); ++i) (void)base::next_code_point(bytes, pos);
  return pos;
}

constexpr std::string_view kTooLong = "a string is too long";

}  // namespace

std::uint64_t text_length(std::string_view text) noexcept {
  const auto bytes = bytes_of(text);
  std::uint64_t count = 0;
  for (std::size_t pos = 0; pos < bytes.size(); ++count) (void)base::next_code_point(bytes, pos);
  return count;
}

std::uint64_t text_position(std::string_view text, std::string_view part) noexcept {
  if (part.empty()) return 0;
  // The search runs on bytes, then the part before the match is counted in characters. In "añb"
  // the "b" is at byte offset 3 with two characters before it, so the result is 3.
  const std::size_t at = text.find(part);
  if (at == std::string_view::npos) return 0;
  return text_length(text.substr(0, at)) + 1;
}

std::string left_text(std::string_view text, double count) {
  return std::string(text.substr(0, offset_after(text, to_count(count))));
}

std::string right_text(std::string_view text, double count) {
  const std::uint64_t length = text_length(text);
  // Limiting the count to the length keeps the subtraction below from wrapping. For "añb" and 2,
  // one character is skipped and "ñb" remains.
  const std::uint64_t keep = std::min(to_count(count), length);
  return std::string(text.substr(offset_after(text, length - keep)));
}

std::string sub_text(std::string_view text, double start, double count) {
  // Raising the start to at least 1 keeps `first - 1` from wrapping. With "abcdef", start 3 and
  // count 2, two characters are skipped and "cd" is taken from the rest.
  const std::uint64_t first = std::max<std::uint64_t>(to_count(start), 1);
  const std::string_view rest = text.substr(offset_after(text, first - 1));
  return std::string(rest.substr(0, offset_after(rest, to_count(count))));
}

std::expected<std::string, std::string> stuff_text(std::string_view text, double start, double removed,
                                                   std::string_view insert) {
  const std::uint64_t length = text_length(text);
  // `b` and `e` bound the removed characters, with 0 <= b <= e <= length. For "abcdef", start 3, 2
  // removed and "X" inserted, they are 2 and 4 and the result is "abXef". A start past the end
  // gives b = e = length, which appends.
  const std::uint64_t b = std::min(std::max<std::uint64_t>(to_count(start), 1) - 1, length);
  // A plain sum could wrap for a huge count and put the end before the start.
  const std::uint64_t e = std::min(saturating_add(b, to_count(removed)), length);
  const std::size_t head = offset_after(text, b);
  const std::size_t tail = offset_after(text, e);
  // The final size is exact in bytes and is checked before the result is built; `tail` never
  // exceeds the text size, so the subtraction cannot wrap.
  if (head + insert.size() + (text.size() - tail) > kMaxTextBytes) return std::unexpected(std::string(kTooLong));
  std::string out(text.substr(0, head));
  out += insert;
  out += text.substr(tail);
  return out;
}

std::string space_text(double count) {
  return std::string(to_count(count, 0, kMaxTextBytes), ' ');
}

std::expected<std::string, std::string> replace_text(std::string_view text, std::string_view find,
                                                     std::string_view with) {
  // An empty `find` matches everywhere without advancing, so the loops below would not end.
  if (find.empty()) return std::string(text);
  std::uint64_t occurrences = 0;
  for (std::size_t at = text.find(find); at != std::string_view::npos; at = text.find(find, at + find.size()))
    ++occurrences;
  // This is an upper estimate: it adds the replacements to the full text without subtracting the
  // replaced bytes. Saturating arithmetic keeps a huge product from wrapping to a small, accepted
  // size.
  if (saturating_add(text.size(), saturating_mul(occurrences, with.size())) > kMaxTextBytes)
    return std::unexpected(std::string(kTooLong));
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(find); at != std::string_view::npos; at = text.find(find, from)) {
    out += text.substr(from, at - from);
    out += with;
    // Continuing after the match keeps occurrences from overlapping, in step with the count above:
    // "aaa" with "aa" replaced by "b" gives "ba".
    from = at + find.size();
  }
  out += text.substr(from);
  return out;
}

}  // namespace quirelet::js::formcalc
