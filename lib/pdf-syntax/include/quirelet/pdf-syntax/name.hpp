#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "quirelet/pdf-syntax/small_bytes.hpp"

namespace quirelet::pdf_syntax {

// A PDF name without its slash (also used for keywords). Names without "#" borrow the source
// bytes; decoded names own their bytes. Two names are equal when their bytes are, whatever form
// they are in.
class SyntaxName {
 public:
  SyntaxName() noexcept = default;
  explicit SyntaxName(SmallBytes bytes) noexcept : bytes_(std::move(bytes)) {}

  [[nodiscard]] static SyntaxName borrow(std::span<const std::uint8_t> source) noexcept {
    return SyntaxName(SmallBytes::borrow(source));
  }
  [[nodiscard]] static SyntaxName copy_of(std::span<const std::uint8_t> bytes) {
    return SyntaxName(SmallBytes::copy_of(bytes));
  }
  [[nodiscard]] static SyntaxName copy_of(std::string_view text);

  [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept { return bytes_.bytes(); }
  [[nodiscard]] std::size_t size() const noexcept { return bytes_.size(); }
  [[nodiscard]] bool empty() const noexcept { return bytes_.empty(); }
  [[nodiscard]] bool is_borrowed() const noexcept { return bytes_.is_borrowed(); }
  [[nodiscard]] const SmallBytes& storage() const noexcept { return bytes_; }

  // The bytes as text when they are valid UTF-8, else the fixed text "{non-ascii key}"; the view
  // is valid as long as this name (and, when borrowed, its source).
  [[nodiscard]] std::string_view as_str() const noexcept;

  friend bool operator==(const SyntaxName& a, const SyntaxName& b) noexcept { return a.bytes_ == b.bytes_; }
  friend bool operator==(const SyntaxName& a, std::string_view b) noexcept { return a.bytes_.equals(b); }

 private:
  SmallBytes bytes_;
};

inline constexpr std::string_view kNonAsciiKeyText = "{non-ascii key}";

// Decodes the "#xx" escapes of a name or keyword (the bytes after the slash) into an owned name.
// None when a "#" is followed by fewer than two bytes or by a byte that is not a hexadecimal
// digit; no partly decoded name is ever produced.
[[nodiscard]] std::optional<SyntaxName> name_unescape(std::span<const std::uint8_t> raw);
// The same operation under the name the readers use for it.
[[nodiscard]] inline std::optional<SyntaxName> decode_name_escapes(std::span<const std::uint8_t> raw) {
  return name_unescape(raw);
}

// True when `raw` holds a "#", i.e. when a name must be decoded rather than borrowed.
[[nodiscard]] bool contains_name_escape(std::span<const std::uint8_t> raw) noexcept;

// Hash and equality over name bytes that also accept a plain byte span, so maps keyed by owned
// names can be searched without building a name.
struct SyntaxNameHash {
  using is_transparent = void;
  [[nodiscard]] std::size_t operator()(std::span<const std::uint8_t> bytes) const noexcept;
  [[nodiscard]] std::size_t operator()(const SyntaxName& name) const noexcept { return (*this)(name.bytes()); }
};
struct SyntaxNameEqual {
  using is_transparent = void;
  [[nodiscard]] bool operator()(const SyntaxName& a, const SyntaxName& b) const noexcept { return a == b; }
  [[nodiscard]] bool operator()(const SyntaxName& a, std::span<const std::uint8_t> b) const noexcept {
    return a.storage().equals(b);
  }
  [[nodiscard]] bool operator()(std::span<const std::uint8_t> a, const SyntaxName& b) const noexcept {
    return b.storage().equals(a);
  }
};

}  // namespace quirelet::pdf_syntax
