#pragma once
// Plural rules: a count to the index of the plural form a catalog lists for it. Every rule is
// named plural_index_<rule>, the name the language table lists it under.
#include <cstddef>
#include <cstdint>

namespace quirelet::ui {

using PluralRule = std::size_t (*)(std::uint64_t n) noexcept;

// one | other: 1 is the first form, every other count (0 included) the second.
[[nodiscard]] std::size_t plural_index_one_other(std::uint64_t n) noexcept;
// One form for every count.
[[nodiscard]] std::size_t plural_index_single_form(std::uint64_t n) noexcept;
// one | few | other: 1; 2 to 4; 0 and 5 on.
[[nodiscard]] std::size_t plural_index_czech(std::uint64_t n) noexcept;
// 0 and 1 take the first form, 2 on the second.
[[nodiscard]] std::size_t plural_index_one_below_two(std::uint64_t n) noexcept;
// one | few | many, by the last two digits: 1, 21, 101; 2-4, 22-24; 0, 5-20, 111-114.
[[nodiscard]] std::size_t plural_index_east_slavic(std::uint64_t n) noexcept;

// The number of forms a rule uses, found by trying the counts 0 to 1000.
[[nodiscard]] std::size_t plural_form_count(PluralRule rule) noexcept;

}  // namespace quirelet::ui
