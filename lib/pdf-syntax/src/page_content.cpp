#include <cstdint>
#include <optional>
#include <vector>

#include "quirelet/pdf-syntax/filter_chain.hpp"
#include "quirelet/pdf-syntax/page.hpp"

namespace quirelet::pdf_syntax {

std::optional<std::vector<std::uint8_t>> page_content_bytes(const SyntaxDict& page) {
  if (const std::optional<SyntaxStream> stream = page.get_stream("Contents")) {
    auto decoded = decode_filter_chain(*stream, ImageDecodeParams{}, kNoDecodeLimit);
    if (!decoded) return std::nullopt;
    return std::move(decoded->data).into_vector();
  }
  const std::optional<SyntaxArray> array = page.get_array("Contents");
  if (!array) return std::nullopt;
  std::vector<std::uint8_t> content;
  SyntaxArrayIter iter = array->iter();
  while (const std::optional<SyntaxStream> stream = iter.next_stream()) {
    if (content.size() >= kMaxContentArrayBytes) break;
    // Each stream may only fill what is left of the page's budget.
    const auto decoded = decode_filter_chain(*stream, ImageDecodeParams{}, kMaxContentArrayBytes - content.size());
    if (!decoded) continue;
    const std::span<const std::uint8_t> bytes = decoded->data.bytes();
    content.insert(content.end(), bytes.begin(), bytes.end());
    // Streams of one page may split an operation anywhere but between tokens; a space keeps
    // the last token of one stream from running into the first of the next.
    content.push_back(' ');
  }
  return content;
}

}  // namespace quirelet::pdf_syntax
