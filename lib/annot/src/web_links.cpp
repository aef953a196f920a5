// Finding web addresses in a run of page characters and making links of them.
#include "quirelet/annot/web_links.hpp"

#include <algorithm>

#include "quirelet/base/utf.hpp"
#include "quirelet/render/char_properties.hpp"

namespace quirelet::annot {
namespace {

// An address ends just before the first of these, so one written in brackets or quotes leaves the
// closing mark out of the link.
bool is_stop(char32_t c) {
  return std::u32string_view(U"<>\"'()[]{}").find(c) != std::u32string_view::npos;
}

bool is_trailing_punctuation(char32_t c) {
  return std::u32string_view(U".,;:!?").find(c) != std::u32string_view::npos;
}

char32_t ascii_lower(char32_t c) {
  return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c;
}

// Only the page text is folded, so `prefix` has to be in lower case. `i` must not exceed the size
// of `c`, or the unsigned subtraction wraps round.
bool starts_with_at(std::span<const char32_t> c, std::size_t i, std::u32string_view prefix) {
  if (c.size() - i < prefix.size()) return false;
  for (std::size_t k = 0; k < prefix.size(); ++k) {
    if (ascii_lower(c[i + k]) != prefix[k]) return false;
  }
  return true;
}

bool starts_an_address(std::span<const char32_t> c, std::size_t i) {
  return starts_with_at(c, i, U"http://") || starts_with_at(c, i, U"https://") || starts_with_at(c, i, U"www.");
}

}  // namespace

std::vector<WebAddressMatch> find_web_addresses(std::span<const char32_t> c) {
  std::vector<WebAddressMatch> matches;
  const std::size_t n = c.size();
  std::size_t i = 0;
  while (i < n) {
    if ((i > 0 && render::is_alphanumeric(c[i - 1])) || !starts_an_address(c, i)) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < n && !base::is_unicode_white_space(c[j]) && !is_stop(c[j])) ++j;
    while (j > i && is_trailing_punctuation(c[j - 1])) --j;
    std::string text;
    for (std::size_t k = i; k < j; ++k) base::append_utf8(text, c[k]);
    if (text.size() < 7 || text.find('.') == std::string::npos) {
      ++i;
      continue;
    }
    std::string address = starts_with_at(c, i, U"www.") ? "http://" + text : std::move(text);
    matches.push_back({i, j, std::move(address)});
    i = j;
  }
  return matches;
}

std::expected<std::uint64_t, AnnotError> create_links_from_web_addresses(
    cos::CosDocument& doc, const std::vector<WebLinkPlacement>& placements, const LinkStyle& style) {
  std::uint64_t count = 0;
  for (const WebLinkPlacement& placement : placements) {
    // Rectangles are counted, not addresses: one broken over two lines adds 2. On an error the
    // links added before it stay in the document.
    count += placement.rects.size();
    for (const LinkRect& rect : placement.rects) {
      const auto added = add_link(doc, placement.page, rect, LinkTarget::Uri{placement.address}, style);
      if (!added) return std::unexpected(added.error());
    }
  }
  return count;
}

}  // namespace quirelet::annot
