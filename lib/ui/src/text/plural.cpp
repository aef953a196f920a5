/*
 * Maps a count to the index of its plural form, one function for each rule.
 */
#include "quirelet/ui/text/plural.hpp"

#include <algorithm>

namespace quirelet::ui {

std::size_t plural_index_one_other(std::uint64_t n) noexcept {
  return n == 1 ? 0 : 1;
}

std::size_t plural_index_single_form(std::uint64_t) noexcept {
  return 0;
}

std::size_t plural_index_czech(std::uint64_t n) noexcept {
  if (n == 1) return 0;
  if (n >= 2 && n <= 4) return 1;
  return 2;
}

std::size_t plural_index_one_below_two(std::uint64_t n) noexcept {
  return n <= 1 ? 0 : 1;
}

// 11 to 14 are checked first: 21 gives 0 and 22 gives 1, but 11 and 112 give 2.
std::size_t plural_index_east_slavic(std::uint64_t n) noexcept {
  const std::uint64_t last_two = n % 100;
  if (last_two >= 11 && last_two <= 14) return 2;
  const std::uint64_t last = n % 10;
  if (last == 1) return 0;
  if (last >= 2 && last <= 4) return 1;
  return 2;
}

// Probes the rule with 0 to 1000; the Czech rule reaches index 2, so it has 3 forms.
std::size_t plural_form_count(PluralRule rule) noexcept {
  std::size_t highest = 0;
  for (std::uint64_t n = 0; n <= 1000; ++n) highest = std::max(highest, rule(n));
  return highest + 1;
}

}  // namespace quirelet::ui
