// Reading page-range texts. Files combined into one document name their pages this way; there
// are no page labels here, so every item is a plain decimal page number.
#include "quirelet/engine/page_ranges.hpp"

#include <charconv>

#include "quirelet/base/utf.hpp"

namespace quirelet::engine {
namespace {

using Indices = std::vector<std::uint64_t>;

std::expected<std::uint64_t, std::string> resolve_page_token(std::string_view item, std::uint64_t count) {
  item = base::trim_unicode_white_space(item);
  std::string_view digits = item;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  std::uint64_t number = 0;
  const bool all_digits = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
  if (all_digits) {
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (error == std::errc() && end == digits.data() + digits.size()) {
      if (number >= 1 && number <= count) return number - 1;
      return std::unexpected("page " + std::to_string(number) + " is out of range (1\u2013" + std::to_string(count) +
                             ")");
    }
  }
  return std::unexpected(std::string(item) + " is not a page number or label");
}

std::expected<void, std::string> append_piece(std::string_view piece, std::uint64_t count, Indices& out) {
  const std::size_t dash = piece.find('-');
  if (dash == std::string_view::npos) {
    auto page = resolve_page_token(piece, count);
    if (!page) return std::unexpected(page.error());
    out.push_back(*page);
    return {};
  }
  const std::string_view start_text = base::trim_unicode_white_space(piece.substr(0, dash));
  const std::string_view end_text = base::trim_unicode_white_space(piece.substr(dash + 1));
  const std::uint64_t last = count == 0 ? 0 : count - 1;
  std::uint64_t start = 0;
  std::uint64_t end = last;
  if (!start_text.empty()) {
    auto page = resolve_page_token(start_text, count);
    if (!page) return std::unexpected(page.error());
    start = *page;
  }
  if (!end_text.empty()) {
    auto page = resolve_page_token(end_text, count);
    if (!page) return std::unexpected(page.error());
    end = *page;
  }
  if (end >= start) {
    for (std::uint64_t i = start; i <= end; ++i) out.push_back(i);
  } else {
    for (std::uint64_t i = start + 1; i-- > end;) out.push_back(i);
  }
  return {};
}

}  // namespace

std::expected<std::vector<std::uint64_t>, std::string> parse_page_ranges(std::uint64_t page_count,
                                                                         std::string_view text) {
  const std::string_view trimmed = base::trim_unicode_white_space(text);
  Indices pages;
  if (trimmed.empty()) {
    for (std::uint64_t i = 0; i < page_count; ++i) pages.push_back(i);
  } else {
    std::size_t begin = 0;
    while (begin <= trimmed.size()) {
      const std::size_t stop = trimmed.find_first_of(",;", begin);
      const std::size_t length = (stop == std::string_view::npos ? trimmed.size() : stop) - begin;
      const std::string_view piece = base::trim_unicode_white_space(trimmed.substr(begin, length));
      if (!piece.empty()) {
        if (auto added = append_piece(piece, page_count, pages); !added) return std::unexpected(added.error());
      }
      if (stop == std::string_view::npos) break;
      begin = stop + 1;
    }
  }
  if (pages.empty()) return std::unexpected(std::string("there are no pages to print"));
  return pages;
}

}  // namespace quirelet::engine
