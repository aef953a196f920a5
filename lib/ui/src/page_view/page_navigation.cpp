/*
 * Turns typed text or a step forward or back into a page index counted from 0. Typed text is tried
 * against the labels before it is read as a number, so a label "5" on another page wins over the
 * fifth page. Steps in a two-page view start from the first page of the current spread, whichever
 * of its pages is current.
 */
#include "page_view/page_navigation.hpp"

#include <charconv>

#include "quirelet/base/utf.hpp"

namespace quirelet::gui {
namespace {

// Changes only A to Z, so the bytes of other UTF-8 characters are compared exactly.
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The start of the spread holding `c`.
std::uint64_t spread_start(bool cover_page, std::uint64_t c) {
  // A cover page stands alone, so later spreads start at odd indexes: 4 belongs to 3-4 and gives
  // 3. Without a cover they start at even ones: 5 gives 4.
  if (cover_page) return c == 0 ? 0 : (c % 2 == 1 ? c : c - 1);
  return c - c % 2;
}

}  // namespace

std::optional<std::uint64_t> typed_page_target(std::string_view text, std::span<const std::string> labels,
                                               std::uint64_t page_count) {
  const std::string_view t = base::trim_unicode_white_space(text);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // Empty labels are skipped so that blank input cannot match an unlabelled page. The first
    // match decides, even when a later page has the same label.
    if (labels[i].empty() || !same_ignoring_ascii_case(labels[i], t)) continue;
    if (i < page_count) return i;
    return std::nullopt;
  }
  std::string_view digits = t;
  // std::from_chars does not accept a leading plus, so one is removed here.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::uint64_t n = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  // A number too large for 64 bits ends here as no page.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // Testing for zero first keeps n - 1 from wrapping around.
  if (n < 1 || n - 1 >= page_count) return std::nullopt;
  return n - 1;
}

std::uint64_t next_page_target(PageLayout layout, bool cover_page, std::uint64_t current) {
  if (layout != PageLayout::TwoUp) return current + 1;
  // The cover's spread holds one page, so adding 2 would skip page 1.
  if (cover_page && current == 0) return 1;
  return spread_start(cover_page, current) + 2;
}

std::uint64_t previous_page_target(PageLayout layout, bool cover_page, std::uint64_t current) {
  if (layout != PageLayout::TwoUp) return current == 0 ? 0 : current - 1;
  const std::uint64_t b = spread_start(cover_page, current);
  // A start of 1, the first spread after a cover, leads back to 0.
  return b >= 2 ? b - 2 : 0;
}

}  // namespace quirelet::gui
