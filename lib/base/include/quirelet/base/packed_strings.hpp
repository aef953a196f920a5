#pragma once
// Tables of constant strings kept as one block of characters and the offset at which each string
// starts. A table of std::string_view holds a pointer per string, which a position-independent
// program relocates at every start: each page of such a table is written, and so resident in
// every run, whether or not the table is ever read. Packed, the table is plain constant data that
// stays on disk until it is.
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <type_traits>

namespace quirelet::base {

template <typename Char, std::size_t Count, std::size_t Length>
struct PackedStrings {
  std::array<Char, Length> chars{};
  std::array<std::uint32_t, Count + 1> starts{};

  [[nodiscard]] constexpr std::basic_string_view<Char> operator[](std::size_t index) const noexcept {
    return {chars.data() + starts[index], starts[index + 1] - starts[index]};
  }
  [[nodiscard]] static constexpr std::size_t size() noexcept { return Count; }
};

namespace detail {

// The string of one entry: the entry itself, or its member `Member`.
template <auto Member, typename Entry>
constexpr auto packed_field(const Entry& entry) {
  if constexpr (std::is_same_v<decltype(Member), std::nullptr_t>) {
    return std::basic_string_view(entry);
  } else {
    return std::basic_string_view(entry.*Member);
  }
}

}  // namespace detail

// The strings of the constant table `Source` (an array of string views, or of records whose
// member `Member` is one), packed at compile time; `Source` itself need not reach the program.
template <const auto& Source, auto Member = nullptr>
consteval auto pack_strings() {
  using View = decltype(detail::packed_field<Member>(Source[0]));
  using Char = typename View::value_type;
  constexpr std::size_t kCount = std::size(Source);
  constexpr std::size_t kLength = [] {
    std::size_t total = 0;
    for (const auto& entry : Source) total += detail::packed_field<Member>(entry).size();
    return total;
  }();
  PackedStrings<Char, kCount, kLength> packed;
  std::size_t at = 0;
  for (std::size_t i = 0; i < kCount; ++i) {
    packed.starts[i] = static_cast<std::uint32_t>(at);
    for (const Char c : detail::packed_field<Member>(Source[i])) packed.chars[at++] = c;
  }
  packed.starts[kCount] = static_cast<std::uint32_t>(at);
  return packed;
}

}  // namespace quirelet::base
