#include <algorithm>
#include <utility>

#include "quirelet/content/content.hpp"
#include "quirelet/cos/parser.hpp"

namespace quirelet::content {

namespace {

// "EI" ends the data only when nothing regular follows it, so "EIx" inside the data stays data.
[[nodiscard]] bool ends_token(std::span<const std::uint8_t> data, std::size_t i) noexcept {
  return i >= data.size() || !cos::is_regular(data[i]);
}

[[nodiscard]] bool is_end_marker(std::span<const std::uint8_t> data, std::size_t i) noexcept {
  return i + 1 < data.size() && data[i] == 'E' && data[i + 1] == 'I' && ends_token(data, i + 2);
}

struct DataRange {
  std::size_t end;     // exclusive
  std::size_t resume;  // just after "EI", or the end of the data
};

// Image bytes carry no framing of their own, so the first "EI" that stands like a separate
// keyword (white space before, a boundary after) is taken as the end.
[[nodiscard]] DataRange find_image_data(std::span<const std::uint8_t> data, std::size_t begin) noexcept {
  if (is_end_marker(data, begin)) return {begin, begin + 2};
  const auto last = data.end();
  for (auto it = data.begin() + static_cast<std::ptrdiff_t>(begin) + 1; it < last;) {
    it = std::find(it, last, std::uint8_t{'E'});
    if (it == last) break;
    const auto i = static_cast<std::size_t>(it - data.begin());
    if (cos::is_whitespace(data[i - 1]) && is_end_marker(data, i)) return {i - 1, i + 2};
    ++it;
  }
  return {data.size(), data.size()};
}

[[nodiscard]] ParsedInlineImage broken_dictionary(InlineImage image, std::span<const std::uint8_t> data) {
  return {std::move(image), data.size()};
}

}  // namespace

ParsedInlineImage parse_inline_image(std::span<const std::uint8_t> data, std::uint64_t offset) {
  cos::CosCursor cursor(data, static_cast<std::size_t>(std::min<std::uint64_t>(offset, data.size())));
  InlineImage image;
  while (!cursor.match_keyword("ID")) {
    std::expected<cos::CosObject, cos::CosError> key = cos::parse_object(cursor, 0);
    if (!key || key->kind() != cos::CosKind::Name) return broken_dictionary(std::move(image), data);
    std::expected<cos::CosObject, cos::CosError> value = cos::parse_object(cursor, 0);
    if (!value) return broken_dictionary(std::move(image), data);
    image.dict.set(std::move(std::get<cos::CosName>(key->value()).bytes), std::move(*value));
  }
  // The one byte after "ID" separates it from the data, whatever that byte is.
  const std::size_t begin = std::min(cursor.position() + 1, data.size());
  const DataRange range = find_image_data(data, begin);
  image.data.assign(data.begin() + static_cast<std::ptrdiff_t>(begin),
                    data.begin() + static_cast<std::ptrdiff_t>(range.end));
  return {std::move(image), range.resume};
}

}  // namespace quirelet::content
