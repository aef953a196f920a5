#pragma once
// A stable sort by an unsigned integer key in time linear in the number of items. Comparison
// sorts of a million records cost twice as much per record as sorts of a thousand (twenty
// levels against ten), each level sweeping the whole array through memory again; this sort
// makes one pass to count the digits and one per digit that differs between items, whatever
// the count. Sorting on several keys is sorting on each in turn, least significant first.
#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <utility>
#include <vector>

namespace quirelet::base {

namespace radix_detail {
// Eleven bits a digit: three passes for a 32-bit key, and the counts of all digits of a 64-bit
// key (six of them, 2,048 each) still fit in the nearest cache.
inline constexpr std::size_t kDigitBits = 11;
inline constexpr std::size_t kDigitValues = std::size_t{1} << kDigitBits;
// Below this many items counting costs more than it saves.
inline constexpr std::size_t kSmallCount = 256;
}  // namespace radix_detail

// Sorts `items` by `key(item)` (an unsigned integer), keeping items of equal keys in their
// order. `scratch` is working space, left in no particular state; reusing one across calls
// spares its allocation.
template <typename T, typename Key>
  requires std::unsigned_integral<std::invoke_result_t<Key&, const T&>>
void radix_sort(std::vector<T>& items, Key key, std::vector<T>& scratch) {
  using namespace radix_detail;
  using Word = std::invoke_result_t<Key&, const T&>;
  const auto digit = [](Word k, std::size_t d) {
    return static_cast<std::size_t>(k >> (d * kDigitBits)) & (kDigitValues - 1);
  };
  constexpr std::size_t kDigits = (sizeof(Word) * 8 + kDigitBits - 1) / kDigitBits;
  const std::size_t count = items.size();
  if (count < kSmallCount || count > std::numeric_limits<std::uint32_t>::max()) {
    std::ranges::stable_sort(items, {}, key);
    return;
  }
  std::vector<std::array<std::uint32_t, kDigitValues>> counts(kDigits);
  for (const T& item : items) {
    const Word k = key(item);
    for (std::size_t d = 0; d < kDigits; ++d) ++counts[d][digit(k, d)];
  }
  scratch.resize(count);
  for (std::size_t d = 0; d < kDigits; ++d) {
    std::array<std::uint32_t, kDigitValues>& slots = counts[d];
    // A digit every item shares moves nothing.
    if (std::ranges::find(slots, count) != slots.end()) continue;
    std::uint32_t start = 0;
    for (std::uint32_t& slot : slots) start += std::exchange(slot, start);
    for (T& item : items) scratch[slots[digit(key(item), d)]++] = std::move(item);
    items.swap(scratch);
  }
}

}  // namespace quirelet::base
