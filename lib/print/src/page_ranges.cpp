// The forgiving grammar of page-range texts: numbers, hyphen ranges with open ends, page labels,
// commas or semicolons between items.
#include "quirelet/print/page_ranges.hpp"

#include <algorithm>
#include <charconv>

#include "quirelet/base/utf.hpp"

namespace quirelet::print {
namespace {

// Turns page text or an index list into 0-based indices. Text is cut into items at commas and
// semicolons, each item is appended as a single page or a run, and the first bad item ends the
// parse with its error. Both ways in finish with the same step, which takes the odd or even
// subset, reverses, and refuses an empty result. Messages count pages from 1, as the user does.
std::string out_of_range(std::uint64_t number, std::uint64_t count) {
  return "page " + std::to_string(number) + " is out of range (1\u2013" + std::to_string(count) + ")";
}

bool is_label(std::string_view item, const std::vector<std::string>& labels) {
  return std::ranges::find(labels, item) != labels.end();
}

std::expected<void, PrintError> append_piece(std::string_view piece, std::uint64_t count,
                                             const std::vector<std::string>& labels, PageIndices& out) {
  const std::size_t dash = piece.find('-');
  // The whole piece is tried as a label before it is split, so "A-1" can name one page. Otherwise
  // the split is at the first hyphen: "1-A-1" runs from page 1 to the label "A-1".
  if (dash == std::string_view::npos || is_label(piece, labels)) {
    auto page = resolve_page_token(piece, count, labels);
    if (!page) return std::unexpected(page.error());
    out.push_back(*page);
    return {};
  }
  const std::string_view start_text = base::trim_unicode_white_space(piece.substr(0, dash));
  const std::string_view end_text = base::trim_unicode_white_space(piece.substr(dash + 1));
  std::uint64_t start = 0;
  // An open end reaches the last page and an open start the first: with 10 pages, "9-" gives
  // indices 8 and 9.
  std::uint64_t end = count == 0 ? 0 : count - 1;
  if (!start_text.empty()) {
    auto page = resolve_page_token(start_text, count, labels);
    if (!page) return std::unexpected(page.error());
    start = *page;
  }
  if (!end_text.empty()) {
    auto page = resolve_page_token(end_text, count, labels);
    if (!page) return std::unexpected(page.error());
    end = *page;
  }
  if (end >= start) {
    for (std::uint64_t i = start; i <= end; ++i) out.push_back(i);
  } else {
    // Counts down without going below zero inside the loop, as the test sees i before the
    // decrement. From 4 to 2, i starts at 5 and the loop adds 4, 3 and 2.
    for (std::uint64_t i = start + 1; i-- > end;) out.push_back(i);
  }
  return {};
}

}  // namespace

std::expected<std::uint64_t, PrintError> resolve_page_token(std::string_view item, std::uint64_t page_count,
                                                            const std::vector<std::string>& labels) {
  item = base::trim_unicode_white_space(item);
  // Labels win over numbers: with the labels "i", "ii", "1", the text "1" gives index 2. Where
  // labels repeat, the first one counts.
  if (const auto found = std::ranges::find(labels, item); found != labels.end())
    return static_cast<std::uint64_t>(found - labels.begin());
  std::string_view digits = item;
  // from_chars takes no leading plus sign, so it is removed first.
  if (digits.starts_with('+')) digits.remove_prefix(1);
  const bool all_digits = !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
  std::uint64_t number = 0;
  if (all_digits) {
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // A number too large for 64 bits fails here and is reported as not being a page number, not as
    // out of range.
    if (error == std::errc() && end == digits.data() + digits.size()) {
      if (number >= 1 && number <= page_count) return number - 1;
      return std::unexpected(PrintError::invalid(out_of_range(number, page_count)));
    }
  }
  return std::unexpected(PrintError::invalid(std::string(item) + " is not a page number or label"));
}

std::expected<PageIndices, PrintError> apply_subset_and_reverse(PageIndices pages, PageSubset subset, bool reverse) {
  if (subset != PageSubset::All) {
    PageIndices kept;
    // Odd and even go by position in the selection, not by page number: from indices 1, 2, 3, Odd
    // keeps 1 and 3.
    const std::size_t first = subset == PageSubset::Odd ? 0 : 1;
    for (std::size_t i = first; i < pages.size(); i += 2) kept.push_back(pages[i]);
    pages = std::move(kept);
  }
  // Reversal comes after the subset: 0, 1, 2, 3 with Even and reverse gives 3, 1, where the other
  // order would give 2, 0.
  if (reverse) std::ranges::reverse(pages);
  if (pages.empty()) return std::unexpected(PrintError::NoPages{});
  return pages;
}

std::expected<PageIndices, PrintError> parse_page_ranges(std::uint64_t page_count, std::optional<std::string_view> text,
                                                         const std::vector<std::string>& labels, PageSubset subset,
                                                         bool reverse) {
  const std::string_view trimmed = text ? base::trim_unicode_white_space(*text) : std::string_view();
  PageIndices pages;
  if (trimmed.empty()) {
    pages.reserve(page_count);
    for (std::uint64_t i = 0; i < page_count; ++i) pages.push_back(i);
  } else {
    std::size_t begin = 0;
    while (true) {
      const std::size_t stop = trimmed.find_first_of(",;", begin);
      const std::size_t length = (stop == std::string_view::npos ? trimmed.size() : stop) - begin;
      const std::string_view piece = base::trim_unicode_white_space(trimmed.substr(begin, length));
      // Empty items are passed over, so "1,,3" and a trailing comma are accepted. A text of
      // separators alone selects nothing and ends in NoPages, unlike a blank text.
      if (!piece.empty())
        if (auto added = append_piece(piece, page_count, labels, pages); !added) return std::unexpected(added.error());
      if (stop == std::string_view::npos) break;
      begin = stop + 1;
    }
  }
  return apply_subset_and_reverse(std::move(pages), subset, reverse);
}

std::expected<PageIndices, PrintError> select_page_indices(std::uint64_t page_count, const PageIndices& indices,
                                                           PageSubset subset, bool reverse) {
  // All indices are checked before anything is selected, even those the subset would drop. With 10
  // pages, index 10 is reported as page 11.
  for (const std::uint64_t index : indices)
    if (index >= page_count) return std::unexpected(PrintError::invalid(out_of_range(index + 1, page_count)));
  return apply_subset_and_reverse(indices, subset, reverse);
}

}  // namespace quirelet::print
