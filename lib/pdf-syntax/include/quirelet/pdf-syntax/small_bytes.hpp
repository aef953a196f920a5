#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

namespace quirelet::pdf_syntax {

// The storage behind names and strings: either a view of the source bytes (the common case, no
// copy at all) or an owned copy that keeps up to 23 bytes inside the value and only allocates
// beyond that. A borrowed value is valid only while its source bytes are.
class SmallBytes {
 public:
  static constexpr std::size_t kInlineCapacity = 23;

  // The empty borrowed value.
  SmallBytes() noexcept = default;

  [[nodiscard]] static SmallBytes borrow(std::span<const std::uint8_t> source) noexcept;
  [[nodiscard]] static SmallBytes copy_of(std::span<const std::uint8_t> bytes);
  // An owned, empty value ready for push_back; `expected_size` chooses inline or heap storage up
  // front so that decoding never moves bytes half way through.
  [[nodiscard]] static SmallBytes owned(std::size_t expected_size = 0);

  // Appends one byte; a borrowed value is first turned into an owned copy.
  void push_back(std::uint8_t byte);

  [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept;
  [[nodiscard]] std::size_t size() const noexcept { return bytes().size(); }
  [[nodiscard]] bool empty() const noexcept { return size() == 0; }
  [[nodiscard]] bool is_borrowed() const noexcept { return storage_.index() == 0; }
  // True when the owned bytes live on the heap (more than 23 of them).
  [[nodiscard]] bool is_on_heap() const noexcept { return storage_.index() == 2; }

  friend bool operator==(const SmallBytes& a, const SmallBytes& b) noexcept;
  [[nodiscard]] bool equals(std::span<const std::uint8_t> other) const noexcept;
  [[nodiscard]] bool equals(std::string_view other) const noexcept;

 private:
  struct Inline {
    std::array<std::uint8_t, kInlineCapacity> data{};
    std::uint8_t size = 0;
  };
  std::variant<std::span<const std::uint8_t>, Inline, std::vector<std::uint8_t>> storage_;
};

}  // namespace quirelet::pdf_syntax
