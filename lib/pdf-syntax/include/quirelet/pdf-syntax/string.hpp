#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "quirelet/pdf-syntax/small_bytes.hpp"

namespace quirelet::pdf_syntax {

// The bytes of a literal or hexadecimal string. Borrowed when the literal needed neither
// decoding nor decryption, owned otherwise (23 bytes inline).
class SyntaxString {
 public:
  SyntaxString() noexcept = default;
  explicit SyntaxString(SmallBytes bytes) noexcept : bytes_(std::move(bytes)) {}

  [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept { return bytes_.bytes(); }
  [[nodiscard]] std::size_t size() const noexcept { return bytes_.size(); }
  [[nodiscard]] bool empty() const noexcept { return bytes_.empty(); }
  [[nodiscard]] bool is_borrowed() const noexcept { return bytes_.is_borrowed(); }
  [[nodiscard]] const SmallBytes& storage() const noexcept { return bytes_; }

  friend bool operator==(const SyntaxString& a, const SyntaxString& b) noexcept { return a.bytes_ == b.bytes_; }
  friend bool operator==(const SyntaxString& a, std::string_view b) noexcept { return a.bytes_.equals(b); }

 private:
  SmallBytes bytes_;
};

}  // namespace quirelet::pdf_syntax
